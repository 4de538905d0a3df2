#!/usr/bin/env bash
# Drives the real program on a virtual X display with xdotool.
#   e2e_windows.sh <miaohui binary> escape|enter
# escape: Esc on the welcome window ends the program with status 0.
# enter:  the enter button opens the centred main window and the welcome window goes;
#         Esc there ends the program with status 0.
# With MIAOHUI_SCREENSHOT_DIR set, screenshots of the screen are left there.
set -euo pipefail

bin=$(readlink -f "$1")
case_name=$2
work=$(mktemp -d)
xvfb=""
app=""

cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$(readlink -f "$0")")/../../scripts/lib/xdisplay.sh"

start_xvfb 1280x1024x24

size_of() {
  xwininfo -id "$1" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}'
}

welcome_title="墨汀qq3816059471"
main_title="妙绘工坊 墨汀QQ3816059471"

cd /
"$bin" 2>"$work/app.log" &
app=$!
poll 30 has_window "$welcome_title" || fail "no welcome window"
welcome=$(window_titled "$welcome_title")
[ "$(readlink "/proc/$app/cwd")" = "$(dirname "$bin")" ] || fail "current directory is not the program's folder"
[ "$(place_of "$welcome")" = "50 50" ] || fail "welcome window at $(place_of "$welcome")"
[ "$(size_of "$welcome")" = "348x209" ] || fail "welcome window is $(size_of "$welcome")"
# The icon is decoded while the window is built and set shortly after it appears.
has_icon() { [[ "$(xprop -id "$welcome" _NET_WM_ICON)" == *"Icon (32 x 32)"* ]]; }
poll 10 has_icon || fail "the welcome window has no icon"
sleep 0.5
shoot welcome

case "$case_name" in
  escape)
    xdotool key Escape
    wait_exit
    ;;
  enter)
    # 按钮3 at 232,144 (88 x 40) in the client area.
    xdotool mousemove $((50 + 232 + 44)) $((50 + 144 + 20)) click 1
    poll 30 has_window "$main_title" || fail "no main window"
    poll 30 no_window "$welcome_title" || fail "the welcome window stays"
    main=$(window_titled "$main_title")
    [ "$(place_of "$main")" = "$(( (1280 - 789) / 2 )) $(( (1024 - 598) / 2 ))" ] ||
      fail "main window at $(place_of "$main")"
    [ "$(size_of "$main")" = "783x572" ] || fail "main window is $(size_of "$main")"
    kill -0 "$app" || fail "the program ended with the welcome window"
    sleep 0.5
    shoot main
    xdotool key Escape
    wait_exit
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
