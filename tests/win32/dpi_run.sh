#!/usr/bin/env bash
# Runs the in-process display-scale tests under Wine once for each DPI given, in a prefix of
# their own whose LogPixels (HKCU\Control Panel\Desktop) is set before each run:
#   dpi_run.sh TEST.exe DPI...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 TEST.exe DPI..." >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$1
shift
session=$(mktemp -d "${TMPDIR:-/tmp}/miaohui-dpi.XXXXXX")
trap '"$root/scripts/wine-run" --session-end "$session"' EXIT
"$root/scripts/wine-run" --session-start "$session"
export MIAOHUI_WINE_SESSION="$session"
status=0
for dpi in "$@"; do
  echo "== at $dpi DPI"
  "$root/scripts/wine-run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  MIAOHUI_TEST_DPI=$dpi "$root/scripts/wine-run" "$program" || status=1
done
exit $status
