#!/usr/bin/env bash
# Runs the built converter on the example DEFS.CON in a folder of its own
# (build/example) and shows the NAMES.H it wrote. On a terminal the program
# shows its prompt and waits: press any key but X to convert.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
binary="$root/build/default/src/korvidal"
[ -x "$binary" ] || { echo "build first: cmake --preset default && cmake --build --preset default" >&2; exit 1; }
mkdir -p "$root/build/example"
cp "$root/examples/DEFS.CON" "$root/build/example/DEFS.CON"
rm -f "$root/build/example/NAMES.H"
cd "$root/build/example"
status=0
"$binary" || status=$?  # the number of the run-time error, if one ended it
echo "--- build/example/NAMES.H (line ends shown as \$) ---"
sed 's/\r$/$/' NAMES.H 2>/dev/null || echo "(no NAMES.H was written)"
exit "$status"
