#!/usr/bin/env bash
# Times domainsammler's core (load, collect, save, as the window does) and
# domainsammler-cli against the shell pipeline on generated address files of
# two shapes ("benchmark", and "german" with a fifth of its lines at gmx.de
# or web.de) and two sizes, checks that all outputs are byte-identical, and
# prints the medians, the ratios, the throughput, the peak memory and the
# time `cat` takes to read the file, the input's floor. The three commands
# run in alternating rounds, so that each sees the machine as the others do.
# Last, the first file is streamed STREAM_COPIES (40) times through a pipe
# into domainsammler-cli.
#
#   bench/compare.sh [BUILD_DIR] [LINES]
#   (RUNS=3, EXCEPTIONS=..., SHAPES="benchmark german", SIZES="LINES 1000000",
#    STREAM_COPIES=0 to leave the stream out)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
lines=${2:-10000000}
runs=${RUNS:-3}
exceptions=${EXCEPTIONS:-"example.com gmx.de web.de"}
shapes=${SHAPES:-"benchmark german"}
sizes=${SIZES:-"$lines 1000000"}

source "$root/bench/input_files.sh"

# Prints "seconds peak_kib" for one run of the command.
measure_once() {
  local start=$EPOCHREALTIME peak=0
  if [[ -x /usr/bin/time ]]; then
    peak=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
  else
    "$@" >/dev/null 2>&1
  fi
  awk -v s="$start" -v e="$EPOCHREALTIME" -v p="$peak" \
    'BEGIN { printf "%.3f %d\n", e - s, p }'
}

# The median line of the "seconds peak" lines on standard input.
median() { sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { print }'; }

compare() {
  local input=$1 bytes
  bytes=$(wc -c <"$input")
  echo "== $(basename "$input"): $bytes bytes"
  declare -A samples=()
  local names=(pipeline core cli) name round
  for ((round = 0; round < runs; round++)); do
    samples[cat]+="$(measure_once cat "$input")"$'\n'
    samples[pipeline]+="$(measure_once "$root/bench/pipeline.sh" "$input" \
      "$data/pipeline.out" "$exceptions")"$'\n'
    samples[core]+="$(measure_once "$build/bench/collect_file" "$input" \
      "$data/core.out" "$exceptions")"$'\n'
    samples[cli]+="$(measure_once "$build/cli/domainsammler-cli" \
      -x "$exceptions" -o "$data/cli.out" "$input")"$'\n'
  done
  cmp "$data/pipeline.out" "$data/core.out"
  cmp "$data/pipeline.out" "$data/cli.out"
  echo "outputs are byte-identical ($(wc -l <"$data/core.out") domains)"
  local seconds peak pipeline_seconds
  read -r pipeline_seconds _ < <(printf '%s' "${samples[pipeline]}" | median)
  for name in cat "${names[@]}"; do
    read -r seconds peak < <(printf '%s' "${samples[$name]}" | median)
    awk -v n="$name" -v s="$seconds" -v p="$peak" -v b="$bytes" \
      -v r="$pipeline_seconds" 'BEGIN {
        printf "%-9s median %7.3f s  %5.2f GB/s  peak %5d MiB (%.2fx the file)",
          n, s, b / s / 1e9, p / 1024, p * 1024 / b
        if (n == "core" || n == "cli") printf "  %5.2fx the pipeline", r / s
        printf "\n" }'
  done
}

first=
for shape in $shapes; do
  for size in $sizes; do
    input=$(input_file "$shape" "$size")
    first=${first:-$input}
    compare "$input"
  done
done

copies=${STREAM_COPIES:-40}
if [[ $copies -gt 0 ]]; then
  stream() {
    for ((i = 0; i < copies; i++)); do cat "$first"; done |
      "$build/cli/domainsammler-cli" -x "$exceptions" -o "$data/stream.out" -
  }
  export -f stream
  export copies first build exceptions data
  "$build/cli/domainsammler-cli" -x "$exceptions" -o "$data/cli.out" "$first"
  read -r stream_seconds stream_peak < <(measure_once bash -c stream)
  cmp "$data/cli.out" "$data/stream.out"
  awk -v s="$stream_seconds" -v p="$stream_peak" -v b="$(wc -c <"$first")" \
    -v n="$copies" 'BEGIN { printf "stream of %d copies (%.1f GB): %.2f s, peak %d MiB, %.2f GB/s\n", n, n * b / 1e9, s, p / 1024, n * b / 1e9 / s }'
fi
