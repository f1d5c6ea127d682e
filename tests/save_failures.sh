#!/usr/bin/env bash
# Saves that fail must keep the old domain file byte for byte and leave no
# file behind. Each case saves a list too big for where it goes over an
# older, smaller list, and checks the message, the old bytes and the folder.
# Needs root to mount small filesystems; otherwise it is skipped (77).
#
#   save_failures.sh CLI
set -euo pipefail
cli=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/domainsammler-save.XXXXXX")
cleanup() {
  awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/mounts |
    while read -r point; do umount "$point"; done
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"  # some cases run as nobody

# Small and big address lists: 2,000 and 10,000 distinct domains.
for i in $(seq -w 0 1999); do echo "u@d$i.de"; done >"$work/small.txt"
for i in $(seq -w 0 9999); do echo "u@e$i.de"; done >"$work/big.txt"

# A fresh 64 KiB filesystem; extra mount options in $1.
small_filesystem() {
  local point
  point=$(mktemp -d "$work/fs.XXXXXX")
  if ! mount -t tmpfs -o "size=64k${1:+,$1}" tmpfs "$point" 2>/dev/null; then
    echo "cannot mount a small filesystem here (needs root); skipped" >&2
    exit 77
  fi
  echo "$point"
}

failures=0
# The bytes of a regular file, or "none".
fingerprint() {
  if [[ -f $1 ]]; then sha256sum <"$1"; else echo none; fi
}

# check NAME EXPECTED_MESSAGE TARGET [RUNNER...]: saves big.txt to TARGET,
# which holds the old list, through RUNNER (e.g. runuser -u nobody --).
check() {
  local name=$1 expected=$2 target=$3 before after listing_before listing_after
  shift 3
  before=$(fingerprint "$target")
  listing_before=$(ls -A "$(dirname "$target")")
  local message
  message=$("$@" "$cli" -x '' -o "$target" "$work/big.txt" 2>&1 >/dev/null) && {
    echo "FAILED: $name: the save succeeded" >&2
    failures=$((failures + 1))
    return
  }
  after=$(fingerprint "$target")
  listing_after=$(ls -A "$(dirname "$target")")
  local verdict=ok
  [[ $message == "domainsammler-cli: $expected" ]] || verdict="message: $message"
  [[ $before == "$after" ]] || verdict="the old file changed"
  [[ $listing_before == "$listing_after" ]] || verdict="left over: $listing_after"
  printf '%-40s %s\n' "$name" "$verdict"
  [[ $verdict == ok ]] || failures=$((failures + 1))
}

# The old list, saved where the case will fail.
old_list() { "$cli" -x '' -o "$1" "$work/small.txt"; }

fs=$(small_filesystem)
long_name=$fs/$(printf 'd%.0s' {1..250})
old_list "$long_name"
check "250-byte name, full filesystem" \
  "Datei $long_name kann nicht erstellt werden." "$long_name"

fs=$(small_filesystem)
mkdir "$fs/ro"
old_list "$fs/ro/list.txt"
chmod 666 "$fs/ro/list.txt"
chmod 555 "$fs/ro"
check "read-only folder, writable file" \
  "Datei $fs/ro/list.txt kann nicht erstellt werden." "$fs/ro/list.txt" \
  runuser -u nobody --

fs=$(small_filesystem nr_inodes=2)
old_list "$fs/list.txt"
check "no free inodes" \
  "Datei $fs/list.txt kann nicht erstellt werden." "$fs/list.txt"

check "/dev/full" "Stream-Schreibfehler." /dev/full

mkdir "$work/limited"
old_list "$work/limited/list.txt"
check "file size limit (RLIMIT_FSIZE)" "Stream-Schreibfehler." \
  "$work/limited/list.txt" bash -c 'ulimit -f 64 && exec "$@"' limited

# keeps NAME TARGET EXPECTED_STAT [RUNNER...]: saves small.txt over TARGET,
# which holds big.txt's list, and checks the new bytes and that
# `stat -c '%U:%G %a %h'` still prints EXPECTED_STAT.
keeps() {
  local name=$1 target=$2 expected=$3 verdict=ok
  shift 3
  "$cli" -x '' -o "$work/expected.txt" "$work/small.txt"
  if ! "$@" "$cli" -x '' -o "$target" "$work/small.txt"; then
    verdict="the save failed"
  elif ! cmp -s "$target" "$work/expected.txt"; then
    verdict="wrong bytes"
  elif [[ $(stat -c '%U:%G %a %h' "$target") != "$expected" ]]; then
    verdict="now $(stat -c '%U:%G %a %h' "$target")"
  fi
  printf '%-40s %s\n' "$name" "$verdict"
  [[ $verdict == ok ]] || failures=$((failures + 1))
}

mkdir "$work/group"
chgrp users "$work/group"
chmod 2775 "$work/group"
"$cli" -x '' -o "$work/group/list.txt" "$work/big.txt"
chown daemon:users "$work/group/list.txt"
chmod 664 "$work/group/list.txt"
keeps "a colleague's file in a group folder" "$work/group/list.txt" \
  "daemon:users 664 1" setpriv --reuid=nobody --regid=nogroup --groups=users --

"$cli" -x '' -o "$work/linked.txt" "$work/big.txt"
chmod 644 "$work/linked.txt"
ln "$work/linked.txt" "$work/second-name.txt"
keeps "a file with a second hard link" "$work/linked.txt" "root:root 644 2"
cmp -s "$work/linked.txt" "$work/second-name.txt" ||
  { echo "FAILED: the second name kept the old list" >&2; failures=$((failures + 1)); }

if command -v setfacl >/dev/null; then
  "$cli" -x '' -o "$work/acl.txt" "$work/big.txt"
  chmod 644 "$work/acl.txt"
  setfacl -m u:nobody:rw "$work/acl.txt"
  keeps "a file with an ACL" "$work/acl.txt" "root:root 664 1"
  getfacl -cp "$work/acl.txt" | grep -q '^user:nobody:rw-' ||
    { echo "FAILED: the ACL is gone" >&2; failures=$((failures + 1)); }
else
  echo "setfacl is not installed: the ACL case is skipped"
fi

[[ $failures -eq 0 ]] || { echo "$failures case(s) failed" >&2; exit 1; }
