#!/usr/bin/env bash
# The service's systemd unit as it installs, beside the built service and the system's own
# targets: systemd-analyze verify accepts it without a word, and it keeps its sandboxing.
# usage: unit_verify_test.sh UNIT PICTURE_SERVICE. Exits 77 (skipped) without systemd-analyze.
set -euo pipefail
unit=$1 service=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed: skipped"; exit 77; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/usr/bin" "$root/usr/lib/systemd/system"
cp "$service" "$root/usr/bin/miaohui-picture-service"
cp "$unit" "$root/usr/lib/systemd/system/"
cp -n /lib/systemd/system/*.target /lib/systemd/system/*.slice "$root/usr/lib/systemd/system/" 2>/dev/null || true
status=0
out=$(systemd-analyze verify --root="$root" --man=no /usr/lib/systemd/system/miaohui-picture-service.service 2>&1) || status=$?
failed=0 checks=1
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  echo "systemd-analyze verify: status $status: $out"
  failed=$((failed + 1))
fi
for setting in DynamicUser=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes NoNewPrivileges=yes \
  "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" Restart=on-failure "ExecStart=/usr/bin/miaohui-picture-service --listen \${LISTEN}" \
  Environment=LISTEN=127.0.0.1:8765 WantedBy=multi-user.target; do
  checks=$((checks + 1))
  grep -qxF "$setting" "$unit" || { echo "the unit lacks $setting"; failed=$((failed + 1)); }
done
checks=$((checks + 1))
grep -q '^MemoryMax=[0-9]' "$unit" || { echo "the unit lacks a MemoryMax"; failed=$((failed + 1)); }
echo "$((checks - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
