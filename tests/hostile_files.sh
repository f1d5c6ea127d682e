#!/usr/bin/env bash
# Feeds the command-line program files that break naive readers: one huge
# line, binary bytes, UTF-16, bombs, and more than 2 GiB of real address
# lines.
# Each has one clear outcome; nothing may be lost and nothing may crash.
#
#   hostile_files.sh CLI GENERATOR
set -euo pipefail
cli=$1
generator=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/domainsammler-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

echo "one 100 MB line"
{
  printf 'x@'
  head -c 100000000 /dev/zero | tr '\0' 'B'
  printf '\r\ny@after.org\r\n'
} >"$work/long-line.txt"
"$cli" -x '' -o "$work/long-line.out" "$work/long-line.txt"
expected="after.org"$'\r\n'"$(printf 'b%.0s' {1..255})"$'\r\n'
[[ $(cat "$work/long-line.out") == "${expected%$'\n'}" ]] ||
  fail "the long line's domain is not its first 255 bytes, folded"

echo "binary bytes"
{
  printf 'a@vorne.org\n'
  head -c 5000000 /dev/urandom | tr -d '\000'
  printf '\000\nb@hinten.org\n'
} >"$work/binary.bin"
"$cli" -x '' -o "$work/binary.out" "$work/binary.bin"
grep -q $'^vorne.org\r$' "$work/binary.out" || fail "a domain before the binary bytes was lost"
! grep -q 'hinten.org' "$work/binary.out" || fail "text behind the first NUL was read"
tr -d '\r' <"$work/binary.out" | LC_ALL=C sort -c -u || fail "binary output not sorted and unique"

echo "UTF-16"
{
  printf '\xff\xfe'
  printf 'anna@example.org\r\nbert@example.net\r\n' | iconv -f ASCII -t UTF-16LE
} >"$work/utf16.txt"
"$cli" -x '' -o "$work/utf16.out" "$work/utf16.txt"
[[ ! -s $work/utf16.out ]] || fail "a UTF-16 file gave domains, not its one entry before the first NUL"

# Address mode reads every "@" of a line: a line of nothing else, a
# million addresses in one line and a 100 MB run take linear time and keep
# the stream's memory bound.
echo "address mode"
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
{
  head -c 20000000 /dev/zero | tr '\0' '@'
  printf '\n'
  for ((i = 0; i < 1000; i++)); do printf 'a@gleich.de, '; done
  printf '\n'
  printf 'x@'
  head -c 100000000 /dev/zero | tr '\0' 'B'
  printf '.de\r\n'
} >"$work/ats.txt"
awk 'BEGIN { for (i = 1; i <= 1000000; i++) printf "u%d@d%d.de ", i, i }' \
  >>"$work/ats.txt"
printf '\r\nvorne@vorne.org\n\000\nb@hinten.org\n' >>"$work/ats.txt"
peak=$(peak_kib timeout 120 "$cli" -a -x '' -o "$work/ats.out" "$work/ats.txt") ||
  fail "address mode did not get through the hostile lines"
[[ $(wc -l <"$work/ats.out") -eq 1000003 ]] ||
  fail "address mode gave $(wc -l <"$work/ats.out") domains, not a million and three"
grep -q $'^gleich.de\r$' "$work/ats.out" && grep -q $'^vorne.org\r$' "$work/ats.out" ||
  fail "address mode lost a domain among the hostile lines"
# There a NUL byte ends a line, not the text.
grep -q $'^hinten.org\r$' "$work/ats.out" || fail "address mode stopped at a NUL byte"
((peak < 100 * 1024)) || fail "address mode took $((peak / 1024)) MiB for a line of a million addresses"
# After one wide line, each later line costs its own addresses only: a
# line of 20 distinct domains must not pay for the million before it.
awk 'BEGIN {
  for (i = 1; i <= 1000000; i++) printf "u%d@d%d.de ", i, i
  printf "\n"
  for (l = 0; l < 400000; l++) {
    for (i = 0; i < 20; i++) printf "a@l%d.de ", i
    printf "\n"
  }
}' >"$work/wide.txt"
# Some 3 s; clearing the wide line's set after every line took 50 s.
timeout 30 "$cli" -a -x '' -o "$work/wide.out" "$work/wide.txt" ||
  fail "address mode slowed down after a wide line"
[[ $(wc -l <"$work/wide.out") -eq 1000020 ]] ||
  fail "the wide line and its followers gave $(wc -l <"$work/wide.out") domains"
"$cli" -a -x '' -o "$work/utf16-a.out" "$work/utf16.txt"
[[ $(cat "$work/utf16-a.out") == $'example.net\r\nexample.org\r' ]] ||
  fail "address mode did not read the UTF-16 file"

