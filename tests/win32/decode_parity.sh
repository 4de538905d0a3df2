#!/usr/bin/env bash
# The Windows build decodes every picture of the public suites exactly as the Linux build does:
# same verdict, size, frame count, and the same pixels and delays of every composed frame.
#   decode_parity.sh <linux picture-dump> <picture-dump.exe> <testdata folder>
# Skipped (77) when the Linux build or the suites are absent.
set -euo pipefail

linux_dump=$1 windows_dump=$2 testdata=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$linux_dump" ]; then echo "no Linux picture-dump at $linux_dump: skipped"; exit 77; fi
if [ ! -d "$testdata" ]; then echo "no picture suites at $testdata: skipped"; exit 77; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$testdata"
find . -type f ! -name '*.md' | sed 's|^\./||' | LC_ALL=C sort >"$work/list"
"$linux_dump" --digests "$work/list" >"$work/linux"
"$here/../../scripts/wine-run" "$windows_dump" --digests "$work/list" | tr -d '\r' >"$work/windows"

files=$(wc -l <"$work/list")
[ "$(wc -l <"$work/linux")" -eq "$files" ] || { echo "FAIL: the Linux build answered for $(wc -l <"$work/linux") of $files files"; exit 1; }
if ! diff "$work/linux" "$work/windows" >"$work/diff"; then
  echo "FAIL: the builds decode differently (< Linux, > Windows):"
  head -40 "$work/diff"
  exit 1
fi
echo "$files pictures decoded alike"
