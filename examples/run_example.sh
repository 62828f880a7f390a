#!/usr/bin/env bash
# Runs the built converter on the example DEFS.CON in a folder of its own
# (build/example) and shows the NAMES.H it wrote. On a terminal the program
# shows its prompt and waits: press any key but X to convert.
#
#   examples/run_example.sh [PROGRAM]
#
# PROGRAM defaults to the default build's (build/default/src/korvidal), or
# else the one built last under build/ (build/*/src/korvidal). A cross
# build's program runs under the emulator its tests use.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
  binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
elif [ -x "$root/build/default/src/korvidal" ]; then
  binary=$root/build/default/src/korvidal
else
  binary=
  for candidate in "$root"/build/*/src/korvidal; do
    if [ -x "$candidate" ] && { [ -z "$binary" ] || [ "$candidate" -nt "$binary" ]; }; then
      binary=$candidate
    fi
  done
fi
[ -n "$binary" ] && [ -x "$binary" ] || {
  echo "build first: cmake --preset default && cmake --build --preset default" >&2
  exit 1
}
# build/NAME/src/korvidal of a cross build: its tests' wrapper runs it.
emulated=$(dirname "$(dirname "$binary")")/tests/emulated/korvidal
[ -x "$emulated" ] && binary=$emulated
mkdir -p "$root/build/example"
cp "$root/examples/DEFS.CON" "$root/build/example/DEFS.CON"
rm -f "$root/build/example/NAMES.H"
cd "$root/build/example"
status=0
"$binary" || status=$?  # the number of the run-time error, if one ended it
echo "--- build/example/NAMES.H (line ends shown as \$) ---"
sed 's/\r$/$/' NAMES.H 2>/dev/null || echo "(no NAMES.H was written)"
exit "$status"
