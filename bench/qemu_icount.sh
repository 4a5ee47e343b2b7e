#!/usr/bin/env bash
# Instructions per frame inside processReplacing on the ARM builds, counted
# under qemu-user by a TCG plug-in that counts executed guest instructions
# (ICOUNT names its .so; it must take out=FILE,inside=FN,caller=FN).
# The plug-in is loaded with dlopen, so its own functions have no symbols
# for qemu; the window counted opens when processReplacing asks the bench's
# host callback for the time (early in every block) and closes when control
# is back in the bench's play loop. The run's set-up is cancelled by a run of
# zero seconds, and the difference is divided by the frames played. On
# x86_64 (--variant native, under qemu-x86_64) this reads within 2
# instructions per frame of bench/callgrind.sh (0.05 % on slots32).
#
#   ICOUNT=/path/icount.so bench/qemu_icount.sh [--variant aarch64|armhf|native]...
#       [--scenario NAME]... [--block N]... [--rate HZ] [--seconds S]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
: "${ICOUNT:?ICOUNT must name the instruction-counting qemu plug-in (.so)}"
variants=()
scenarios=()
blocks=()
rate=48000
seconds=5
while [ $# -gt 0 ]; do
  case $1 in
    --variant) variants+=("$2"); shift 2 ;;
    --scenario) scenarios+=("$2"); shift 2 ;;
    --block) blocks+=("$2"); shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ ${#variants[@]} -gt 0 ] || variants=(aarch64 armhf)
[ ${#scenarios[@]} -gt 0 ] || scenarios=(typical typical84 dense idle tails slots32)
[ ${#blocks[@]} -gt 0 ] || blocks=(256 64)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-8s %-10s %6s %6s %10s\n' variant scenario rate block ipf
for variant in "${variants[@]}"; do
  case $variant in
    aarch64) qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu) ;;
    armhf) qemu=(qemu-arm -cpu cortex-a7 -L /usr/arm-linux-gnueabihf) ;;
    native) qemu=(qemu-x86_64) ;;
    *) echo "unknown variant $variant" >&2; exit 2 ;;
  esac
  bench=$root/build/$variant/tools/bench
  symbol() { readelf -sW "$bench" | awk -v re="$1" '!found && $4 == "FUNC" && $8 ~ re && $8 !~ /\.cold$/ {print $8; found = 1}'; }
  callback=$(symbol '^_ZN6kthost12_GLOBAL__N_112hostCallbackE')
  [ -n "$callback" ] || { echo "no host callback symbol in $bench" >&2; exit 1; }
  # processReplacing is called from the play loop, or from main where the
  # compiler folded the loop into it.
  loop=$(symbol '^_ZN12_GLOBAL__N_14playE')
  [ -n "$loop" ] || loop=main
  count() {
    "${qemu[@]}" -plugin "$ICOUNT,out=$out/count,inside=$callback,caller=$loop" "$bench" --count \
      --scenario "$1" --rate "$rate" --block "$2" --seconds "$3"
  }
  inside() { sed -n 's/^inside \([0-9]*\) calls .*/\1/p' "$out/count"; }
  for scenario in "${scenarios[@]}"; do
    for block in "${blocks[@]}"; do
      count "$scenario" "$block" 0 >/dev/null
      setup=$(inside)
      report=$(count "$scenario" "$block" "$seconds")
      frames=${report##* frames }
      total=$(inside)
      [ -n "$setup" ] && [ -n "$total" ] || { echo "no count for $variant $scenario $block" >&2; exit 1; }
      awk -v v="$variant" -v s="$scenario" -v r="$rate" -v b="$block" -v t="$total" -v u="$setup" -v f="$frames" \
        'BEGIN { printf "%-8s %-10s %6s %6s %10.1f\n", v, s, r, b, (t - u) / f }'
    done
  done
done
