#!/usr/bin/env bash
# Times address mode against the first-"@" rule and against the C-locale
# grep pipeline a user who knows the shell would run, on generated files of
# three shapes ("benchmark", "german", and "csv", an Outlook-shaped export)
# and two sizes: domainsammler-cli with and without -a, and the window's
# "Button2" (window_bench, offscreen) with and without "Adressen erkennen".
# All run in alternating rounds, so that each sees the machine as the others
# do; printed are the medians of wall and CPU time, the peaks, and the
# ratios against the pipeline and against the first-"@" rule.
#
#   bench/compare_addresses.sh [BUILD_DIR]
#   (RUNS=5, SHAPES="benchmark german csv", SIZES="10000000 1000000")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
shapes=${SHAPES:-"benchmark german csv"}
sizes=${SIZES:-"10000000 1000000"}
source "$root/bench/input_files.sh"

grep_pipeline() {
  LC_ALL=C grep -oE '[[:alnum:]._%+-]+@[[:alnum:].-]+' "$1" | cut -d@ -f2 |
    LC_ALL=C tr A-Z a-z | LC_ALL=C sort -u >"$data/grep.out"
}
export -f grep_pipeline
export data

# Prints "wall cpu peak_kib" for one run; for window_bench, wall is the
# collect's own time, as it reports it.
measure_once() {
  local out
  out=$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -1)
  awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' <<<"$out"
}
window_collect() {
  "$build/bench/window_bench" "$@" 2>&1 |
    awk '/^laden/ { for (i = 1; i <= NF; i++) if ($i == "(collect") print $(i + 1) }'
}

median() { sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { print }'; }

compare() {
  local input=$1
  echo "== $(basename "$input"): $(wc -c <"$input") bytes"
  declare -A samples=()
  local round
  for ((round = 0; round < runs; round++)); do
    samples[grep]+="$(measure_once bash -c 'grep_pipeline "$0"' "$input")"$'\n'
    samples[cli]+="$(measure_once "$build/cli/domainsammler-cli" \
      -o "$data/cli.out" "$input")"$'\n'
    samples[cli-a]+="$(measure_once "$build/cli/domainsammler-cli" -a \
      -o "$data/cli-a.out" "$input")"$'\n'
    samples[window]+="$(window_collect "$input" "$data/window.out") 0 0"$'\n'
    samples[window-a]+="$(window_collect "$input" "$data/window-a.out" \
      --addresses) 0 0"$'\n'
  done
  cmp "$data/cli.out" "$data/window.out"
  cmp "$data/cli-a.out" "$data/window-a.out"
  echo "the CLI and the window give the same bytes in each mode"
  local grep_s cli_s window_s name wall cpu peak
  read -r grep_s _ < <(printf '%s' "${samples[grep]}" | median)
  read -r cli_s _ < <(printf '%s' "${samples[cli]}" | median)
  read -r window_s _ < <(printf '%s' "${samples[window]}" | median)
  for name in grep cli cli-a window window-a; do
    read -r wall cpu peak < <(printf '%s' "${samples[$name]}" | median)
    awk -v n="$name" -v w="$wall" -v c="$cpu" -v p="$peak" -v g="$grep_s" \
      -v d="$cli_s" -v wd="$window_s" 'BEGIN {
        printf "%-9s median %7.3f s", n, w
        if (n !~ /^window/) printf "  cpu %7.3f s  peak %5d MiB", c, p / 1024
        if (n ~ /^cli/) printf "  %5.2fx the grep pipeline", g / w
        if (n == "cli-a") printf "  %4.2fx the first-\"@\" rule", w / d
        if (n == "window-a") printf "  %4.2fx the first-\"@\" rule", w / wd
        printf "\n" }'
  done
}

for shape in $shapes; do
  for size in $sizes; do compare "$(input_file "$shape" "$size")"; done
done
