#!/bin/sh
# Checks the message catalogs against the program and their template: every
# text the program marks translatable is in po/kolmaker.pot and the template
# holds no other, and each catalog that po/LINGUAS lists translates every
# message of the template and holds no message it lacks, so a translator who
# starts from the template misses nothing.
#
# Usage: catalogs_test.sh XGETTEXT MSGCMP SOURCE_FOLDER
# Exit status: 0 when the template and every catalog are whole, 1 when not.
xgettext=$1
msgcmp=$2
source=$3
po=$source/po
status=0
found=$(mktemp)
said=$(mktemp)
trap 'rm -f "$found" "$said"' EXIT
# xgettext warns of every message that is not ASCII, as all of the program's
# own are: what it says is shown only when it fails.
# shellcheck disable=SC2046
if ! LC_ALL=C.UTF-8 "$xgettext" --language=C++ --from-code=UTF-8 \
    --keyword=translatable -o "$found" \
    $(find "$source/src" -name '*.cpp' -o -name '*.h' | sort) 2>"$said"; then
  cat "$said"
  echo "FAIL: xgettext could not read the program's messages"
  exit 1
fi
if ! "$msgcmp" --use-untranslated "$po/kolmaker.pot" "$found"; then
  echo "FAIL: the program shows messages that po/kolmaker.pot lacks"
  status=1
fi
if ! "$msgcmp" --use-untranslated "$found" "$po/kolmaker.pot"; then
  echo "FAIL: po/kolmaker.pot holds messages the program no longer shows"
  status=1
fi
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
