# Sourced by the Windows program's real-window scripts (scripts/run-windows, tests/e2e_win32):
# a virtual X display, a Wine prefix of their own that draws its windows on it, and helpers to
# look at them.
#   start_display WORK      Xvfb on a free display; DISPLAY is exported
#   make_prefix WORK        a booted prefix in WORK/prefix with HOME in WORK/home
#   use_prefix WORK         the environment of that prefix
# The prefix: Wine draws the Windows frame itself (the X window is the outer size), Wine's
# own fonts are in place, the default face has SimSun's metrics (data/windows/wine-fonts.conf),
# menu entries are off and the locale gives code page 936.
# Builds on scripts/lib/xdisplay.sh (poll, start_xvfb, window_titled, has_window, no_window,
# place_of), which the sourcing script sources first, with `fail` and $work.

# The display scale of the run: MIAOHUI_E2E_DPI (96 unless set) becomes the prefix's
# LogPixels, and every client point of a design is scaled to it as the program scales it.
e2e_dpi=${MIAOHUI_E2E_DPI:-96}
scaled() { echo $(( ($1 * e2e_dpi + 48) / 96 )); }
# Measured facts of Wine 8 drawing its own frame: at 96 DPI the client area starts 3 pixels
# right of the window's left edge and 23 below its top (a 3-pixel frame, a 20-pixel caption);
# at 144 DPI the frame adds 6 x 34 and the client starts 3 right and 31 down. The windows' outer
# sizes: the client areas Wine makes of the designs at 96 DPI (348 x 210 and 783 x 573), scaled,
# with that frame.
case $e2e_dpi in
  96) frame_left=3 frame_top=23 frame_width=6 frame_height=25 ;;
  144) frame_left=3 frame_top=31 frame_width=6 frame_height=34 ;;
  *) echo "wine_display.sh: no frame measured at $e2e_dpi DPI" >&2; exit 2 ;;
esac
welcome_outer="$(( $(scaled 348) + frame_width ))x$(( $(scaled 210) + frame_height ))"
main_outer="$(( $(scaled 783) + frame_width ))x$(( $(scaled 573) + frame_height ))"
wine_fonts_conf="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data/windows" && pwd)/wine-fonts.conf"

start_display() {
  start_xvfb 1280x1024x24
  xvfb_pid=$xvfb
}

# The environment of the prefix in WORK (made or not).
use_prefix() {
  local work=$1
  export WINEPREFIX="$work/prefix" HOME="$work/home" WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  # Wine's default face as on a Chinese Windows (see the file).
  export FONTCONFIG_FILE="$wine_fonts_conf"
  unset WINELOADER WINESERVER
}

make_prefix() {
  use_prefix "$1"
  mkdir -p "$HOME/Desktop"
  wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  if [ "$e2e_dpi" != 96 ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$e2e_dpi" /f >/dev/null 2>&1
  fi
  wineserver -w
}

stop_wine() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
}

size_of() {
  xwininfo -id "$1" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}'
}
# Screen position of the client point X Y (design pixels, scaled to the run's DPI) of window W.
client_point() {
  local left top
  read -r left top < <(place_of "$1")
  echo "$(( left + frame_left + $(scaled "$2") )) $(( top + frame_top + $(scaled "$3") ))"
}
# Clicks the client point X Y of window W. The window gets the focus first: with no window
# manager, a click on a window without it can be taken for activation alone.
click_at() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(client_point "$1" "$2" "$3") click 1
}
# Gives window W the keyboard focus (there is no window manager to do it) and presses key K.
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
}
# "r,g,b" of the client point X Y of window W, read from the screen.
pixel_at() {
  local p; p=$(client_point "$1" "$2" "$3")
  import -window root -crop "1x1+${p% *}+${p#* }" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
# True when the client point X Y of window W shows colour C, or one within D of it in each
# channel (pixel_near W X Y C D); helpers that poll can call again.
pixel_near() { near "$(pixel_at "$1" "$2" "$3")" "$4" "$5"; }
pixel_is() { [ "$(pixel_at "$1" "$2" "$3")" = "$4" ]; }
# True when file F has at least N lines.
lines_at_least() { [ "$(wc -l <"$1")" -ge "$2" ]; }
# True when colour $1 lies within $3 of colour $2 in each channel.
near() {
  local IFS=, a b; read -r -a a <<<"$1"; read -r -a b <<<"$2"
  local i
  for i in 0 1 2; do
    local d=$(( a[i] - b[i] )); [ "${d#-}" -le "$3" ] || return 1
  done
}
