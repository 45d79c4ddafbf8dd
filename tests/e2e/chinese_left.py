#!/usr/bin/env python3
"""Prints each line of the given files that shows Chinese writing (CJK symbols and punctuation,
ideographs, full-width forms), once, the field's glyphs (the brick's and the cursor mark) and
the level names given after -- aside; exits 1 when there is any. For the marker tests."""
import re
import sys

args = sys.argv[1:]
names = args[args.index('--') + 1:] if '--' in args else []
files = args[:args.index('--')] if '--' in args else args
chinese = re.compile('[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef\U00020000-\U0002ffff]')
seen = []
for path in files:
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f.read().splitlines():
            shown = line
            for glyph in ['田', '＋'] + names:
                shown = shown.replace(glyph, '  ')
            shown = re.sub(r'[0-9]+\.[0-9]+', 'N.N', shown).strip()
            if chinese.search(shown) and shown not in seen:
                seen.append(shown)
for line in seen:
    print('  ' + line)
sys.exit(1 if seen else 0)
