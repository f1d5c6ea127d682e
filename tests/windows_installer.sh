#!/usr/bin/env bash
# Checks the Windows installer and the portable zip under wine, in a
# throwaway prefix: a silent install puts both programs, the Start-menu
# entry and the registry keys in place; the installed window starts and the
# installed CLI collects right; a silent uninstall leaves no file and no key
# behind; with the window running, an upgrade and an uninstall, silent or
# given up in their box, change nothing and end with 3, also where the
# window starts after the uninstaller's first check; "Befehlszeile"
# puts the folder on PATH and the uninstall takes it off; no folder or key
# that an install made is left; the zip holds both programs and they run.
# Needs a display for the window (xvfb-run gives one).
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
for type in txt csv xlsx ods; do
  has "HKLM\Software\Classes\.$type\OpenWithProgids" /v domainsammler.Adressdatei ||
    fail ".$type files do not offer the program under Öffnen mit"
done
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
for type in txt csv xlsx ods; do
  ! has "HKLM\Software\Classes\.$type\OpenWithProgids" /v domainsammler.Adressdatei ||
    fail "the Öffnen mit entry for .$type was left"
done

# The files of a folder with sizes and times, and the version under Apps.
snapshot() {
  (cd "$1" && find . -type f -printf '%p %s %T@\n' | sort)
  value "HKLM\\$uninstall_key" DisplayVersion
}

# Runs a Windows program without waiting for the others; its exit code.
exit_code() {
  local code=0
  wine "$@" </dev/null || code=$?
  echo "$code"
}

# Runs a Windows program, waits for its box and gives it up with Escape;
# the program's exit code.
given_up() {
  wine "$@" </dev/null &
  local program=$!
  local box
  box=$(xdotool search --sync --name '^(Installation|Deinstallation) von domainsammler$' | head -1)
  escape_until_ended "$box" "$program"
  local code=0
  wait "$program" || code=$?
  echo "$code"
}

# Presses Escape in the box BOX until the program PROGRAM has ended: a key
# that comes before the box takes keys is lost.
escape_until_ended() {
  while kill -0 "$2" 2>/dev/null; do
    xdotool windowfocus --sync "$1" key Escape 2>/dev/null || true
    sleep 0.2
  done
}

echo "install into new folders, on PATH"
tools='C:\Werkzeuge\Listen\domainsammler'
tools_folder=$drive_c/Werkzeuge/Listen/domainsammler
machine_environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
run "$setup" /S /Befehlszeile "/D=$tools"
[[ -f $tools_folder/domainsammler.exe ]] || fail "/D= was not followed"
[[ ";$(value "$machine_environment" Path);" == *";$tools;"* ]] ||
  fail "/Befehlszeile did not put the folder on PATH"
grep -q $'\r$' "$tools_folder/LIESMICH.txt" ||
  fail "LIESMICH.txt lacks the CR LF that Notepad needs"

echo "upgrade and uninstall with the window running"
wine "$tools_folder/domainsammler.exe" </dev/null &
window=$!
xdotool search --sync --name '^Form1$' >/dev/null ||
  fail "the installed window did not open"
before=$(snapshot "$tools_folder")
[[ $(exit_code "$setup" /S "/D=$tools") == 3 ]] ||
  fail "a silent upgrade with the window open did not end with 3"
[[ $(exit_code "$tools_folder/uninstall.exe" /S "_?=$tools") == 3 ]] ||
  fail "a silent uninstall with the window open did not end with 3"
[[ $(given_up "$setup" "/D=$tools") == 3 ]] ||
  fail "an upgrade given up in its box did not end with 3"
[[ $(given_up "$tools_folder/uninstall.exe" "_?=$tools") == 3 ]] ||
  fail "an uninstall given up in its box did not end with 3"
[[ $(snapshot "$tools_folder") == "$before" ]] ||
  fail "the program's files changed while it ran"
wine taskkill /f /im domainsammler.exe >/dev/null 2>&1
wait "$window" || true

echo "a window started after the uninstaller's first check"
wine "$tools_folder/uninstall.exe" "_?=$tools" </dev/null &
uninstaller=$!
# The uninstaller's window; its boxes are named without the blank.
page=$(xdotool search --sync --name '^Deinstallation von domainsammler $' | head -1)
wine "$tools_folder/domainsammler.exe" </dev/null &
window=$!
xdotool search --sync --name '^Form1$' >/dev/null ||
  fail "the installed window did not open"
# A click on "Deinstallieren", at the bottom right of the confirm page.
eval "$(xdotool getwindowgeometry --shell "$page")"
xdotool windowraise "$page" mousemove --window "$page" $((WIDTH - 159)) \
  $((HEIGHT - 22)) click 1
box=""
until [[ -n $box ]]; do
  box=$(xdotool search --name '^Deinstallation von domainsammler$' | head -1) ||
    true
  kill -0 "$uninstaller" 2>/dev/null && [[ -f $tools_folder/LIESMICH.txt ]] ||
    fail "the uninstaller went on with the window running"
  ((SECONDS < 600)) || fail "the uninstaller asked nothing"
  sleep 0.1
done
escape_until_ended "$box" "$uninstaller"
code=0
wait "$uninstaller" || code=$?
[[ $code == 3 ]] || fail "an uninstall refused late ended with $code"
[[ $(snapshot "$tools_folder") == "$before" ]] ||
  fail "an uninstall refused late changed the program's files"
wine taskkill /f /im domainsammler.exe >/dev/null 2>&1
wait "$window" || true

echo "uninstall leaves nothing it made"
run "$tools_folder/uninstall.exe" /S
[[ ! -e $drive_c/Werkzeuge ]] || fail "the folders the install made were left"
[[ ";$(value "$machine_environment" Path);" != *";$tools;"* ]] ||
  fail "the folder was left on PATH"
per_user_keys=('HKCU\Software\Classes\Applications'
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall')
programs=$(find "$drive_c/users" -maxdepth 4 -path '*AppData/Local' | head -1)/Programs
had() { for key in "${per_user_keys[@]}"; do has "$key" && echo "$key"; done
  [[ -e $programs ]] && echo "$programs"; true; }
there_before=$(had)
run "$setup" /S /CurrentUser
[[ -f $programs/domainsammler/domainsammler.exe ]] ||
  fail "the per-user install went elsewhere"
run "$programs/domainsammler/uninstall.exe" /S
[[ $(had) == "$there_before" ]] ||
  fail "a per-user uninstall left: $(had)"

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
