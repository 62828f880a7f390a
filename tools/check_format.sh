#!/usr/bin/env bash
# Fails when a C or C++ file of the project is not laid out as .clang-format
# says; with --fix, lays them out so. Run from anywhere. The files are those
# git lists in this checkout: when git is missing, cannot list them or lists
# none, the check fails, naming git, instead of passing on no file at all.
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
cd "$here/.."
fail() {
  echo "check_format.sh: $*" >&2
  exit 1
}
command -v git >/dev/null || fail "git is not installed (Debian package git): cannot list the files to check"
command -v clang-format >/dev/null || fail "clang-format is not installed (Debian package clang-format)"
listing=$(git ls-files -- '*.cc' '*.h' '*.c') || fail "git cannot list the files of this checkout (git ls-files failed)"
[ -n "$listing" ] || fail "git lists no C or C++ file in this checkout: nothing to check"
mapfile -t files <<<"$listing"
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
  echo "format: ${#files[@]} files as .clang-format says"
fi
