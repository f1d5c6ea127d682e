#!/usr/bin/env bash
# The Windows program under wine gives the Linux program's output byte for
# byte: on both generated shapes, on random bytes and lines, with
# exceptions, grouped, in address mode on an export and on addresses of many
# scripts, on workbooks, and on standard input from a pipe.
#
#   windows_differential.sh LINUX_CLI WINDOWS_CLI GENERATOR [LINES]
set -euo pipefail
linux=$1
windows=$2
generator=$3
lines=${4:-10000000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/domainsammler-differential.XXXXXX")
trap 'rm -rf "$work"' EXIT

wine_cli() { "$here/../cmake/run-under-wine" "$windows" "$@"; }

# Runs both on the same arguments, with the file $input (empty: none) through
# a pipe on standard input; their outputs and exit codes must match.
input=/dev/null
same() {
  local name=$1
  shift
  local linux_code=0 windows_code=0
  cat "$input" | "$linux" "$@" >"$work/linux.out" 2>/dev/null || linux_code=$?
  cat "$input" | wine_cli "$@" >"$work/windows.out" 2>/dev/null ||
    windows_code=$?
  if [[ $linux_code != "$windows_code" ]] ||
    ! cmp -s "$work/linux.out" "$work/windows.out"; then
    echo "FAILED: $name: Linux exit $linux_code, Windows exit $windows_code" >&2
    cmp "$work/linux.out" "$work/windows.out" >&2 || true
    exit 1
  fi
  echo "same: $name ($(wc -c <"$work/linux.out") bytes)"
}

for shape in benchmark german; do
  "$generator" "$work/$shape.txt" "$lines" 7 "$shape" >/dev/null
  same "$shape, $lines lines" "$work/$shape.txt"
  same "$shape, no exceptions" -x '' "$work/$shape.txt"
  same "$shape, grouped" -g "$work/$shape.txt"
done

for seed in $(seq 1 20); do
  # Short random lines over a small alphabet, so that domains repeat, with
  # every kind of line end, upper case, blanks and now and then a NUL.
  python3 - "$seed" >"$work/random-$seed.txt" <<'PY'
import random, sys
r = random.Random(int(sys.argv[1]))
alphabet = b"aAbB.@@ \t-\xc3\xbc\xe4\x1a"
ends = [b"\n", b"\r\n", b"\r", b"\n\r"]
out = bytearray()
for _ in range(r.randrange(1, 3000)):
    out += bytes(r.choice(alphabet) for _ in range(r.randrange(0, 12)))
    out += r.choice(ends)
    if r.random() < 0.001:
        out += b"\0"
sys.stdout.buffer.write(bytes(out))
PY
  same "random file $seed" -x 'a.b b@' "$work/random-$seed.txt"
done

# Address mode: the one form of a domain comes from tables made on each
# system, so both must agree on every spelling.
"$generator" "$work/csv.txt" $((lines / 10)) 7 csv >/dev/null
same "csv, $((lines / 10)) lines, address mode" -a -c "$work/csv.txt"
same "csv, $((lines / 10)) lines, grouped" -a -g -c "$work/csv.txt"
for seed in $(seq 1 10); do
  python3 - "$seed" >"$work/scripts-$seed.txt" <<'PY'
import random, sys
r = random.Random(int(sys.argv[1]))
pieces = ["a", "B", "m\u00fc", "mu\u0308", "STRA\u1e9e", "\u00df", "\u03a3",
          "\u03c2", "\uff46", "xn--mller-kva", "XN--", "\u5b57", "\u0915\u094d",
          "\u200d", "\u200c", "\U0001f600", "\ufeff", "-", ".", "\u3002", "\u0130",
          "\u0131", "\u0644\u0627", "\u0301"]
tlds = ["de", "com", "pl", "\u0440\u0444", "xn--p1ai", "jp", "\u4e2d\u56fd",
        "co.uk", "kawasaki.jp", "github.io"]
out = []
for _ in range(r.randrange(1, 2000)):
    line = []
    for _ in range(r.randrange(1, 5)):
        local = "".join(r.choice(["x", "Y", "\u00e4", "."]) for _ in range(r.randrange(1, 4)))
        domain = "".join(r.choice(pieces) for _ in range(r.randrange(1, 6)))
        line.append(local + "@" + domain + "." + r.choice(tlds) + r.choice(["", " ", ";", "\U0001f600", "."]))
    out.append(" ".join(line))
data = "\r\n".join(out).encode("utf-8", "surrogatepass")
sys.stdout.buffer.write(data)
PY
  same "addresses of many scripts $seed" -a -c -x 'XN--MLLER-KVA.DE' "$work/scripts-$seed.txt"
  same "the same in ASCII form $seed" -a --punycode -x '' "$work/scripts-$seed.txt"
  same "the same grouped $seed" -a -g -c -x '' "$work/scripts-$seed.txt"
done

# Standard input from a pipe, between two files.
input=$work/german.txt
same "a pipe" -x '' "$work/random-1.txt" - "$work/random-2.txt"

# Workbooks, good and bad, written by openpyxl and Python's zipfile: the
# same rows, domains and messages' exit codes on both systems; one through
# a pipe.
/usr/bin/python3 "$here/workbooks/make_workbooks.py" "$work/workbooks" >/dev/null
input=/dev/null
for book in "$work"/workbooks/*.xls* "$work"/workbooks/*.ods "$work"/workbooks/*.zip; do
  same "workbook $(basename "$book")" -x '' "$book"
  same "workbook $(basename "$book") in address mode" -a -c "$book"
done
input=$work/workbooks/gemeinsame_texte.xlsx
same "a workbook through a pipe" -a -c -
