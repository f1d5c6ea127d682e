#!/usr/bin/env bash
# Checks the Debian package as Debian's own tools do, and runs both programs
# from it: the desktop entry, the AppStream metadata, lintian (no errors),
# and domainsammler-cli and domainsammler --version unpacked into a
# temporary root.
#
#   tests/package_checks.sh DEB
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
deb=$1
app_id=de.domainsammler.domainsammler

desktop-file-validate "$root_dir/packaging/$app_id.desktop"
appstreamcli validate --no-net "$root_dir/packaging/$app_id.metainfo.xml"
lintian --fail-on error "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
printf 'Anna <anna@Firma.DE>\nb@gmx.de\r\nc@firma.de\n' >"$unpacked/adressen.txt"
got=$("$unpacked/usr/bin/domainsammler-cli" "$unpacked/adressen.txt" | od -c)
expected=$(printf 'firma.de\r\nfirma.de>\r\n' | od -c)
[[ $got == "$expected" ]] || {
  echo "FAILED: domainsammler-cli from the package printed:" >&2
  echo "$got" >&2
  exit 1
}
version=$("$unpacked/usr/bin/domainsammler" --version)
[[ $version == "domainsammler "* ]] || {
  echo "FAILED: domainsammler --version printed: $version" >&2
  exit 1
}
echo "package checks passed: $version"
