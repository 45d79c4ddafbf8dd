#!/usr/bin/env python3
"""Writes the marker catalog: every text of the template (po/quarvelo.pot) translated to a
marker, "~" + the placeholders of the line in their order + "~" for each of its lines (and
of each field of a line of fields apart by "|"), so that a
run in English shows at a glance whatever text is not looked up in the catalog (it stays
Chinese). The markers are ASCII and short, so the screens keep their layout.
Usage: marker_po.py TEMPLATE OUTPUT"""
import re
import sys

HEADER = r'''msgid ""
msgstr ""
"Project-Id-Version: quarvelo-marker\n"
"PO-Revision-Date: 2027-01-01 00:00+0000\n"
"Last-Translator: Quarvelo maintainers\n"
"Language-Team: markers\n"
"Language: en\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
'''


def unquote(line):
    body = line[line.index('"') + 1:line.rindex('"')]
    return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t'}.get(m.group(1), m.group(1)), body)


def quote(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n').replace('\t', '\\t') + '"'


def entries(path):
    entry, target = {}, None
    with open(path, encoding='utf-8') as f:
        for line in f.read().splitlines() + ['']:
            if not line.strip():
                if entry.get('msgid'):
                    yield entry
                entry, target = {}, None
            elif line.startswith('msgctxt'):
                target = 'msgctxt'
                entry[target] = unquote(line)
            elif line.startswith('msgid_plural'):
                target = 'msgid_plural'
                entry[target] = unquote(line)
            elif line.startswith('msgid'):
                target = 'msgid'
                entry[target] = unquote(line)
            elif line.startswith('msgstr'):
                target = None
            elif line.startswith('"') and target:
                entry[target] += unquote(line)


def marker(text):
    # A text of fields apart by "|" (a table's heads) keeps its fields, each a marker.
    return '\n'.join('|'.join('~' + ''.join(re.findall(r'\{[1-9]\}', field)) + '~' for field in line.split('|'))
                     if line else '' for line in text.split('\n'))


def main():
    template, output = sys.argv[1:3]
    out = [HEADER]
    for entry in entries(template):
        if 'msgctxt' in entry:
            out.append('msgctxt ' + quote(entry['msgctxt']))
        out.append('msgid ' + quote(entry['msgid']))
        if 'msgid_plural' in entry:
            out.append('msgid_plural ' + quote(entry['msgid_plural']))
            out.append('msgstr[0] ' + quote(marker(entry['msgid'])))
            out.append('msgstr[1] ' + quote(marker(entry['msgid_plural'])))
        else:
            out.append('msgstr ' + quote(marker(entry['msgid'])))
        out.append('')
    with open(output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out))


main()
