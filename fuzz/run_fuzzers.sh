#!/bin/sh
# Runs every fuzz target for a while on a copy of its seed corpus.
#
#   fuzz/run_fuzzers.sh [seconds-per-target] [build-dir]
#
# Defaults: 30 seconds, build/fuzz (made by `cmake --workflow --preset fuzz`).
# Set CORVANE_FUZZ_PARALLEL=1 to run the targets side by side.
# Nothing is written into the repository: corpora, logs and crash files go to
# a temporary directory, which is kept (and named) when a target fails.
# Exits 1 when a target crashed, leaked, hung or ran out of memory.
set -eu

seconds=${1:-30}
repository=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$repository/build/fuzz}
targets="text_to_number read_line configuration scan_report compressed_log"

case $seconds in
  '' | *[!0-9]*) echo "run_fuzzers.sh: seconds must be a whole number: $seconds" >&2; exit 2 ;;
esac
for target in $targets; do
  if [ ! -x "$build/fuzz/fuzz_$target" ]; then
    echo "run_fuzzers.sh: $build/fuzz/fuzz_$target missing; build with cmake --workflow --preset fuzz" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-fuzz-run.XXXXXX")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# Long lines are where the reader and the scan have their limits.
max_len_of() {
  case $1 in
    read_line) echo 65536 ;;
    # Past the first read block, so that lines meet its edge.
    scan_report) echo 81920 ;;
    # Small, as a few kilobytes of bzip2 may decode to gigabytes.
    compressed_log) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

# Seeds made here rather than kept in the repository: lines at and just over
# the 32767-byte limit, which the fuzzer would take long to grow, and
# compressed logs, which are binary.
repeat_byte() {
  head -c "$2" /dev/zero | tr '\0' "$1"
}

add_made_seeds() {
  case $1 in
    read_line)
      { repeat_byte A 32767; printf '\r\n'; } >"$2/line_at_limit"
      repeat_byte A 32768 >"$2/line_over_limit"
      ;;
    scan_report)
      closing='+ 05 Mar 21:17:32 BINK Seconds: 187 System: '
      { printf '%s' "$closing"; repeat_byte x $((32767 - ${#closing})); printf '\r\n'; } \
        >"$2/closing_at_limit"
      { printf '%s' "$closing"; repeat_byte x $((32768 - ${#closing})); printf '\r\n'; } \
        >"$2/closing_over_limit"
      # Sessions past the first read block, so that mutations meet its edge.
      session='+ 05 Mar 21:14:20 BINK Connect 14400/ARQ\r\n+ 05 Mar 21:17:31 BINK Received: 2/18432 Sent: 1/2048 Total: 20480\r\n+ 05 Mar 21:17:32 BINK Seconds: 187 System: 9:99/1@9\r\n'
      i=0
      while [ $i -lt 400 ]; do
        printf "$session"
        i=$((i + 1))
      done >"$2/sessions_past_the_block_edge"
      # The same log as gzip, so that the gzip reader is fuzzed too.
      gzip -9nc "$2/sessions_past_the_block_edge" >"$2/sessions_gzip"
      ;;
    compressed_log)
      # The seed log in every compression installed here, behind the byte
      # that sets the chunk size; made here, as they are binary.
      for command in 'gzip -c' 'bzip2 -c' 'xz -c' 'xz --format=lzma -c' 'lzip -c' 'zstd -q -c' \
        'pzstd -q -c' 'lz4 -q -c'; do
        program=${command%% *}
        command -v "$program" >/dev/null 2>&1 || continue
        name=$(echo "$command" | tr -c 'a-z0-9\n' '_')
        { printf '\003'; tail -c +2 "$2/plain_log" | $command; } >"$2/$name"
      done
      ;;
  esac
}

run_target() {
  target=$1
  dir=$work/$target
  mkdir -p "$dir/artifacts"
  cp -R "$repository/fuzz/corpus/$target" "$dir/corpus"
  add_made_seeds "$target" "$dir/corpus"
  status=0
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" \
    -timeout=25 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" \
    >"$dir/log.txt" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

if [ "${CORVANE_FUZZ_PARALLEL:-0}" = 1 ]; then
  for target in $targets; do run_target "$target" & done
  wait
else
  for target in $targets; do run_target "$target"; done
fi

failed=0
for target in $targets; do
  dir=$work/$target
  done_line=$(grep -a 'DONE ' "$dir/log.txt" | tail -n 1 || true)
  artifacts=$(find "$dir/artifacts" -type f | sort)
  if [ "$(cat "$dir/status")" = 0 ] && [ -z "$artifacts" ]; then
    echo "fuzz_$target: $done_line"
  else
    failed=1
    echo "fuzz_$target: FAILED (exit status $(cat "$dir/status")); log: $dir/log.txt"
    grep -a -m 5 -E 'ERROR|property violated|runtime error|SUMMARY' "$dir/log.txt" | sed 's/^/  /' || true
    for artifact in $artifacts; do echo "  artifact: $artifact"; done
  fi
done

if [ "$failed" = 0 ]; then
  rm -rf "$work"
else
  echo "kept: $work"
fi
exit "$failed"
