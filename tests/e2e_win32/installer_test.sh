#!/usr/bin/env bash
# The installer in a fresh Wine prefix, as a person's setup would run it:
#   installer_test.sh <miaohui-…-setup.exe> [KEEP_DIR]
# A silent install (/S) puts the program under Program Files\妙绘工坊 with a Start-menu and a
# desktop shortcut and registers its uninstaller; the program starts from the Start-menu
# shortcut and ends on Esc with status 0; a silent uninstall removes the files, the shortcuts
# and the uninstaller's registry entry. With KEEP_DIR, the installed program and uninstaller are
# copied there before the uninstall (for the signature checks).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
setup=$(readlink -f "$1")
keep=${2:-}
work=$(mktemp -d)
xvfb_pid=""

fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=../../scripts/lib/xdisplay.sh
. "$here/../../scripts/lib/xdisplay.sh"
# shellcheck source=../../scripts/lib/wine_display.sh
. "$here/../../scripts/lib/wine_display.sh"
cleanup() {
  stop_wine
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work"
make_prefix "$work"

c="$WINEPREFIX/drive_c"
folder="$c/Program Files/妙绘工坊"
menu_link="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/妙绘工坊.lnk"
desktop_link="$c/users/Public/Desktop/妙绘工坊.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\miaohui'
# The installed program running in this prefix (another test's prefix may run one too).
program_running() {
  local pid
  for pid in $(pgrep -f 'Program Files.妙绘工坊.miaohui\.exe'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

wine "$setup" /S || fail "the installer failed"
wineserver -w
for f in "$folder/miaohui.exe" "$folder/uninstall.exe" "$folder/LICENSE.txt" "$menu_link" "$desktop_link"; do
  [ -f "$f" ] || fail "not installed: ${f#"$c/"}"
done
wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'uninstall\.exe' || fail "no uninstaller registered"
wine reg query "$key" /v QuietUninstallString 2>/dev/null | grep -q 'uninstall\.exe" /S' || fail "no quiet uninstall registered"

wine start /unix "$menu_link"
poll 60 has_window "墨汀qq3816059471" || fail "the Start-menu shortcut started no program"
program_running || fail "the window is not the installed program's"
press "$(window_titled "墨汀qq3816059471")" Escape
program_gone() { ! program_running; }
poll 30 program_gone || fail "the program did not end on Esc"
xdotool keyup Escape 2>/dev/null || true

[ -n "$keep" ] && cp "$folder/miaohui.exe" "$folder/uninstall.exe" "$keep/"
wine "$folder/uninstall.exe" /S || fail "the uninstaller failed"
wineserver -w
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ ! -e "$menu_link" ] || fail "the Start-menu shortcut stayed"
[ ! -e "$desktop_link" ] || fail "the desktop shortcut stayed"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller's registry entry stayed"; fi
echo "PASS: installer"
