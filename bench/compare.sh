#!/usr/bin/env bash
# Times domainsammler's core against the shell pipeline on the same generated
# address file, in one run, checks that both outputs are byte-identical, and
# prints the medians and the ratio.
#
#   bench/compare.sh [BUILD_DIR] [LINES]     (RUNS=3, EXCEPTIONS=... to change)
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
