#!/usr/bin/env bash
# Speed and memory of the converter beside the floors it is measured against.
#
# For each size and shape it writes a DEFS.CON (bench/generate_defs.py):
# "script" looks like a real one (define lines padded with blanks, comments,
# empty lines, quoted items, CR LF line ends), "short" holds nothing but
# lines of "a" CR LF, the most items per byte; "long" holds define lines of
# about 10 KB, the fewest. Then it runs, with standard input and output
# redirected, in rounds (each round runs every program once, in the order
# below, so that all of them see the same state of the machine):
#   korvidal   the converter (key "a" on standard input, no controlling terminal)
#   floor      bench/floor_converter.c: the same conversion in plain C, with
#              read requests of 512 bytes and the same writes, nothing else
#   floor-64k  the same program built with read requests of 64 KiB, as the
#              converter makes them on a regular file, and the same writes
#   dd-512     dd bs=512 copying the file: the floor of 512-byte reads and writes
#   cat        cat copying the file: the floor of the disk and the page cache
#   awk        the one-liner a modder would write instead
# and prints, per program, the median wall time and CPU time (user + system)
# of the rounds, the throughput over the size of DEFS.CON and the peak
# resident memory (largest of the rounds); then the ratios korvidal/floor,
# korvidal/floor-64k and korvidal/dd-512 in CPU and in wall time, each taken
# within a round, as the median of the rounds with the smallest and largest
# beside it.
#
# Usage: bench/run_benchmark.sh [--quick] [--sizes "1 64 512"] [--runs N]
#                               [--shapes "script short long"]
#                               [--dir DIR] [--binary PATH] [--keep]
#   --sizes   sizes of DEFS.CON in MiB (default "1 64 512")
#   --shapes  shapes of DEFS.CON (default "script short long")
#   --quick   sizes "1 16", three rounds
#   --runs    rounds per size (default 9)
#   --dir     where the files are made (default: $TMPDIR or /tmp); needs
#             about twice the largest size free
#   --binary  the converter (default: build/default/src/korvidal)
#   --keep    keep the generated files
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
sizes="1 64 512"
shapes="script short long"
runs=9
base_dir="${TMPDIR:-/tmp}"
binary="$root/build/default/src/korvidal"
keep=0

usage() { sed -n '/^# Usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit "$1"; }

while (($#)); do
  case "$1" in
    --quick) sizes="1 16"; runs=3 ;;
    --sizes) sizes="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --shapes) shapes="$2"; shift ;;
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
for shape in $shapes; do
  [[ "$shape" == script || "$shape" == short || "$shape" == long ]] ||
    { echo "shapes are script, short and long: $shape" >&2; exit 2; }
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "--runs takes a whole number: $runs" >&2; exit 2; }

command -v python3 >/dev/null || { echo "python3 is needed to time the programs" >&2; exit 2; }
cc="${CC:-cc}"
command -v "$cc" >/dev/null || { echo "a C compiler ($cc) is needed to build the floor" >&2; exit 2; }

largest=0
for size in $sizes; do ((size > largest)) && largest=$size; done
work="$(mktemp -d "$base_dir/korvidal-bench.XXXXXX")"
cleanup() { if ((keep)); then echo "files kept in $work"; else rm -rf "$work"; fi; }
trap cleanup EXIT

# The floors are built as the converter is (-O2, no tuning for this machine).
floor="$work/floor_converter"
"$cc" -O2 -std=c11 -o "$floor" "$here/floor_converter.c"
floor64="$work/floor_converter_64k"
"$cc" -O2 -std=c11 -DFLOOR_READ_SIZE=65536 -o "$floor64" "$here/floor_converter.c"

# The input, one output and NAMES.H at most are on disk at a time.
need_kib=$(( (largest * 2 + 64) * 1024 ))
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((free_kib < need_kib)); then
  echo "not enough room in $base_dir: $((free_kib / 1024)) MiB free, $((need_kib / 1024)) MiB needed (use --dir)" >&2
  exit 2
fi

awk_program='{ sub(/^[ \t]+/, "") } /^define/ { print "#" $0 }'

