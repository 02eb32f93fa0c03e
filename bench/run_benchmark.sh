#!/usr/bin/env bash
# Times corvane on generated Binkley logs against grep and wc, the floor for
# any program that reads the whole file once.
#
#   bench/run_benchmark.sh [build-dir] [size-MiB ...]
#
# build-dir holds src/corvane and bench/corvane_loggen (default build/release,
# else build/dev). Sizes default to 1 and 256 MiB. RUNS (default 5) sets the
# timed runs per program; each median follows one untimed warm-up run, so the
# log is read from the page cache.
set -euo pipefail
export LC_ALL=C

script_dir=$(cd "$(dirname "$0")" && pwd)
repo_dir=$(dirname "$script_dir")
runs=${RUNS:-5}

die() {
  echo "run_benchmark: $*" >&2
  exit 1
}

is_build_dir() { [[ -x "$1/src/corvane" && -x "$1/bench/corvane_loggen" ]]; }

build_dir=
if [[ $# -gt 0 && ! $1 =~ ^[0-9]+$ ]]; then
  build_dir=$1
  shift
  is_build_dir "$build_dir" || die "$build_dir holds no src/corvane and bench/corvane_loggen"
else
  for candidate in "$repo_dir/build/release" "$repo_dir/build/dev"; do
    if is_build_dir "$candidate"; then
      build_dir=$candidate
      break
    fi
  done
  [[ -n $build_dir ]] || die "no build/release or build/dev with src/corvane and bench/corvane_loggen; configure with -DCORVANE_BUILD_BENCH=ON"
fi
build_dir=$(cd "$build_dir" && pwd)
corvane=$build_dir/src/corvane
loggen=$build_dir/bench/corvane_loggen

sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1 256)
for size in "${sizes[@]}"; do
  [[ $size =~ ^[1-9][0-9]*$ ]] || die "size must be a whole number of MiB: $size"
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number: $runs"

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
log=$work_dir/binkley.log
report=$work_dir/report.txt
printf 'CORVANE binkley.log\r\nMSG report.txt\r\n' >"$work_dir/CORVANE.CFG"

# corvane reads CORVANE.CFG from its working directory; the console goes to
# a file here so that a failure can be shown.
run_corvane() {
  (cd "$work_dir" && "$corvane") >"${1:-/dev/null}" 2>&1
}

check_corvane() {
  if ! run_corvane "$work_dir/console.txt"; then
    echo "run_benchmark: corvane failed; its console said:" >&2
    cat "$work_dir/console.txt" >&2
    exit 1
  fi
}

# Prints the wall-clock nanoseconds that the command took.
time_ns() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $((end - start))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# GNU grep stops at the first match when its output is /dev/null, so both
# counts go to a real file.
count_bink() { grep -c BINK "$log" >"$work_dir/count.txt" || true; }
count_lines() { wc -l "$log" >"$work_dir/count.txt"; }
timed_corvane() { run_corvane || die "corvane failed during a timed run"; }

peak_kib() {
  if [[ -x /usr/bin/time ]]; then
    (cd "$work_dir" && /usr/bin/time -v "$corvane" >/dev/null 2>"$work_dir/time.txt") ||
      die "corvane failed under /usr/bin/time"
    awk -F': *' '/Maximum resident set size/ { print $2 }' "$work_dir/time.txt"
  else
    echo n/a
  fi
}

echo "corvane benchmark: $corvane"
echo "median wall clock of $runs runs after a warm-up; MB/s with MB = 10^6 bytes"
echo
printf '%8s %11s | %8s %8s | %8s %8s | %8s %8s | %6s %6s | %8s %9s\n' \
  "MiB" "bytes" "corvane" "MB/s" "grep" "MB/s" "wc" "MB/s" "c/grep" "c/wc" "RSS KiB" "rep.lines"

for size in "${sizes[@]}"; do
  "$loggen" $((size * 1048576)) "$log" || die "corvane_loggen failed"
  bytes=$(wc -c <"$log")

  check_corvane
  count_bink
  count_lines

  corvane_times=() grep_times=() wc_times=()
  for ((run = 0; run < runs; run++)); do
    corvane_times+=("$(time_ns timed_corvane)")
    grep_times+=("$(time_ns count_bink)")
    wc_times+=("$(time_ns count_lines)")
  done
  rss=$(peak_kib)
  report_lines=$(wc -l <"$report")

  awk -v mib="$size" -v bytes="$bytes" -v rss="$rss" -v lines="$report_lines" \
    -v c="$(median "${corvane_times[@]}")" -v g="$(median "${grep_times[@]}")" \
    -v w="$(median "${wc_times[@]}")" 'BEGIN {
      c /= 1e9; g /= 1e9; w /= 1e9
      printf "%8d %11d | %8.4f %8.1f | %8.4f %8.1f | %8.4f %8.1f | %6.2f %6.2f | %8s %9d\n",
        mib, bytes, c, bytes / 1e6 / c, g, bytes / 1e6 / g, w, bytes / 1e6 / w,
        c / g, c / w, rss, lines }'
  rm -f "$log" "$report"
done

# --- Compressed logs --------------------------------------------------------
# corvane on a gzip of a generated log against `zcat log.gz | wc -l`, the
# floor for reading a compressed log at all, run by turns. GZIP_MIB sets the
# plain log's size (default: the last size above); GZIP_MIB=0 skips this.
bench_gzip() {
  local size=$1 gz=$work_dir/binkley.log.gz
  command -v gzip >/dev/null || die "gzip is not installed"
  "$loggen" $((size * 1048576)) "$log" || die "corvane_loggen failed"
  gzip -6 -c "$log" >"$gz"
  rm -f "$log"
  printf 'CORVANE binkley.log.gz\r\nMSG report.txt\r\n' >"$work_dir/GZIP.CFG"
  gzip_corvane() {
    (cd "$work_dir" && "$corvane" -C GZIP.CFG) >/dev/null 2>&1 || die "corvane failed on the gzip log"
  }
  zcat_lines() { zcat "$gz" | wc -l >"$work_dir/count.txt"; }
  gzip_corvane
  zcat_lines

  local corvane_gzip=() zcat_times=()
  for ((run = 0; run < runs; run++)); do
    corvane_gzip+=("$(time_ns gzip_corvane)")
    zcat_times+=("$(time_ns zcat_lines)")
  done
  echo
  printf '%8s %11s | %8s %8s | %8s %8s | %9s\n' \
    "gzip MiB" "gz bytes" "corvane" "MB/s" "zcat|wc" "MB/s" "c/zcat|wc"
  awk -v mib="$size" -v gz="$(wc -c <"$gz")" -v bytes=$((size * 1048576)) \
    -v c="$(median "${corvane_gzip[@]}")" -v z="$(median "${zcat_times[@]}")" 'BEGIN {
      c /= 1e9; z /= 1e9
      printf "%8d %11d | %8.4f %8.1f | %8.4f %8.1f | %9.2f\n",
        mib, gz, c, bytes / 1e6 / c, z, bytes / 1e6 / z, c / z }'
  rm -f "$gz" "$report"
}

gzip_mib=${GZIP_MIB:-${sizes[${#sizes[@]} - 1]}}
[[ $gzip_mib =~ ^[0-9]+$ ]] || die "GZIP_MIB must be a whole number of MiB: $gzip_mib"
[[ $gzip_mib -eq 0 ]] || bench_gzip "$gzip_mib"
