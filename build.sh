#!/usr/bin/env bash
# Installs what is missing, builds the native, aarch64 and armhf plug-ins and
# renders the demo.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/ensure_packages.sh
bash tools/build_variants.sh native aarch64 armhf
bash tools/demo.sh
echo
echo "plug-ins:"
echo "  dist/plugin64/KestruneTessaly.so  (aarch64)"
echo "  dist/plugin32/KestruneTessaly.so  (armhf: ARMv7-A, VFPv4, NEON, hard float)"
echo "  dist/native/KestruneTessaly.so    (x86_64, for tests)"
