#!/usr/bin/env bash
# Times domainsammler's core and domainsammler-cli against the shell
# pipeline on the same generated address file, in one run, checks that all
# outputs are byte-identical, and prints the medians, the ratios and the peak
# memory; then streams the file STREAM_COPIES (40) times through a pipe into
# domainsammler-cli and prints its time, peak memory and throughput.
#
#   bench/compare.sh [BUILD_DIR] [LINES]
#   (RUNS=3, EXCEPTIONS=..., STREAM_COPIES=0 to leave the stream out)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
lines=${2:-10000000}
runs=${RUNS:-3}
exceptions=${EXCEPTIONS:-"example.com gmx.de web.de"}

data=$root/bench-data
mkdir -p "$data"
input=$data/addresses-$lines.txt
[[ -f $input ]] || "$build/bench/generate_addresses" "$input" "$lines"
echo "input: $input ($(wc -c <"$input") bytes, $lines lines)"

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

# Runs the command RUNS times; prints "median_seconds peak_kib".
median_of() {
  local samples=()
  for ((i = 0; i < runs; i++)); do samples+=("$(measure_once "$@")"); done
  printf '%s\n' "${samples[@]}" | sort -n | awk -v n="$runs" \
    'NR == int((n + 1) / 2) { print }'
}

declare -A seconds peak
run() {
  local name=$1
  shift
  read -r "seconds[$name]" "peak[$name]" < <(median_of "$@")
  printf '%-10s median %7.3f s   peak (largest process) %6d MiB\n' "$name" \
    "${seconds[$name]}" $((peak[$name] / 1024))
}

run pipeline "$root/bench/pipeline.sh" "$input" "$data/pipeline.out" "$exceptions"
run core "$build/bench/collect_file" "$input" "$data/core.out" "$exceptions"
if [[ -x $build/cli/domainsammler-cli ]]; then
  run cli "$build/cli/domainsammler-cli" -x "$exceptions" -o "$data/cli.out" "$input"
  cmp "$data/pipeline.out" "$data/cli.out"
fi
cmp "$data/pipeline.out" "$data/core.out"
echo "outputs are byte-identical ($(wc -l <"$data/core.out") domains)"
for name in core cli; do
  [[ -n ${seconds[$name]:-} ]] || continue
  awk -v p="${seconds[pipeline]}" -v c="${seconds[$name]}" -v n="$name" \
    -v l="$lines" 'BEGIN { printf "%s is %.2fx faster than the pipeline (%.1f M lines/s)\n", n, p / c, l / c / 1e6 }'
done

copies=${STREAM_COPIES:-40}
if [[ $copies -gt 0 && -x $build/cli/domainsammler-cli ]]; then
  stream() {
    for ((i = 0; i < copies; i++)); do cat "$input"; done |
      "$build/cli/domainsammler-cli" -x "$exceptions" -o "$data/stream.out" -
  }
  export -f stream
  export copies input build exceptions data
  read -r stream_seconds stream_peak < <(measure_once bash -c stream)
  cmp "$data/pipeline.out" "$data/stream.out"
  awk -v s="$stream_seconds" -v p="$stream_peak" -v b="$(wc -c <"$input")" \
    -v n="$copies" 'BEGIN { printf "stream of %d copies (%.1f GB): %.2f s, peak %d MiB, %.2f GB/s\n", n, n * b / 1e9, s, p / 1024, n * b / 1e9 / s }'
fi