# A gzip bomb (1 GB of zeros behind an address) stops where it would
# inflate more than 250 times its size, and a contact card with a folded
# 100 MB note keeps 16 MiB of it: each with its message, the rest kept,
# within the stream's memory.
echo "a gzip bomb and a card with a 100 MB note"
# A hundred members of 10 MB each: a gzip file of members reads as one.
head -c 10000000 /dev/zero | gzip -9 >"$work/zeros.gz"
{
  printf 'a@vorne.org\n' | gzip
  for ((i = 0; i < 100; i++)); do cat "$work/zeros.gz"; done
} >"$work/bomb.txt.gz"
# Address mode, which reads on past NUL bytes.
peak=$(peak_kib timeout 120 "$cli" -a -x '' -o "$work/bomb.out" "$work/bomb.txt.gz") ||
  fail "the gzip bomb was not stopped"
[[ $(cat "$work/bomb.out") == $'vorne.org\r' ]] || fail "the gzip bomb lost its address"
"$cli" -a -x '' -o /dev/null "$work/bomb.txt.gz" 2>&1 | grep -q "mehr als 250-mal so groß" ||
  fail "the gzip bomb was stopped without a word"
((peak < 100 * 1024)) || fail "the gzip bomb took $((peak / 1024)) MiB"
{
  printf 'BEGIN:VCARD\r\nEMAIL:a@vorne.org\r\nNOTE:'
  head -c 100000000 /dev/zero | tr '\0' 'n' | fold -w 74 | sed '2,$s/^/ /'
  printf '\r\nEMAIL:b@hinten.org\r\nEND:VCARD\r\n'
} >"$work/card.vcf"
peak=$(peak_kib timeout 120 "$cli" -a -x '' -o "$work/card.out" "$work/card.vcf") ||
  fail "the card with a huge note was not read"
[[ $(cat "$work/card.out") == $'hinten.org\r\nvorne.org\r' ]] ||
  fail "the card with a huge note gave $(head -c 200 "$work/card.out")"
((peak < 100 * 1024)) || fail "the card with a huge note took $((peak / 1024)) MiB"

# A workbook whose one cell holds 100 MB, written by Python's zipfile: read
# through, its address found, its memory a few times the cell.
echo "a workbook of one 100 MB cell"
/usr/bin/python3 - "$work/cell.xlsx" <<'PY'
import base64, os, sys, zipfile
main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
half = base64.b64encode(os.urandom(37_500_000))
cell = half + b" kontakt@riesenzelle.de " + half
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rels)
    z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="A" sheetId="1" r:id="s"/></sheets></workbook>' % (main, rels))
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="s" Type="%s/worksheet" Target="sheet.xml"/></Relationships>' % rels)
    z.writestr("xl/sheet.xml", b'<worksheet xmlns="%s"><sheetData><row><c t="inlineStr"><is><t>' % main.encode() + cell + b"</t></is></c></row><row><c t=\"inlineStr\"><is><t>b@zweite-zeile.de</t></is></c></row></sheetData></worksheet>")
PY
peak=$(peak_kib timeout 120 "$cli" -a -x '' -o "$work/cell.out" "$work/cell.xlsx") ||
  fail "the workbook of one huge cell was not read"
[[ $(cat "$work/cell.out") == $'riesenzelle.de\r\nzweite-zeile.de\r' ]] ||
  fail "the huge cell's workbook gave $(head -c 200 "$work/cell.out")"
((peak < 400 * 1024)) || fail "the huge cell took $((peak / 1024)) MiB"

echo "more than 2 GiB of address lines"
needed_kib=$((3 * 1024 * 1024))
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((free_kib < needed_kib)); then
  echo "SKIPPED: only $((free_kib / 1024)) MiB free in $work, 3 GiB needed for the 2 GiB file"
  exit 77
fi
"$generator" "$work/big.txt" 80000000
printf 'zuletzt@Letzte-Zeile.example\r\n' >>"$work/big.txt"
size=$(stat -c %s "$work/big.txt")
((size > 2 * 1024 * 1024 * 1024)) || fail "the big file has only $size bytes"
"$cli" -x '' -o "$work/big.out" "$work/big.txt"
grep -q $'^letzte-zeile.example\r$' "$work/big.out" || fail "the last line of a $size-byte file was lost"
# Compared whole with what the shell pipeline makes of it, so that a domain
# lost anywhere in the file shows.
"$(dirname "$0")/../bench/pipeline.sh" "$work/big.txt" "$work/big.expected" ''
cmp "$work/big.expected" "$work/big.out" ||
  fail "the domains of a $size-byte file differ from the shell pipeline's"
echo "all hostile files passed ($size bytes in the big one)"
