#!/usr/bin/env bash
# Checks the Windows installer and the portable zip under wine, in a
# throwaway prefix: a silent install puts both programs, the Start-menu
# entry and the registry keys in place; the installed window starts and the
# installed CLI collects right; a silent uninstall leaves no file and no key
# behind; the zip holds both programs and they run. Needs a display for the
# window (xvfb-run gives one).
#
#   windows_installer.sh SETUP_EXE PORTABLE_ZIP VERSION
set -euo pipefail
setup=$(realpath "$1")
zip=$(realpath "$2")
version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/domainsammler-installer.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No menu entries or file types of the host's desktop from the install.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver -w

# Runs a Windows program and waits until every program it started has
# ended (the uninstaller runs on from a copy of itself).
run() {
  wine "$@" </dev/null
  wineserver -w
}

# Whether KEY (with its value NAME) is in the registry.
has() { wine reg query "$@" >/dev/null 2>&1; }

# The registry value NAME of KEY, as `reg` prints it; empty when missing.
value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

drive_c=$WINEPREFIX/drive_c
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\domainsammler'

echo "silent install"
run "$setup" /S
# Wine's user is an administrator: the install is for all users.
folder="$drive_c/Program Files/domainsammler"
for file in domainsammler.exe domainsammler-cli.exe LIESMICH.txt uninstall.exe; do
  [[ -f $folder/$file ]] || fail "$file was not installed"
done
link=$(find "$drive_c" -path '*Start Menu/Programs/domainsammler.lnk' | head -1)
[[ -n $link ]] || fail "no Start-menu entry"
[[ $(value "HKLM\\$uninstall_key" DisplayVersion) == "$version" ]] ||
  fail "the Apps entry lacks the version"
[[ $(value "HKLM\\$uninstall_key" Publisher) == "domainsammler maintainers" ]] ||
  fail "the Apps entry lacks the publisher"
[[ -n $(value "HKLM\\$uninstall_key" EstimatedSize) ]] ||
  fail "the Apps entry lacks the size"
has 'HKLM\Software\Classes\.txt\OpenWithProgids' /v domainsammler.Adressdatei ||
  fail ".txt files do not offer the program under Öffnen mit"
has 'HKLM\Software\Classes\.csv\OpenWithProgids' /v domainsammler.Adressdatei ||
  fail ".csv files do not offer the program under Öffnen mit"
[[ -z $(value 'HKLM\Software\Classes\.txt' '(Default)') ]] ||
  fail "the installer took over the default program for .txt"

echo "the installed programs"
printf 'Anna <anna@Firma.DE>\r\nb@gmx.de\r\n' >"$work/adressen.txt"
got=$(wine "$folder/domainsammler-cli.exe" "$work/adressen.txt" | od -c)
[[ $got == "$(printf 'firma.de>\r\n' | od -c)" ]] ||
  fail "the installed domainsammler-cli printed: $got"
wine "$folder/domainsammler.exe" &
xdotool search --sync --name '^Form1$' >/dev/null ||
  fail "the installed window did not open"
wineserver -k
wait || true

echo "silent uninstall"
run "$folder/uninstall.exe" /S
[[ ! -e $folder ]] || fail "files were left: $(ls "$folder")"
[[ -z $(find "$drive_c" -name 'domainsammler*.lnk') ]] ||
  fail "the Start-menu entry was left"
for key in "HKLM\\$uninstall_key" 'HKLM\Software\Classes\domainsammler.Adressdatei' \
  'HKLM\Software\Classes\Applications\domainsammler.exe'; do
  ! has "$key" || fail "the key $key was left"
done
for type in txt csv; do
  ! has "HKLM\Software\Classes\.$type\OpenWithProgids" /v domainsammler.Adressdatei ||
    fail "the Öffnen mit entry for .$type was left"
done

echo "the portable zip"
mkdir "$work/portable"
(cd "$work/portable" && unzip -q "$zip")
for file in domainsammler.exe domainsammler-cli.exe LIESMICH.txt; do
  [[ -f $work/portable/domainsammler/$file ]] || fail "the zip lacks $file"
done
got=$(wine "$work/portable/domainsammler/domainsammler-cli.exe" "$work/adressen.txt" | od -c)
[[ $got == "$(printf 'firma.de>\r\n' | od -c)" ]] ||
  fail "domainsammler-cli from the zip printed: $got"
echo "installer and zip: all checks passed"
