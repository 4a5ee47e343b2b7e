#!/usr/bin/env bash
# Instructions per frame inside processReplacing, per scenario and block
# size, counted by callgrind: the bench collects only while the plug-in's
# processReplacing runs (--collect-atstart=no and client requests), and the
# collected total is divided by the frames played.
#
#   bench/callgrind.sh [BENCH] [--plugin FILE] [--rate HZ] [--seconds S]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/build/native/tools/bench
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then bench=$1; shift; fi
rate=48000
seconds=5
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --rate) rate=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --plugin) extra+=(--plugin "$2"); shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-10s %6s %8s %8s\n' scenario rate "ipf 256" "ipf 64"
for scenario in typical typical84 dense idle tails slots32; do
  line=$(printf '%-10s %6s' "$scenario" "$rate")
  for block in 256 64; do
    file=$out/$scenario.$block
    report=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
      "$bench" --count --scenario "$scenario" --rate "$rate" --block "$block" --seconds "$seconds" "${extra[@]}" \
      2>/dev/null)
    frames=${report##* frames }
    total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$file" | tail -1)
    line="$line $(printf '%8.0f' "$(echo "$total / $frames" | bc -l)")"
  done
  echo "$line"
done
