#!/bin/sh
# Checks a manual page the way its readers meet it: groff and man must format
# it without a single warning, for a UTF-8 terminal and for a plain ASCII one,
# no rendered line may run past 80 columns, and the sections a reader looks
# for must be there.
#
# Usage: man_page_test.sh PAGE
# Exit status: 0 when the page is clean, 1 when it is not (the reasons are
# printed), 2 for a wrong call, 77 when groff is not installed.

if [ "$#" -ne 1 ]; then
  echo "usage: $0 PAGE" >&2
  exit 2
fi
page=$1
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

# A UTF-8 locale lets man pick its UTF-8 output and lets grep count
# characters rather than bytes.
utf8_locale=
for candidate in C.UTF-8 C.utf8 en_US.UTF-8; do
  if [ "$(LC_ALL=$candidate locale charmap 2>/dev/null)" = UTF-8 ]; then
    utf8_locale=$candidate
    break
  fi
done

# groff itself, every warning switched on (-ww), the page read as UTF-8 (-K),
# tables formatted (-t) in case the page has any.
for device in utf8 ascii; do
  groff -man -t -ww -K utf8 -T"$device" -rLL=80n -P-cbou "$page" \
    >"$work/$device.txt" 2>"$work/$device.err"
  expect_silence "groff -T$device reports" "$?" "$work/$device.err"
done

# man, as a reader runs it, in a UTF-8 locale and in the C locale, with every
# warning switched on. Its own settings from the environment stay out.
if command -v man >/dev/null 2>&1; then
  for locale_name in $utf8_locale C; do
    (
      unset MANOPT MANROFFSEQ MANROFFOPT
      LC_ALL=$locale_name MANWIDTH=80 MANPAGER=cat PAGER=cat \
        man --warnings=w -l "$page" >"$work/man.txt" 2>"$work/man.err"
    )
    expect_silence "man -l in the $locale_name locale reports" "$?" \
      "$work/man.err"
  done
else
  echo "NOTE: man is not installed; only groff was run"
fi

# The headings are whole lines at the left margin of the rendered page.
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES \
  "SEE ALSO"; do
  if ! grep -qx "$heading" "$work/utf8.txt"; then
    fault "the rendered page has no section $heading"
  fi
done

# Text in no-fill mode (the examples) is never broken, and runs past the
# right edge without a warning.
if [ -n "$utf8_locale" ] &&
  LC_ALL=$utf8_locale grep -nE '^.{81,}' "$work/utf8.txt" >"$work/wide.txt"
then
  fault "rendered lines are wider than 80 columns:"
  sed 's/^/    /' "$work/wide.txt"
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
