#!/usr/bin/env bash
# The installer in a fresh Wine prefix, as a person's setup would run it:
#   installer_test.sh <miaohui-…-setup.exe> [KEEP_DIR]
# A silent install (/S) puts the program under Program Files\妙绘工坊 with a Start-menu and a
# desktop shortcut and registers its uninstaller; the program starts from the Start-menu
# shortcut and ends on Esc with status 0. With the program running again, the uninstaller says
# so and stops when told to; a silent uninstall then removes the shortcuts and the registry
# entry at once, and the files, those in use at the next restart (wineboot -r). Last, installed
# by hand, the finish page starts the program. With KEEP_DIR,
# the installed program and uninstaller are copied there before the uninstall (for the
# signature checks).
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
# A process whose command line matches PATTERN running in this prefix (another test's prefix
# may run one too).
running_here() {
  local pid
  for pid in $(pgrep -f "$1"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
program_running() { running_here 'Program Files.妙绘工坊.miaohui\.exe'; }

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

# Uninstalling while the program runs: asked, the uninstaller says so and stops when told to,
# touching nothing; run silently, it goes on and what is in use goes at the next restart.
wine start /unix "$menu_link"
poll 60 has_window "墨汀qq3816059471" || fail "the program did not start again"
# The uninstaller runs from a copy of itself, started with _?= and the folder; the one started
# here ends at once.
uninstaller_gone() { ! running_here '_\?='; }
wine "$folder/uninstall.exe"
# The uninstaller's message box, captioned "妙绘工坊 卸载".
uninstaller_box() { xdotool search --onlyvisible --name '卸载$' 2>/dev/null | head -n 1 | grep .; }
poll 60 uninstaller_box || fail "the uninstaller said nothing about the running program"
press "$(uninstaller_box)" Escape
poll 30 uninstaller_gone || fail "the uninstaller did not stop"
[ -f "$folder/miaohui.exe" ] && [ -f "$folder/uninstall.exe" ] || fail "the stopped uninstaller removed files"
wine reg query "$key" >/dev/null 2>&1 || fail "the stopped uninstaller removed the registry entry"
program_running || fail "the program ended during the stopped uninstall"

wine "$folder/uninstall.exe" /S || fail "the uninstaller failed"
registry_entry_gone() { ! wine reg query "$key" >/dev/null 2>&1; }
poll 60 registry_entry_gone || fail "the uninstaller's registry entry stayed"
poll 60 uninstaller_gone || fail "the silent uninstall did not end"
program_running || fail "the program ended during the uninstall"
press "$(window_titled "墨汀qq3816059471")" Escape
poll 30 program_gone || fail "the program did not end on Esc"
xdotool keyup Escape 2>/dev/null || true
if [ -e "$folder" ]; then
  # Left for the restart: the files still there must be the ones the restart removes.
  pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null || true)
  echo "$pending" | grep -q 'miaohui\.exe' || fail "left behind without a removal at restart: $(find "$folder")"
  wineboot -r >/dev/null 2>&1
  wineserver -w
fi
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ ! -e "$menu_link" ] || fail "the Start-menu shortcut stayed"
[ ! -e "$desktop_link" ] || fail "the desktop shortcut stayed"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller's registry entry stayed"; fi

# Installed by hand, page by page with Enter (the licence, the folder, then the finish page with
# its run box ticked): the finish page starts the program, through explorer.exe. (Under whose
# account it runs, Wine, with no UAC, cannot show.)
wine "$setup" &
# Captioned "妙绘工坊 安装 ", a blank at the end.
installer_window() { xdotool search --onlyvisible --name '^妙绘工坊 安装' 2>/dev/null | head -n 1 | grep .; }
poll 60 installer_window || fail "the installer showed no window"
for _ in $(seq 60); do
  program_running && break
  w=$(installer_window) && press "$w" Return
  sleep 2
done
program_running || fail "the finish page did not start the program"
poll 60 has_window "墨汀qq3816059471" || fail "the program started by the finish page shows no window"
press "$(window_titled "墨汀qq3816059471")" Escape
poll 30 program_gone || fail "the program did not end on Esc"
xdotool keyup Escape 2>/dev/null || true
[ -f "$folder/miaohui.exe" ] || fail "the installer run by hand installed nothing"
echo "PASS: installer"
