#!/bin/sh
# Builds the Debian package in a release build, installs it as a user would,
# and checks that the installed program converts the sample table exactly as
# the build does, shows its help, and has its manual pages, the English one
# and the Japanese one that man finds for a Japanese locale; then removes it.
# Needs root (or sudo) and dpkg-dev. Usage: tests/package/deb_check.sh
set -eu
cd "$(dirname "$0")/../.."
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
build="$PWD/build-package"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" -j
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/kolmaker_*.deb)
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

$sudo_cmd dpkg -i "$deb"
trap '$sudo_cmd dpkg -r kolmaker >/dev/null' EXIT
installed=$(command -v kolmaker)
[ "$installed" = /usr/bin/kolmaker ] || { echo "kolmaker not in /usr/bin" >&2; exit 1; }

# Help shows on the terminal only: it is asked for in a terminal of its own.
kolmaker /help </dev/null
done_file="$build/help-done"
rm -f "$done_file"
socket="kolmaker-deb-$$"
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 \
  "kolmaker /help; echo \$? > $done_file.tmp; mv $done_file.tmp $done_file; sleep 60"
waited=0
while [ ! -f "$done_file" ] && [ "$waited" -lt 200 ]; do
  sleep 0.1
  waited=$((waited + 1))
done
screen=$(tmux -L "$socket" capture-pane -p)
tmux -L "$socket" kill-server
echo "$screen"
[ "$(cat "$done_file")" = 0 ] || { echo "kolmaker /help did not end with 0" >&2; exit 1; }
echo "$screen" | grep -q 'kolmaker.exe <2 Mar 1995>' ||
  { echo "kolmaker /help showed no banner" >&2; exit 1; }
expected=$("$build/kolmaker" examples/sample.txt | od -An -tx1)
actual=$(kolmaker examples/sample.txt | od -An -tx1)
[ "$expected" = "$actual" ] || { echo "the installed program converts differently" >&2; exit 1; }
status=0
kolmaker no-such.txt >/dev/null || status=$?
[ "$status" -eq 53 ] || { echo "a missing file gave $status, not 53" >&2; exit 1; }

# The locale of whoever runs the check must not choose the page: the English
# one is asked for in the C locale, and the Japanese one by name.
page=$(env -u LANGUAGE LC_ALL=C man -w kolmaker)
echo "manual page: $page"
[ "$page" = /usr/share/man/man1/kolmaker.1.gz ] ||
  { echo "man finds $page, not the English page" >&2; exit 1; }
env -u LANGUAGE LC_ALL=C MANWIDTH=80 man kolmaker | grep -q 'SYNOPSIS' ||
  { echo "man kolmaker shows no synopsis" >&2; exit 1; }
japanese_page=/usr/share/man/ja/man1/kolmaker.1.gz
dpkg -L kolmaker | grep -qx "$japanese_page" ||
  { echo "the package holds no $japanese_page" >&2; exit 1; }
# man looks in ja/ only where the Japanese locale exists on the machine.
japanese_locale=
for candidate in ja_JP.UTF-8 ja_JP.utf8; do
  if [ "$(LC_ALL=$candidate locale charmap 2>/dev/null)" = UTF-8 ]; then
    japanese_locale=$candidate
    break
  fi
done
if [ -n "$japanese_locale" ]; then
  found=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=$japanese_locale man -w kolmaker)
  echo "manual page for $japanese_locale: $found"
  [ "$found" = "$japanese_page" ] ||
    { echo "man finds $found for $japanese_locale, not $japanese_page" >&2; exit 1; }
  env -u LANGUAGE -u LC_MESSAGES LC_ALL=$japanese_locale MANWIDTH=80 man kolmaker |
    grep -qx '書式' || { echo "man kolmaker shows no 書式 for $japanese_locale" >&2; exit 1; }
else
  echo "SKIP: no ja_JP.UTF-8 locale (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 makes it)," \
    "so man was not asked for the Japanese page"
fi
echo "the package installs and runs"
