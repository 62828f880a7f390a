#!/usr/bin/env bash
# Builds the fuzz target (preset `fuzz`: clang, libFuzzer, ASan, UBSan) and
# runs it for a bounded time on the seed corpus: the DEFS.CON bytes of every
# whole-file case in tests/cases/whole_files.txt. Exits non-zero when the
# fuzzer finds a crash, a leak, undefined behaviour or a broken property;
# the input that did it is left under build/fuzz/artifacts/.
#
# Usage: fuzz/run_fuzzer.sh [SECONDS] [extra libFuzzer flags...]   (default 90)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-90}"
[[ $# -gt 0 ]] && shift
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "seconds must be a whole number: $seconds" >&2; exit 2; }

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target korvidal_definitions_fuzzer

fuzzer="$root/build/fuzz/fuzz/korvidal_definitions_fuzzer"
work="$root/build/fuzz/corpus-work"     # grows as the fuzzer learns; the seeds stay as they are
seeds="$root/build/fuzz/seeds"
artifacts="$root/build/fuzz/artifacts/"
mkdir -p "$work" "$artifacts"
rm -rf "$seeds"
python3 "$root/tests/e2e/whole_file_cases.py" --write-seeds "$seeds"

# Every CPU but one, so a run of a minute covers ground.
jobs=$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

# Every seed and every input kept from earlier runs first, in one process:
# the parallel fuzzing below sets aside inputs that fail while it loads them.
"$fuzzer" -runs=0 -artifact_prefix="$artifacts" "$work" "$seeds" || exit $?

status=0
"$fuzzer" "$work" "$seeds" \
  -max_total_time="$seconds" -max_len=40000 -len_control=0 -timeout=30 -rss_limit_mb=2048 \
  -fork="$jobs" -ignore_crashes=0 -artifact_prefix="$artifacts" -print_final_stats=1 "$@" || status=$?

echo "fuzzing ended with status $status after at most $seconds s"
exit "$status"
