#!/bin/sh
# Checks a manual page the way its readers meet it: groff and man must format
# it without a single warning, for a UTF-8 terminal and, for an English page,
# a plain ASCII one; no rendered line may run past 80 columns, and the
# sections a reader looks for must be there. A Japanese page is read in a
# UTF-8 locale only, and its lines must not break where Japanese never does.
#
# Usage: man_page_test.sh PAGE [LANGUAGE]   (LANGUAGE: en, the default, or ja)
# Exit status: 0 when the page is clean, 1 when it is not (the reasons are
# printed), 2 for a wrong call, 77 when groff, or for a Japanese page a UTF-8
# locale, is missing.

if [ "$#" -lt 1 ] || [ "$#" -gt 2 ]; then
  echo "usage: $0 PAGE [en|ja]" >&2
  exit 2
fi
page=$1
language=${2:-en}
case $language in
  en | ja) ;;
  *)
    echo "$0: no checks for the language $language" >&2
    exit 2
    ;;
esac
if [ ! -r "$page" ]; then
  echo "$0: cannot read $page" >&2
  exit 1
fi

if ! command -v groff >/dev/null 2>&1; then
  echo "SKIP: groff is not installed, so $page was not checked"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/man_page_test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

faults=0
fault() {
  echo "FAIL: $*"
  faults=$((faults + 1))
}

# Shows what a formatter said, if anything, and counts it as a fault.
expect_silence() {
  what=$1
  status=$2
  messages=$3
  if [ "$status" -ne 0 ] || [ -s "$messages" ]; then
    fault "$what (exit status $status):"
    sed 's/^/    /' "$messages"
  fi
}

# A UTF-8 locale lets man pick its UTF-8 output and lets wc and grep count
# characters rather than bytes. Japanese readers have their own locale, which
# is tried first for a Japanese page.
locale_is_utf8() {
  [ "$(LC_ALL=$1 locale charmap 2>/dev/null)" = UTF-8 ]
}
utf8_locale=
for candidate in C.UTF-8 C.utf8 en_US.UTF-8; do
  if locale_is_utf8 "$candidate"; then
    utf8_locale=$candidate
    break
  fi
done
japanese_locale=
for candidate in ja_JP.UTF-8 ja_JP.utf8; do
  if locale_is_utf8 "$candidate"; then
    japanese_locale=$candidate
    break
  fi
done
# The locale that columns are counted in.
counting_locale=${utf8_locale:-$japanese_locale}

# What each language is read with, and the headings its readers look for.
if [ "$language" = ja ]; then
  if [ -z "$utf8_locale$japanese_locale" ]; then
    echo "SKIP: no UTF-8 locale, so the Japanese page $page was not checked"
    exit 77
  fi
  [ -n "$japanese_locale" ] ||
    echo "NOTE: no ja_JP.UTF-8 locale; man was run in $utf8_locale only"
  devices=utf8
  man_locales="$japanese_locale $utf8_locale"
  headings="名前 書式 説明 オプション 終了ステータス 例 関連項目"
else
  devices="utf8 ascii"
  man_locales="$utf8_locale C"
  headings="NAME SYNOPSIS DESCRIPTION OPTIONS EXIT_STATUS EXAMPLES SEE_ALSO"
fi

# groff itself, every warning switched on (-ww), the page read as UTF-8 (-K),
# tables formatted (-t) in case the page has any.
for device in $devices; do
  groff -man -t -ww -K utf8 -T"$device" -rLL=80n -P-cbou "$page" \
    >"$work/$device.txt" 2>"$work/$device.err"
  expect_silence "groff -T$device reports" "$?" "$work/$device.err"
done

# man, as a reader runs it, in each locale of the language, with every
# warning switched on. Its own settings from the environment stay out.
man_outputs=
if command -v man >/dev/null 2>&1; then
  for locale_name in $man_locales; do
    (
      unset MANOPT MANROFFSEQ MANROFFOPT
      LC_ALL=$locale_name MANWIDTH=80 MANPAGER=cat PAGER=cat \
        man --warnings=w -l "$page" >"$work/man.$locale_name.txt" \
        2>"$work/man.err"
    )
    expect_silence "man -l in the $locale_name locale reports" "$?" \
      "$work/man.err"
    man_outputs="$man_outputs $work/man.$locale_name.txt"
  done
else
  echo "NOTE: man is not installed; only groff was run"
fi

# The headings are whole lines at the left margin of the rendered page.
for heading in $headings; do
  heading=$(echo "$heading" | tr _ ' ')
  if ! grep -qx "$heading" "$work/utf8.txt"; then
    fault "the rendered page has no section $heading"
  fi
done

# Text in no-fill mode (the examples) is never broken, and runs past the
# right edge without a warning. Columns are counted as a terminal shows
# them, a kanji taking two: wc -L measures the widest line, and only a page
# that is too wide is gone through line by line to name the lines.
too_wide() {
  LC_ALL=$counting_locale
  export LC_ALL
  [ "$(wc -L <"$1")" -gt 80 ] || return 1
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    width=$(printf '%s\n' "$line" | wc -L)
    [ "$width" -le 80 ] || printf '%s: %s columns: %s\n' "$number" "$width" "$line"
  done <"$1"
  return 0
}
if [ -n "$counting_locale" ]; then
  for rendered in "$work/utf8.txt" $man_outputs; do
    if (too_wide "$rendered") >"$work/wide.txt"; then
      fault "lines of $(basename "$rendered") are wider than 80 columns:"
      sed 's/^/    /' "$work/wide.txt"
    fi
  done
fi

# Japanese breaks a line between any two characters, but never before a
# closing mark (、。」) nor after an opening one (「 or a parenthesis).
if [ "$language" = ja ]; then
  for rendered in "$work/utf8.txt" $man_outputs; do
    if LC_ALL=$counting_locale grep -nE '^ *[、。，．」』）)]|[「『（(]$' "$rendered" \
      >"$work/breaks.txt"; then
      fault "lines of $(basename "$rendered") break where Japanese does not:"
      sed 's/^/    /' "$work/breaks.txt"
    fi
  done
fi

# In examples a plain "-" may come out as a typographic hyphen, which a
# shell does not take for an option's minus when the line is copied: every
# minus there must be written \-.
awk '
  /^\.EX/ { inside = 1; next }
  /^\.EE/ { inside = 0; next }
  inside {
    line = $0
    gsub(/\\./, "", line)
    if (index(line, "-")) print "    " FNR ": " $0
  }' "$page" >"$work/minus.txt"
if [ -s "$work/minus.txt" ]; then
  fault "examples with a plain - where \\- is meant:"
  cat "$work/minus.txt"
fi

if [ "$faults" -ne 0 ]; then
  echo "$page: $faults fault(s)"
  exit 1
fi
echo "$page: clean"
