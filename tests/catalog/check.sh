#!/usr/bin/env bash
# The catalog's checks of its source files, run by the test command:
#   check.sh template  the template extracted from the sources now is the committed po/quarvelo.pot
#                      (a text changed in the code and not in the catalog fails here);
#   check.sh complete  po/en.po has every text of the template, translated and none fuzzy.
set -euo pipefail
cd "$(dirname "$0")/../.."
case "${1:-}" in
  template)
    extracted=$(mktemp)
    trap 'rm -f "$extracted"' EXIT
    ./scripts/update_catalog --template-to "$extracted"
    if ! diff -u po/quarvelo.pot "$extracted"; then
      echo "po/quarvelo.pot is not what the sources give: run ./scripts/update_catalog and commit po/" >&2
      exit 1
    fi
    ;;
  complete)
    msgcmp po/en.po po/quarvelo.pot
    left=$(msgattrib --untranslated --no-obsolete --no-wrap po/en.po; msgattrib --only-fuzzy --no-obsolete --no-wrap po/en.po)
    if [ -n "$left" ]; then
      printf '%s\n' "$left"
      echo "po/en.po has texts untranslated or fuzzy (above): write their English" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 template|complete" >&2
    exit 2
    ;;
esac
