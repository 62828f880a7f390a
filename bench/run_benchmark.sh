#!/usr/bin/env bash
# Speed and memory of the converter beside the floors it is measured against.
#
# For each size it writes a DEFS.CON that looks like a real one (define lines
# padded with blanks, comments, empty lines, quoted items, CR LF line ends),
# then times, with standard input and output redirected:
#   korvidal   the converter (key "a" on standard input, no controlling terminal)
#   dd-512     dd bs=512 copying the file: the floor of 512-byte reads and writes
#   cat        cat copying the file: the floor of the disk and the page cache
#   awk        the one-liner a modder would write instead
# and prints the whole-process wall time (median of the runs), the throughput
# over the size of DEFS.CON, the peak resident memory (largest of the runs),
# and the time ratios korvidal/dd-512 and korvidal/awk.
#
# Usage: bench/run_benchmark.sh [--quick] [--sizes "1 64 512"] [--runs N]
#                               [--dir DIR] [--binary PATH] [--keep]
#   --sizes   sizes of DEFS.CON in MiB (default "1 64 512")
#   --quick   sizes "1 16", one run each
#   --runs    runs of each program per size (default 5)
#   --dir     where the files are made (default: $TMPDIR or /tmp); needs
#             about twice the largest size free
#   --binary  the converter (default: build/default/src/korvidal)
#   --keep    keep the generated files
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
sizes="1 64 512"
runs=5
base_dir="${TMPDIR:-/tmp}"
binary="$root/build/default/src/korvidal"
keep=0

usage() { sed -n '/^# Usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit "$1"; }

while (($#)); do
  case "$1" in
    --quick) sizes="1 16"; runs=1 ;;
    --sizes) sizes="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --dir) base_dir="$2"; shift ;;
    --binary) binary="$2"; shift ;;
    --keep) keep=1 ;;
    -h|--help) usage 0 ;;
    *) echo "unknown argument: $1" >&2; usage 2 ;;
  esac
  shift
done

[[ -x "$binary" ]] || { echo "no converter at $binary (build it first: cmake --preset default && cmake --build --preset default)" >&2; exit 2; }
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
command -v setsid >/dev/null || { echo "setsid (util-linux) is needed to run the converter without a terminal" >&2; exit 2; }
for size in $sizes; do
  [[ "$size" =~ ^[1-9][0-9]*$ ]] || { echo "sizes are whole MiB: $size" >&2; exit 2; }
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "--runs takes a whole number: $runs" >&2; exit 2; }

# Peak resident memory: GNU time when it is there, else a small Python
# wrapper that samples VmHWM; without either the column says n/a.
if [[ -x /usr/bin/time ]] && /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then
  rss_tool="GNU time -f %M"
elif command -v python3 >/dev/null; then
  rss_tool="python3 sampling VmHWM"
else
  rss_tool="none"
fi

largest=0
for size in $sizes; do ((size > largest)) && largest=$size; done
work="$(mktemp -d "$base_dir/korvidal-bench.XXXXXX")"
cleanup() { if ((keep)); then echo "files kept in $work"; else rm -rf "$work"; fi; }
trap cleanup EXIT

# The input, one output and NAMES.H at most are on disk at a time.
need_kib=$(( (largest * 2 + 64) * 1024 ))
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((free_kib < need_kib)); then
  echo "not enough room in $base_dir: $((free_kib / 1024)) MiB free, $((need_kib / 1024)) MiB needed (use --dir)" >&2
  exit 2
fi

awk_program='{ sub(/^[ \t]+/, "") } /^define/ { print "#" $0 }'

# measure LABEL INPUT OUTPUT COMMAND...: runs COMMAND with standard input from
# INPUT and standard output to OUTPUT; sets wall (seconds) and rss (KiB).
measure() {
  local input="$2" output="$3"; shift 3
  local report="$work/report" start end
  case "$rss_tool" in
    GNU*)
      start=$EPOCHREALTIME
      /usr/bin/time -f %M -o "$report" "$@" <"$input" >"$output"
      end=$EPOCHREALTIME
      wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
      rss=$(tail -n 1 "$report") ;;
    python3*)
      python3 "$here/rusage_run.py" "$report" "$@" <"$input" >"$output"
      read -r wall rss <"$report" ;;
    *)
      start=$EPOCHREALTIME
      "$@" <"$input" >"$output"
      end=$EPOCHREALTIME
      wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
      rss="n/a" ;;
  esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest_of() { awk 'BEGIN { m = "n/a" } $1 != "n/a" && (m == "n/a" || $1 > m) { m = $1 } END { print m }'; }

# Each run_PROGRAM DIR sets wall and rss for one run on DIR/DEFS.CON.
run_korvidal() {
  local dir="$1"
  cd "$dir"
  measure korvidal "$dir/key" "$dir/log" setsid -w "$binary"
  cd "$root"
  grep -q '^Done!' "$dir/log" || { echo "the converter did not finish; its output:" >&2; cat "$dir/log" >&2; exit 1; }
  rm -f "$dir/NAMES.H"
}
run_dd() { measure dd "$1/DEFS.CON" "$1/copy" dd bs=512 2>/dev/null; rm -f "$1/copy"; }
run_cat() { measure cat "$1/DEFS.CON" "$1/copy" cat; rm -f "$1/copy"; }
run_awk() { measure awk "$1/DEFS.CON" "$1/copy" awk "$awk_program"; rm -f "$1/copy"; }

echo "KORVIDAL benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -sr), $(nproc) CPUs"
echo "converter: $binary"
echo "awk: $(command -v awk) ($(readlink -f "$(command -v awk)")); awk program: $awk_program"
echo "peak memory from: $rss_tool; wall time: median of $runs run(s); files in $work"
echo

printf '%9s  %-9s %10s %10s %12s\n' "DEFS.CON" "program" "wall s" "MiB/s" "peak RSS KiB"
for size in $sizes; do
  dir="$work/${size}MiB"
  mkdir -p "$dir"
  python3 "$here/generate_defs.py" $((size * 1024 * 1024)) "$dir/DEFS.CON"
  printf 'a' >"$dir/key"
  cat "$dir/DEFS.CON" >/dev/null  # into the page cache, for every program alike

  declare -A walls=() rsses=()
  for ((i = 0; i < runs; i++)); do
    for program in korvidal dd cat awk; do
      "run_$program" "$dir"
      walls[$program]+="$wall "
      rsses[$program]+="$rss "
    done
  done

  declare -A med=()
  for program in korvidal dd cat awk; do
    med[$program]=$(tr ' ' '\n' <<<"${walls[$program]}" | grep . | median)
    peak=$(tr ' ' '\n' <<<"${rsses[$program]}" | grep . | largest_of)
    label=$program; [[ $program == dd ]] && label=dd-512
    printf '%5d MiB  %-9s %10.4f %10.1f %12s\n' "$size" "$label" "${med[$program]}" \
      "$(awk -v s="$size" -v t="${med[$program]}" 'BEGIN { print s / t }')" "$peak"
  done
  awk -v k="${med[korvidal]}" -v d="${med[dd]}" -v a="${med[awk]}" -v s="$size" 'BEGIN {
    printf "%5d MiB  ratios: korvidal/dd-512 %.2f   korvidal/awk %.2f (awk/korvidal %.2f)\n", s, k / d, k / a, a / k }'
  unset walls rsses med
  rm -rf "$dir"
done
