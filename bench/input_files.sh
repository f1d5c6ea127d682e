# Sourced by the comparison scripts: where their generated files live.
# Needs $root and $build.
data=$root/bench-data
mkdir -p "$data"

# The generated file of shape $1 with $2 lines; made on first use.
input_file() {
  local file=$data/addresses-$1-$2.txt
  [[ $1 == benchmark ]] && file=$data/addresses-$2.txt
  [[ -f $file ]] || "$build/bench/generate_addresses" "$file" "$2" 20261215 "$1"
  echo "$file"
}
