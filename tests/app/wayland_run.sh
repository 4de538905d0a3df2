#!/usr/bin/env bash
# Runs Qt test programs on a real Wayland compositor: Weston's headless back end, on a socket and
# runtime folder of its own, with Qt's Wayland plugin.
#   wayland_run.sh PROGRAM...
# Weston's headless back end has no seat (no keyboard or pointer); Qt 6.4's Wayland text input
# then dereferences the missing input device when a drop-down list opens, so an input-method
# module of Qt's own is named (QT_IM_MODULE=compose). The tests deliver input in process.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }
command -v weston >/dev/null || { echo "FAIL: weston is not installed (scripts/setup installs it)" >&2; exit 1; }
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket="miaohui-test-$$"
weston_pid=""
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --no-config --width=1280 --height=1024 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { cat "$runtime/weston.log" >&2; echo "FAIL: weston ended" >&2; exit 1; }
  sleep 0.1
done
[ -S "$runtime/$socket" ] || { cat "$runtime/weston.log" >&2; echo "FAIL: weston did not open $socket" >&2; exit 1; }

status=0
for program in "$@"; do
  echo "== $program on Wayland"
  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose \
    "$program" || status=1
done
exit $status
