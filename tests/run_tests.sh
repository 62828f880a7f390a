#!/bin/sh
# The test command: tests/run_tests.py [--preset NAME] [CTEST ARGUMENTS...]
# runs ctest and ends with the count of the cases passed, failed and
# skipped. Without Python 3 it runs ctest alone: the tests are then not
# built, and their one test says which packages to install.
cd "$(dirname "$0")/.." || exit 1
if command -v python3 >/dev/null 2>&1; then
  exec python3 tests/run_tests.py "$@"
fi
preset=default
case "$1" in
  --preset) preset=$2; shift 2 ;;
  --preset=*) preset=${1#--preset=}; shift ;;
esac
exec ctest --preset "$preset" "$@"
