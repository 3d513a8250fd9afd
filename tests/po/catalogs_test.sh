#!/bin/sh
# Checks the message catalogs against their template: each catalog that
# po/LINGUAS lists translates every message of kolmaker.pot, and holds no
# message the template lacks, so a translator who starts from the template
# misses nothing.
#
# Usage: catalogs_test.sh MSGCMP PO_FOLDER
# Exit status: 0 when every catalog is whole, 1 when one is not.
msgcmp=$1
po=$2
status=0
for language in $(grep -v '^#' "$po/LINGUAS"); do
  if ! "$msgcmp" "$po/$language.po" "$po/kolmaker.pot"; then
    echo "FAIL: $language.po does not translate every message of kolmaker.pot"
    status=1
  fi
  if ! "$msgcmp" --use-untranslated "$po/kolmaker.pot" "$po/$language.po"; then
    echo "FAIL: $language.po holds messages that kolmaker.pot lacks"
    status=1
  fi
done
exit $status