# measure INPUT OUTPUT COMMAND...: runs COMMAND with standard input from
# INPUT and standard output to OUTPUT; sets wall and cpu (seconds) and rss
# (KiB).
measure() {
  local input="$1" output="$2"; shift 2
  local report="$work/report"
  python3 "$here/rusage_run.py" "$report" "$@" <"$input" >"$output"
  read -r wall cpu rss <"$report"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest_of() { awk 'BEGIN { m = "n/a" } $1 != "n/a" && (m == "n/a" || $1 > m) { m = $1 } END { print m }'; }

# Each run_PROGRAM DIR sets wall and rss for one run on DIR/DEFS.CON.
run_korvidal() {
  local dir="$1"
  cd "$dir"
  measure "$dir/key" "$dir/log" setsid -w "$binary"
  cd "$root"
  grep -q '^Done!' "$dir/log" || { echo "the converter did not finish; its output:" >&2; cat "$dir/log" >&2; exit 1; }
  if [[ -f "$dir/NAMES.H.floor" ]] && ! cmp -s "$dir/NAMES.H" "$dir/NAMES.H.floor"; then
    echo "the converter and the floor wrote different NAMES.H files" >&2; exit 1
  fi
  rm -f "$dir/NAMES.H"
}
run_floor() {
  local dir="$1"
  cd "$dir"
  # Through setsid as the converter is, so that both pay the same start.
  measure /dev/null /dev/null setsid -w "$floor"
  cd "$root"
  mv "$dir/NAMES.H" "$dir/NAMES.H.floor"
}
run_floor64() {
  local dir="$1"
  cd "$dir"
  measure /dev/null /dev/null setsid -w "$floor64"
  cd "$root"
  cmp -s "$dir/NAMES.H" "$dir/NAMES.H.floor" || { echo "the two floors wrote different NAMES.H files" >&2; exit 1; }
  rm -f "$dir/NAMES.H"
}
run_dd() { measure "$1/DEFS.CON" "$1/copy" dd bs=512 2>/dev/null; rm -f "$1/copy"; }
run_cat() { measure "$1/DEFS.CON" "$1/copy" cat; rm -f "$1/copy"; }
run_awk() { measure "$1/DEFS.CON" "$1/copy" awk "$awk_program"; rm -f "$1/copy"; }

programs="floor floor64 korvidal dd cat awk"

echo "KORVIDAL benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -sr), $(nproc) CPUs"
echo "converter: $binary"
echo "floor: $("$cc" --version | head -n 1), -O2"
echo "awk: $(command -v awk) ($(readlink -f "$(command -v awk)")); awk program: $awk_program"
echo "times: median of $runs round(s), CPU = user + system (wait4); files in $work"
echo

# Median, smallest and largest of the numbers on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f (%.3f-%.3f)", m, v[1], v[NR] }'; }

printf '%16s  %-9s %10s %10s %10s %12s\n' "DEFS.CON" "program" "wall s" "CPU s" "MiB/s" "peak RSS KiB"
for size in $sizes; do
for shape in $shapes; do
  dir="$work/${size}MiB-$shape"
  mkdir -p "$dir"
  python3 "$here/generate_defs.py" --shape "$shape" $((size * 1024 * 1024)) "$dir/DEFS.CON"
  printf 'a' >"$dir/key"
  cat "$dir/DEFS.CON" >/dev/null  # into the page cache, for every program alike

  declare -A walls=() cpus=() rsses=()
  ratio_floor_cpu="" ratio_dd_cpu="" ratio_floor_wall="" ratio_dd_wall="" ratio_floor64_cpu="" ratio_floor64_wall=""
  for ((i = 0; i < runs; i++)); do
    declare -A round_wall=() round_cpu=()
    for program in $programs; do
      "run_$program" "$dir"
      walls[$program]+="$wall "
      cpus[$program]+="$cpu "
      rsses[$program]+="$rss "
      round_wall[$program]=$wall
      round_cpu[$program]=$cpu
    done
    ratio_floor_cpu+="$(awk -v k="${round_cpu[korvidal]}" -v f="${round_cpu[floor]}" 'BEGIN { print k / f }') "
    ratio_floor64_cpu+="$(awk -v k="${round_cpu[korvidal]}" -v f="${round_cpu[floor64]}" 'BEGIN { print k / f }') "
    ratio_floor64_wall+="$(awk -v k="${round_wall[korvidal]}" -v f="${round_wall[floor64]}" 'BEGIN { print k / f }') "
    ratio_dd_cpu+="$(awk -v k="${round_cpu[korvidal]}" -v d="${round_cpu[dd]}" 'BEGIN { print k / d }') "
    ratio_floor_wall+="$(awk -v k="${round_wall[korvidal]}" -v f="${round_wall[floor]}" 'BEGIN { print k / f }') "
    ratio_dd_wall+="$(awk -v k="${round_wall[korvidal]}" -v d="${round_wall[dd]}" 'BEGIN { print k / d }') "
    unset round_wall round_cpu
  done

  for program in $programs; do
    med_wall=$(tr ' ' '\n' <<<"${walls[$program]}" | grep . | median)
    med_cpu=$(tr ' ' '\n' <<<"${cpus[$program]}" | grep . | median)
    peak=$(tr ' ' '\n' <<<"${rsses[$program]}" | grep . | largest_of)
    label=$program; [[ $program == dd ]] && label=dd-512; [[ $program == floor64 ]] && label="floor-64k"
    printf '%5d MiB %-6s  %-9s %10.4f %10.4f %10.1f %12s\n' "$size" "$shape" "$label" "$med_wall" "$med_cpu" \
      "$(awk -v s="$size" -v t="$med_wall" 'BEGIN { print s / t }')" "$peak"
  done
  printf '%5d MiB %-6s  korvidal/floor   CPU %s   wall %s\n' "$size" "$shape" \
    "$(tr ' ' '\n' <<<"$ratio_floor_cpu" | grep . | spread)" "$(tr ' ' '\n' <<<"$ratio_floor_wall" | grep . | spread)"
  printf '%5d MiB %-6s  korvidal/floor-64k CPU %s   wall %s\n' "$size" "$shape" \
    "$(tr ' ' '\n' <<<"$ratio_floor64_cpu" | grep . | spread)" "$(tr ' ' '\n' <<<"$ratio_floor64_wall" | grep . | spread)"
  printf '%5d MiB %-6s  korvidal/dd-512  CPU %s   wall %s\n' "$size" "$shape" \
    "$(tr ' ' '\n' <<<"$ratio_dd_cpu" | grep . | spread)" "$(tr ' ' '\n' <<<"$ratio_dd_wall" | grep . | spread)"
  unset walls cpus rsses
  rm -rf "$dir"
done
done
