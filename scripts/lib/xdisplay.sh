# Helpers for driving the program on a virtual X display with xdotool, sourced by scripts/run,
# scripts/hidpi-screenshot, tests/app/e2e_windows.sh and the Windows program's real-window scripts
# (tests/e2e_win32). The sourcing script provides $work (a scratch folder it removes) and fail;
# test scripts using wait_exit keep the program's pid in $app.

# poll <seconds> <command...>: true once the command succeeds.
poll() {
  local bound=$(( $1 * 10 )); shift
  for _ in $(seq "$bound"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# start_xvfb <W>x<H>x<depth>: an Xvfb of our own (its pid in $xvfb), DISPLAY set once it answers.
# -noreset: otherwise it resets when its last client leaves and refuses the next for a moment.
start_xvfb() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$1" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  poll 30 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  poll 30 xdotool getdisplaygeometry || fail "display $DISPLAY does not answer"
}

# The visible window whose title is exactly $1. Every visible window is asked: xdotool's search
# ignores case, and it misses a drop-down list's window, whose title is in _NET_WM_NAME alone.
window_titled() {
  local w
  for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    if [ "$(xdotool getwindowname "$w")" = "$1" ]; then echo "$w"; return 0; fi
  done
  return 1
}
has_window() { window_titled "$1" >/dev/null; }
no_window() { ! window_titled "$1" >/dev/null; }

# Client-area place of a window on the screen: "x y".
place_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

# click <window> <x> <y> [scale]: a click at a point of the window's client area, given in the
# program's logical pixels (device pixels are scale times as many; 1 by default).
click() {
  local left top scale=${4:-1}
  read -r left top < <(place_of "$1")
  xdotool mousemove $(( left + scale * $2 )) $(( top + scale * $3 )) click 1
}

# Test scripts: with MIAOHUI_SCREENSHOT_DIR set, the whole screen there as <name>.png.
shoot() {
  if [ -n "${MIAOHUI_SCREENSHOT_DIR:-}" ]; then import -window root "$MIAOHUI_SCREENSHOT_DIR/$1.png"; fi
}

# Test scripts: waits up to 30 s for the program started as $app to end, wants exit status 0
# (else fail), and releases a key that a press may have left down.
wait_exit() {
  poll 30 bash -c "! kill -0 $app" || fail "the program is still running"
  local status=0
  wait "$app" || status=$?
  app=""
  [ "$status" -eq 0 ] || fail "exit status $status"
  xdotool keyup Escape 2>/dev/null || true
}
