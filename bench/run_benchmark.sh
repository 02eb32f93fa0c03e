#!/usr/bin/env bash
# Times corvane on generated Binkley and binkd logs against grep and wc, the
# floor for any program that reads the whole file once.
#
#   bench/run_benchmark.sh [build-dir] [size-MiB ...]
#
# build-dir holds src/corvane and bench/corvane_loggen (default build/release,
# else build/dev). Sizes default to 1 and 256 MiB.
#
# This machine's speed drifts by up to 2x between minutes, so the figures
# that count are ratios taken in the same moment: every round runs corvane,
# grep and wc one after the other, and the table shows the medians of the
# per-round ratios (with their lowest and highest). All three run pinned to
# one core (BENCH_CPU, default the last one this shell may use) when taskset
# is there. RUNS (default 9) sets the rounds; one untimed round goes first,
# so the log is read from the page cache.
set -euo pipefail
export LC_ALL=C

script_dir=$(cd "$(dirname "$0")" && pwd)
repo_dir=$(dirname "$script_dir")
runs=${RUNS:-9}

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
[[ -n ${EPOCHREALTIME:-} ]] || die "needs bash 5 (EPOCHREALTIME)"

# Every program of the run inherits the pinning of this shell.
pinned_to=unpinned
if command -v taskset >/dev/null 2>&1; then
  allowed=$(taskset -cp $$ | sed 's/.*: //')
  cpu=${BENCH_CPU:-$(echo "$allowed" | tr ',' '\n' | tail -n 1 | sed 's/.*-//')}
  [[ $cpu =~ ^[0-9]+$ ]] || die "BENCH_CPU must be a CPU number: $cpu"
  taskset -cp "$cpu" $$ >/dev/null || die "cannot pin to CPU $cpu"
  pinned_to="pinned to CPU $cpu"
fi

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
cd "$work_dir"
log=$work_dir/binkley.log
report=$work_dir/report.txt
printf 'CORVANE binkley.log\r\nMSG report.txt\r\n' >CORVANE.CFG

# corvane reads CORVANE.CFG from the working directory; its console goes to
# a file so that a failure can be shown.
run_corvane() { "$corvane" >"$work_dir/console.txt" 2>&1; }
# GNU grep stops at the first match when its output is /dev/null, so both
# counts go to a real file.
count_bink() { grep -c BINK "$log" >"$work_dir/count.txt" || true; }
count_lines() { wc -l "$log" >"$work_dir/count.txt"; }

check_corvane() {
  if ! run_corvane; then
    echo "run_benchmark: corvane failed; its console said:" >&2
    cat "$work_dir/console.txt" >&2
    exit 1
  fi
}

# The microseconds that the command took, without a process of its own for
# the clock.
time_us() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

# paired_rounds SUBJECT REFERENCE...: one line per round with the
# microseconds of the subject and of each reference, run in turn.
paired_rounds() {
  local run reference line
  for ((run = 0; run < runs; run++)); do
    line=$(time_us "$1")
    for reference in "${@:2}"; do line+=" $(time_us "$reference")"; done
    echo "$line"
  done
}

# Reads paired_rounds lines; prints the subject's median seconds, then for
# every reference the median, lowest and highest of subject/reference.
ratio_medians() {
  awk '
    function median(values, count,   i, j, t) {
      for (i = 2; i <= count; i++)
        for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
          t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
        }
      return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
    }
    { rounds++; subject[rounds] = $1
      for (c = 2; c <= NF; c++) { ratio[c, rounds] = $1 / $c } ; columns = NF }
    END {
      printf "%.4f", median(subject, rounds) / 1e6
      for (c = 2; c <= columns; c++) {
        low = 1e300; high = 0
        for (r = 1; r <= rounds; r++) {
          v[r] = ratio[c, r]; if (v[r] < low) low = v[r]; if (v[r] > high) high = v[r]
        }
        printf " %.3f %.3f %.3f", median(v, rounds), low, high
      }
      printf "\n"
    }'
}

peak_kib() {
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -v "$corvane" >/dev/null 2>"$work_dir/time.txt" ||
      die "corvane failed under /usr/bin/time"
    awk -F': *' '/Maximum resident set size/ { print $2 }' "$work_dir/time.txt"
  else
    echo n/a
  fi
}

# One row: corvane on a generated log of the size (a Binkley log, plain, or
# binkd's), against grep and wc.
bench_log() {
  local form=$1 size=$2 bytes figures
  local options=()
  [[ $form == binkd ]] && options=(--binkd)
  "$loggen" $((size * 1048576)) "$log" "${options[@]}" || die "corvane_loggen failed"
  bytes=$(wc -c <"$log")
  check_corvane
  count_bink
  count_lines
  figures=$(paired_rounds run_corvane count_bink count_lines | ratio_medians)
  read -r seconds grep_ratio grep_low grep_high wc_ratio wc_low wc_high <<<"$figures"
  printf '%-6s %5d %11d | %8.4f %8.1f | %5.3f %5.3f-%5.3f | %5.2f %5.2f-%5.2f | %8s %9d\n' \
    "$form" "$size" "$bytes" "$seconds" "$(awk -v b="$bytes" -v s="$seconds" 'BEGIN { print b / 1e6 / s }')" \
    "$grep_ratio" "$grep_low" "$grep_high" "$wc_ratio" "$wc_low" "$wc_high" \
    "$(peak_kib)" "$(wc -l <"$report")"
  rm -f "$log" "$report"
}

echo "corvane benchmark: $corvane, $pinned_to"
echo "$runs paired rounds after a warm-up; ratios are medians of the per-round ratios (lowest-highest);"
echo "seconds are corvane's median; MB/s with MB = 10^6 bytes"
echo
printf '%-6s %5s %11s | %8s %8s | %17s | %17s | %8s %9s\n' \
  "log" "MiB" "bytes" "corvane" "MB/s" "corvane/grep -c" "corvane/wc -l" "RSS KiB" "rep.lines"

for size in "${sizes[@]}"; do
  bench_log plain "$size"
done
for size in "${sizes[@]}"; do
  bench_log binkd "$size"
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

  local figures seconds ratio low high
  figures=$(paired_rounds gzip_corvane zcat_lines | ratio_medians)
  read -r seconds ratio low high <<<"$figures"
  echo
  printf '%-8s %11s | %8s %8s | %17s\n' "gzip MiB" "gz bytes" "corvane" "MB/s" "corvane/zcat|wc -l"
  printf '%-8d %11d | %8.4f %8.1f | %5.3f %5.3f-%5.3f\n' "$size" "$(wc -c <"$gz")" "$seconds" \
    "$(awk -v b=$((size * 1048576)) -v s="$seconds" 'BEGIN { print b / 1e6 / s }')" \
    "$ratio" "$low" "$high"
  rm -f "$gz" "$report"
}

gzip_mib=${GZIP_MIB:-${sizes[${#sizes[@]} - 1]}}
[[ $gzip_mib =~ ^[0-9]+$ ]] || die "GZIP_MIB must be a whole number of MiB: $gzip_mib"
[[ $gzip_mib -eq 0 ]] || bench_gzip "$gzip_mib"
