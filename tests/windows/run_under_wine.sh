#!/bin/sh
# Runs the end-to-end checks of korvidal.exe under Wine: conversion, quit,
# empty input, missing and empty DEFS.CON, a full disk and the rest of
# tests/windows/e2e_wine.py, each in a fresh folder with standard input and
# output redirected. Builds nothing.
#
#   tests/windows/run_under_wine.sh build/windows/src/korvidal.exe [build/default/src/korvidal]
#
# With the second argument (the POSIX build) every run must give the same
# NAMES.H and standard output bytes on both.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 KORVIDAL_EXE [POSIX_KORVIDAL]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
KORVIDAL_WINDOWS_EXE=$(realpath "$1")
KORVIDAL_POSIX_BINARY=${2:+$(realpath "$2")}
KORVIDAL_WINE_RUN="$root/cmake/wine-run.sh"
export KORVIDAL_WINDOWS_EXE KORVIDAL_POSIX_BINARY KORVIDAL_WINE_RUN
cd "$root"
exec timeout 900 python3 -m unittest -v tests.windows.e2e_wine
