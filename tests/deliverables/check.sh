#!/usr/bin/env bash
# The three plug-in files: right architecture, only the allowed shared
# libraries, VSTPluginMain the only exported symbol, and the armhf baseline.
set -u
dist=${1:?usage: check.sh DIST_DIR}
fail=0
say() { echo "deliverables: $*"; }
bad() { say "FAIL: $*"; fail=1; }

check() {
  local file=$1 machine=$2 allowed=$3
  if [ ! -f "$file" ]; then bad "$file is missing"; return; fi
  local header
  header=$(readelf -h "$file") || { bad "$file is not ELF"; return; }
  grep -q "Machine:.*$machine" <<<"$header" || bad "$file is not built for $machine"
  grep -q 'Type:.*DYN' <<<"$header" || bad "$file is not a shared object"
  local needed
  needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for lib in $needed; do
    grep -qxF "$lib" <<<"$(tr ' ' '\n' <<<"$allowed")" || bad "$file needs $lib"
  done
  # Defined dynamic symbols other than the entry point (version nodes aside).
  local exported
  exported=$(readelf --dyn-syms -W "$file" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && $8 != "" {print $8}' |
             sed 's/@.*//' | grep -v '^VSTPluginMain$' | grep -v '^GLIBC_' | sort -u)
  [ -z "$exported" ] || bad "$file exports more than VSTPluginMain: $(echo $exported | head -c 300)"
  readelf --dyn-syms -W "$file" | awk '$7 != "UND" {print $8}' | grep -qx 'VSTPluginMain' ||
    bad "$file does not export VSTPluginMain"
  say "$file: $machine, needs: $(echo $needed)"
}

base="libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2"
# The native file is for tests only. On x86_64 the static C++ runtime's
# per-thread exception globals use the general-dynamic TLS model, whose
# __tls_get_addr lives in the loader (the armhf file needs its loader for
# the same reason; aarch64's TLS descriptors need none).
check "$dist/native/KestruneTessaly.so" "X86-64" "$base ld-linux-x86-64.so.2"
check "$dist/plugin64/KestruneTessaly.so" "AArch64" "$base"
check "$dist/plugin32/KestruneTessaly.so" "ARM" "$base ld-linux-armhf.so.3"

arm="$dist/plugin32/KestruneTessaly.so"
if [ -f "$arm" ]; then
  attrs=$(readelf -A "$arm")
  grep -q 'Tag_CPU_arch: v7' <<<"$attrs" || bad "$arm is not ARMv7"
  grep -q 'Tag_CPU_arch_profile: Application' <<<"$attrs" || bad "$arm is not the A profile"
  grep -q 'Tag_FP_arch: VFPv4' <<<"$attrs" || bad "$arm does not target VFPv4"
  grep -q 'Tag_Advanced_SIMD_arch: NEONv1 with Fused-MAC' <<<"$attrs" || bad "$arm does not target NEON (VFPv4)"
  grep -q 'Tag_ABI_VFP_args: VFP registers' <<<"$attrs" || bad "$arm does not pass floats in VFP registers"
  readelf -h "$arm" | grep -q 'hard-float' || bad "$arm is not hard-float"
fi

if [ $fail -ne 0 ]; then exit 1; fi
say "all three plug-in files are in order"
