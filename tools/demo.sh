#!/usr/bin/env bash
# Renders the demo through the plug-in with our host: from the native build
# to dist/demo.wav and, under qemu, from the aarch64 deliverable to
# dist/demo-plugin64.wav; the two must be the same audio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pattern=$(python3 "$root/tools/demo_pattern.py")
args=(--pattern "$pattern" --rate 48000 --block 256 --tempo 112 --tail 3)
"$root/build/native/tools/host" render "$root/dist/native/KestruneTessaly.so" "${args[@]}" \
  --out "$root/dist/demo.wav"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$root/build/aarch64/tools/host" render \
  "$root/dist/plugin64/KestruneTessaly.so" "${args[@]}" --out "$root/dist/demo-plugin64.wav"
if cmp -s "$root/dist/demo.wav" "$root/dist/demo-plugin64.wav"; then
  echo "demo: dist/demo.wav (native) and dist/demo-plugin64.wav (aarch64 under qemu) are identical"
else
  echo "demo: the aarch64 rendering differs from the native one" >&2
  exit 1
fi
