#!/usr/bin/env bash
# Configures and builds the given variants (native asan aarch64 armhf) under
# build/, then installs the plug-in files into dist/ (written beside the old
# file and renamed over it: a host that has the old one loaded keeps running).
# KT_JOBS: parallel compile jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KT_JOBS:-$(nproc)}
for variant in "$@"; do
  dir="$root/build/$variant"
  args=(-G Ninja -S "$root" -B "$dir")
  case $variant in
    native) ;;
    asan) args+=(-DKT_SANITIZE=ON) ;;
    aarch64) args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64.cmake") ;;
    armhf) args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/armhf.cmake") ;;
    *) echo "unknown variant $variant" >&2; exit 2 ;;
  esac
  [ -f "$dir/build.ninja" ] || cmake "${args[@]}" >/dev/null
  echo "== building $variant"
  # ninja's status, not the filter's (a failed build must stop here).
  status=0
  ninja -C "$dir" -j "$jobs" | { grep -vE '^\[[0-9]+/[0-9]+\] (Building|Linking)' || true; } || status=$?
  [ "$status" -eq 0 ] || { echo "build of $variant failed" >&2; exit 1; }
  case $variant in
    native) out=native ;;
    aarch64) out=plugin64 ;;
    armhf) out=plugin32 ;;
    *) out= ;;
  esac
  if [ -n "$out" ]; then
    bash "$root/tools/install_plugin.sh" "$dir/plugin/KestruneTessaly.so" "$root/dist/$out/KestruneTessaly.so"
  fi
done
