#!/usr/bin/env bash
# Times the window's two commands, driven offscreen, against the core alone
# on the same generated file, in one run, and prints the ratios.
#
#   bench/window_compare.sh [BUILD_DIR] [LINES]     (RUNS=3 to change)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
lines=${2:-10000000}
runs=${RUNS:-3}
data=$root/bench-data
mkdir -p "$data"
input=$data/addresses-$lines.txt
[[ -f $input ]] || "$build/bench/generate_addresses" "$input" "$lines"

median() { sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { print }'; }

core_load=() core_rest=() core_peak=() ui_load=() ui_rest=() ui_peak=()
for ((i = 0; i < runs; i++)); do
  read -r load rest peak < <(/usr/bin/time -f '%M' "$build/bench/collect_file" \
    "$input" "$data/core.out" 2>&1 | awk '
      /^lines/ { load = $6; rest = $9 + $12 }
      /^[0-9]+$/ { peak = $1 }
      END { print load, rest, peak }')
  core_load+=("$load") core_rest+=("$rest") core_peak+=("$peak")
  read -r load rest peak < <(/usr/bin/time -f '%M' "$build/bench/window_bench" \
    "$input" "$data/window.out" 2>&1 | awk '
      /^laden/ { load = $2; rest = $12 }
      /^[0-9]+$/ { peak = $1 }
      END { print load, rest, peak }')
  ui_load+=("$load") ui_rest+=("$rest") ui_peak+=("$peak")
done
cmp "$data/core.out" "$data/window.out"

report() {
  local what=$1 core ui
  core=$(printf '%s\n' "${@:2:runs}" | median)
  ui=$(printf '%s\n' "${@:2+runs:runs}" | median)
  awk -v w="$what" -v c="$core" -v u="$ui" \
    'BEGIN { printf "%-26s core %9.3f   window %9.3f   ratio %.2f\n", w, c, u, u / c }'
}
report "laden / load (s)" "${core_load[@]}" "${ui_load[@]}"
report "Button2+save / rest (s)" "${core_rest[@]}" "${ui_rest[@]}"
report "peak memory (KiB)" "${core_peak[@]}" "${ui_peak[@]}"
