#!/usr/bin/env bash
# Authenticode signing of a Windows release with a throwaway CA:
#   signing_test.sh <miaohui.exe>
# The program, the uninstaller and the installer are signed as scripts/package --windows --sign
# signs them (the same signing script and installer script, the password in the environment);
# osslsigncode accepts all three against the CA and rejects each with one byte changed; the
# signed installer still installs, starts and uninstalls the program silently under Wine.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"

# A CA, and a code-signing certificate it issued, in a .pfx whose password has blanks and quotes.
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=miaohui test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=miaohui test signer" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 2 \
  -extfile signer.ext 2>/dev/null
export MIAOHUI_SIGN_PASSWORD="it's a \"test\" pass"
openssl pkcs12 -export -out signer.pfx -inkey signer.key -in signer.pem -certfile ca.pem \
  -passout env:MIAOHUI_SIGN_PASSWORD

# What the build does with MIAOHUI_SIGN_CERT set: the program, then the installer with its
# uninstaller.
cp "$exe" miaohui.exe
"$root/scripts/lib/authenticode-sign" signer.pfx miaohui.exe || fail "the program was not signed"
printf '#!/bin/sh\nexec "%s" "%s" "$1"\n' "$root/scripts/lib/authenticode-sign" "$work/signer.pfx" >sign-file
chmod +x sign-file
"$root/scripts/lib/make-installer" "$work/miaohui.exe" "$work/miaohui-signed-setup.exe" "$work/sign-file" ||
  fail "the signed installer was not made"

# A wrong password signs nothing and leaves the file as it was.
cp "$exe" unsigned.exe
if MIAOHUI_SIGN_PASSWORD=wrong "$root/scripts/lib/authenticode-sign" signer.pfx unsigned.exe 2>/dev/null; then
  fail "signed with a wrong password"
fi
cmp -s "$exe" unsigned.exe || fail "a failed signing changed the file"

mkdir installed
bash "$here/installer_test.sh" "$work/miaohui-signed-setup.exe" "$work/installed"
cmp -s installed/miaohui.exe miaohui.exe || fail "the installed program is not the signed one"

verify() { osslsigncode verify -in "$1" -CAfile ca.pem >"$1.verify" 2>&1; }
flip_middle_byte() {
  local at byte
  at=$(($(stat -c %s "$1") / 2))
  byte=$(od -An -tu1 -j "$at" -N 1 "$1" | tr -d ' ')
  printf "\\$(printf %03o $((byte ^ 0xff)))" | dd of="$1" bs=1 seek="$at" conv=notrunc status=none
}
for f in miaohui.exe miaohui-signed-setup.exe installed/uninstall.exe; do
  verify "$f" || { cat "$f.verify" >&2; fail "$f: the signature was not accepted"; }
  grep -Eq "^Message digest algorithm *: SHA256" "$f.verify" || fail "$f: not a SHA-256 signature"
  cp "$f" changed.exe
  flip_middle_byte changed.exe
  cmp -s "$f" changed.exe && fail "$f: the byte was not changed"
  if verify changed.exe; then fail "$f: accepted with one byte changed"; fi
done
if verify unsigned.exe; then fail "an unsigned program was accepted"; fi
echo "PASS: signing"
