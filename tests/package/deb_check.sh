#!/bin/sh
# Builds the Debian package in a release build, installs it as a user would,
# and checks that the installed program converts the sample table exactly as
# the build does, shows its help, and has its manual page; then removes it.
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

page=$(man -w kolmaker)
echo "manual page: $page"
MANWIDTH=80 man kolmaker | grep -q 'SYNOPSIS' || { echo "man kolmaker shows no synopsis" >&2; exit 1; }
echo "the package installs and runs"
