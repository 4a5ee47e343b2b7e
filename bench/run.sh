#!/usr/bin/env bash
# The benchmark in one command: builds the native plug-in and the bench,
# then prints the timed figures (ns per frame, real-time factor, worst and
# 99th-percentile block against its budget) for every scenario at blocks of
# 64 and 256 and at 44.1, 48 and 96 kHz, the resident sizes, and, when
# valgrind is installed, callgrind's instructions per frame at 48 kHz.
#
#   bench/run.sh [bench options, e.g. --rounds 9 --seconds 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
KT_JOBS=${KT_JOBS:-3} bash "$root/tools/build_variants.sh" native >/dev/null
bench=$root/build/native/tools/bench
echo "== $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u +%Y-%m-%d)"
"$bench" "$@"
echo
"$bench" --memory
if command -v valgrind >/dev/null; then
  echo
  echo "instructions per frame inside processReplacing (callgrind, 5 s of audio):"
  bash "$root/bench/callgrind.sh" "$bench"
fi
