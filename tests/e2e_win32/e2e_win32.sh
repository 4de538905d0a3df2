#!/usr/bin/env bash
# Drives the real Windows program under Wine on a virtual X display with xdotool.
#   e2e_win32.sh <miaohui.exe> windows
#   e2e_win32.sh <miaohui.exe> road <port>
# windows: both windows' titles, outer sizes and places; Esc on the welcome window ends the
#          program with status 0; enter, then Esc on the main window, ends it with 0.
# road:    the program built over test host slots, 127.0.0.1 at <port> to <port> + 6 for host
#          slots a to g, reaches a recording server there: each picture kind's exact URL and Host
#          with a Chinese name pasted into 姓名, a list choice, the picture in the box, a PNG's
#          transparent area, a GIF playing during a slow answer, a failed download emptying
#          the box, saving to the desktop, the three links, and Esc during a slow answer.
# With MIAOHUI_SCREENSHOT_DIR set, screenshots are left there. With MIAOHUI_E2E_DPI (144) the
# display runs at that scale and every size, place and point is scaled (wine_display.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
exe=$(readlink -f "$1")
case_name=$2
work=$(mktemp -d)
xvfb_pid="" app="" server="" clip=""

fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=../../scripts/lib/xdisplay.sh
. "$here/../../scripts/lib/xdisplay.sh"
# shellcheck source=../../scripts/lib/wine_display.sh
. "$here/../../scripts/lib/wine_display.sh"

cleanup() {
  local pid
  for pid in "$clip" "$app" "$server"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  stop_wine
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_program() {
  mkdir -p "$work/app"
  cp "$exe" "$work/app/miaohui.exe"
  (cd / && exec wine "$work/app/miaohui.exe") >"$work/app.log" 2>&1 &
  app=$!
}

welcome_title="墨汀qq3816059471"
main_title="妙绘工坊 墨汀QQ3816059471"

start_display "$work"
make_prefix "$work"

enter_main() {
  local welcome; welcome=$(window_titled "$welcome_title")
  click_at "$welcome" $((232 + 44)) $((144 + 20))
  poll 30 has_window "$main_title" || fail "the enter button opened no main window"
  poll 30 no_window "$welcome_title" || fail "the welcome window stayed"
  main=$(window_titled "$main_title")
}

case "$case_name" in
windows)
  start_program
  poll 60 has_window "$welcome_title" || fail "no welcome window"
  welcome=$(window_titled "$welcome_title")
  [ "$(place_of "$welcome")" = "$(scaled 50) $(scaled 50)" ] || fail "welcome window at $(place_of "$welcome")"
  [ "$(size_of "$welcome")" = "$welcome_outer" ] || fail "welcome window is $(size_of "$welcome"), not $welcome_outer"
  shoot welcome
  # The centred heading, wider than the window, starts just inside it: no red in the client's
  # first two columns, the first character's red soon after.
  red_in_columns() {
    local p; p=$(client_point "$welcome" "$1" 8)
    import -window root -crop "$(scaled "$2")x$(scaled 48)+${p% *}+${p#* }" -depth 8 txt:- 2>/dev/null |
      grep -c -E '\((2[0-9][0-9]),([0-9]|[1-9][0-9]),([0-9]|[1-9][0-9])\)' || true
  }
  [ "$(red_in_columns 0 2)" -eq 0 ] || fail "the heading's first character is cut by the window's left edge"
  [ "$(red_in_columns 2 24)" -gt 0 ] || fail "the heading does not start near the window's left edge"
  press "$welcome" Escape
  wait_exit

  start_program
  poll 60 has_window "$welcome_title" || fail "no welcome window the second time"
  enter_main
  read -r sw sh < <(xdotool getdisplaygeometry)
  [ "$(place_of "$main")" = "$(( (sw - ${main_outer%x*}) / 2 )) $(( (sh - ${main_outer#*x}) / 2 ))" ] ||
    fail "main window at $(place_of "$main")"
  [ "$(size_of "$main")" = "$main_outer" ] || fail "main window is $(size_of "$main"), not $main_outer"
  shoot main
  # Enter does nothing: the window stays, and no button is pressed.
  press "$main" Return
  sleep 1
  has_window "$main_title" || fail "Enter closed the main window"
  press "$main" Escape
  wait_exit
  ;;
