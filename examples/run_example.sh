#!/usr/bin/env bash
# Runs the built converter on the example DEFS.CON in a folder of its own
# (build/example) and shows the NAMES.H it wrote. On a terminal the program
# shows its prompt and waits: press any key but X to convert. With no
# terminal it takes the first byte of standard input as the key; --batch
# runs it as korvidal --batch, which converts at once without a key.
#
#   examples/run_example.sh [--batch] [PROGRAM]
#
# PROGRAM defaults to the default build's (build/default/src/korvidal), or
# else the one built last under build/ (build/*/src/korvidal). A cross
# build's program runs under the emulator its tests use.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
batch=
if [ "${1:-}" = --batch ]; then
  batch=--batch
  shift
fi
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
"$binary" ${batch:+"$batch"} || status=$?  # the number of the run-time error, if one ended it
echo "--- build/example/NAMES.H (line ends shown as \$) ---"
if [ -f NAMES.H ]; then
  sed 's/\r$/$/' NAMES.H
elif [ "$status" -eq 0 ] && [ -z "$batch" ] && [ ! -t 0 ]; then
  # Ended without an error and without converting: its key, from standard
  # input, was X or there was none.
  echo "(no NAMES.H was written: with no terminal the program takes its key from standard input," \
    "which gave none or X; examples/run_example.sh --batch converts without a key)"
else
  echo "(no NAMES.H was written)"
fi
exit "$status"