road)
  # Pictures made for the test: JPEG halves yellow | blue, a PNG opaque green | transparent,
  # a GIF of two frames (red, then green, 0.1 s each).
  answers="$work/answers"
  mkdir -p "$answers"
  # The server's next answers, one instruction an argument; the file is replaced whole so the
  # server never reads it half written.
  answer() { printf '%s\n' "$@" >"$answers/answer.new" && mv "$answers/answer.new" "$answers/answer"; }
  convert -size 100x100 xc:yellow -size 100x100 xc:blue +append -quality 95 "$answers/halves.jpg"
  convert -size 50x100 xc:lime -size 50x100 xc:none +append "PNG32:$answers/margin.png"
  convert -delay 10 -size 64x64 xc:red -size 64x64 xc:lime -loop 0 "$answers/play.gif"
  answer "file halves.jpg"
  record="$work/requests"
  : >"$record"
  base=$3
  python3 "$here/recording_server.py" "$work/ready" "$record" "$answers" $(seq "$base" $((base + 6))) \
    2>"$work/server.log" &
  server=$!
  poll 30 test -s "$work/ready" || fail "the recording server did not start: $(cat "$work/server.log")"
  # The links go to Wine's browser launcher, which runs this recorder with the URL.
  links="$work/links"
  : >"$links"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$links" >"$work/browser"
  chmod +x "$work/browser"
  wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f >/dev/null 2>&1
  wineserver -w

  start_program
  poll 60 has_window "$welcome_title" || fail "no welcome window"
  welcome=$(window_titled "$welcome_title")
  sleep 1
  click_at "$welcome" $((40 + 44)) $((144 + 20))
  poll 120 lines_at_least "$links" 1 || fail "the group link was not opened"
  click_at "$welcome" $((136 + 44)) $((144 + 20))
  poll 120 lines_at_least "$links" 2 || fail "the welcome window's chat link was not opened"
  enter_main

  # The name, pasted: 张三丰 and an ASCII sign that is escaped.
  name="张三丰 a/b"
  encoded="%E5%BC%A0%E4%B8%89%E4%B8%B0%20a%2Fb"
  printf '%s' "$name" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  clip=$!
  click_at "$main" $((632 + 72)) $((24 + 12))
  xdotool key End shift+Home ctrl+v
  sleep 1
  kill "$clip" 2>/dev/null || true
  clip=""

  count=0
  # click_kind X Y EXPECTED-URL: clicks the button whose design place starts at X Y and waits
  # for the one request it sends: the URL's path and query on the request line, its host and
  # port as Host.
  click_kind() {
    click_at "$main" $(($1 + 44)) $(($2 + 16))
    count=$((count + 1))
    poll 60 lines_at_least "$record" "$count" || fail "no request for $3"
    local line; line=$(sed -n "${count}p" "$record")
    local rest=${3#http://}
    local host=${rest%%/*} target=/${rest#*/}
    [ "$line" = "GET $target HTTP/1.0	$host" ] || fail "expected GET $target (Host $host), got: $line"
  }
  a=http://127.0.0.1:$base b=http://127.0.0.1:$((base + 1)) c=http://127.0.0.1:$((base + 2))
  d=http://127.0.0.1:$((base + 3)) e=http://127.0.0.1:$((base + 4)) f=http://127.0.0.1:$((base + 5))
  g=http://127.0.0.1:$((base + 6))
  click_kind 592 336 "$b/jk/toutu.php?id=&name=$encoded"
  click_kind 592 416 "$b/fll/toutu.php?id=&name=$encoded"
  click_kind 592 376 "$b/bsj/toutu.php?id=&name=$encoded"
  click_kind 688 376 "$a/bc/toutu.php?id=&name=$encoded"
  click_kind 592 456 "$d/bb/toutu.php?id=1&name=$encoded"
  click_kind 688 416 "$d/bb/toutu.php?id=&name=$encoded"
  click_kind 592 176 "$c/zb/ly/toutu.php?id=1&name=$encoded"
  click_kind 688 336 "$e/918/w.php?username=$encoded"
  click_kind 688 256 "$c/zb/ym/toutu.php?id=1&name=$encoded"
  click_kind 688 456 "$g/php/watermark/airlin.php?str=$encoded&floor=5&num=4082617395"
  click_kind 688 176 "$c/zb/fc/toutu.php?id=1&name=$encoded"
  click_kind 592 216 "$c/zb/fc/toutu.php?id=1&name=$encoded"
  click_kind 688 216 "$f/paper/award/img.php?txt1=txt1-1&txt2=$encoded"
  click_kind 592 256 "$b/fcz/toutu.php?id=&name=1&name=$encoded"
  # 按钮17 has no action: the next request is 按钮16's.
  click_at "$main" $((688 + 44)) $((296 + 16))
  click_kind 592 296 "$b/wjj/toutu.php?id=&name=1&name=$encoded"
  # The third car, 兰博基尼, picked from the open list with the keyboard: option 3.
  click_at "$main" $((672 + 52)) $((104 + 10))
  sleep 0.5
  xdotool key Down Down Return
  click_kind 592 216 "$c/zb/fc/toutu.php?id=3&name=$encoded"

  # The JPEG fills the box, stretched: yellow on the left, blue on the right.
  left=$((8 + 144)) right=$((8 + 432)) middle=$((8 + 272))
  poll 10 pixel_near "$main" $left $middle 255,255,0 40 || fail "left half is $(pixel_at "$main" $left $middle)"
  near "$(pixel_at "$main" $right $middle)" 0,0,255 40 || fail "right half is $(pixel_at "$main" $right $middle)"
  shoot road-jpeg
  face=$(pixel_at "$main" 700 8)

  # Saving writes the served bytes to the desktop.
  click_at "$main" $((592 + 44)) $((496 + 16))
  saved="$HOME/Desktop/炫耀照.jpg"
  poll 10 test -s "$saved" || fail "nothing saved on the desktop"
  cmp -s "$saved" "$answers/halves.jpg" || fail "the saved file differs from the served picture"

  # A PNG's transparent half shows the window's button face.
  answer "file margin.png"
  click_kind 592 336 "$b/jk/toutu.php?id=&name=$encoded"
  poll 10 pixel_near "$main" $left $middle 0,255,0 8 || fail "opaque half is $(pixel_at "$main" $left $middle)"
  [ "$(pixel_at "$main" $right $middle)" = "$face" ] || fail "transparent half is $(pixel_at "$main" $right $middle), not $face"

  # A GIF keeps playing while a slow answer holds the action; the JPEG then replaces it.
  answer "file play.gif"
  click_kind 592 336 "$b/jk/toutu.php?id=&name=$encoded"
  answer "delay 4000" "file halves.jpg"
  click_kind 592 416 "$b/fll/toutu.php?id=&name=$encoded"
  # Looked at until both frames were seen, at uneven intervals so the looks cannot keep step
  # with the animation's 0.2 s round (looks after the wait see the JPEG and count for neither).
  seen=""
  for i in $(seq 30); do
    colour=$(pixel_at "$main" $left $middle)
    near "$colour" 255,0,0 40 && seen="$seen red"
    near "$colour" 0,255,0 40 && seen="$seen green"
    [[ "$seen" == *red* && "$seen" == *green* ]] && break
    sleep "0.0$((3 + i % 5))"
  done
  [[ "$seen" == *red* && "$seen" == *green* ]] || fail "the GIF did not play during the wait (saw:$seen)"
  shoot road-gif
  poll 15 pixel_near "$main" $left $middle 255,255,0 40 || fail "the JPEG did not replace the GIF"
  sleep 0.5
  near "$(pixel_at "$main" $left $middle)" 255,255,0 40 || fail "the GIF still plays over the JPEG"

  # A failed download empties the box.
  answer drop
  click_kind 592 336 "$b/jk/toutu.php?id=&name=$encoded"
  poll 15 pixel_is "$main" $left $middle "$face" || fail "the box still shows a picture after a failed download"

  # The main window's contact link; the welcome window's two came first.
  click_at "$main" $((688 + 44)) $((496 + 16))
  poll 120 lines_at_least "$links" 3 || fail "the contact link was not opened"
  expected_links=$'http://group.test/wpa/qunwpa?idkey=5b0c7e93a1d24f86c3e07a5b19d68f2e40a7c3e95d1b6f08e2c4a9d73b5e1f06\nhttp://chat.test/msgrd?V=1&Uin=3816059471\nhttp://chat.test/msgrd?V=1&Uin=3816059471'
  [ "$(cat "$links")" = "$expected_links" ] || fail "links opened: $(cat "$links")"

  # Esc during an answer that would take a minute cancels the download and ends the program.
  answer "delay 60000" "file halves.jpg"
  click_kind 592 336 "$b/jk/toutu.php?id=&name=$encoded"
  press "$main" Escape
  wait_exit
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
