#!/usr/bin/env bash
# The three plug-in files: right architecture, only the allowed shared
# libraries, VSTPluginMain the only exported symbol, no newer C library than
# the file's floor (the oldest glibc it loads on), and the armhf baseline.
set -u
dist=${1:?usage: check.sh DIST_DIR}
fail=0
say() { echo "deliverables: $*"; }
bad() { say "FAIL: $*"; fail=1; }

# The newest symbol version FILE needs from the C library must be at most
# FLOOR (GLIBC_x.y), and nothing may be needed from the C++ or GCC runtime
# libraries (they are linked in statically). Prints the versions it needs.
check_versions() {
  local file=$1 floor=$2
  local needs
  # Version needs of .gnu.version_r: "File: lib" lines, then "Name: VERSION" lines.
  needs=$(readelf -V -W "$file" | awk '/^Version needs section/ {on = 1; next}
    /^Version (symbols|definition) section/ {on = 0}
    on && / File: / {for (i = 1; i < NF; i++) if ($i == "File:") lib = $(i + 1)}
    on && / Name: / {for (i = 1; i < NF; i++) if ($i == "Name:") print lib, $(i + 1)}')
  local other
  other=$(awk '$2 !~ /^GLIBC_[0-9.]+$/ {print $1 ":" $2}' <<<"$needs")
  [ -z "$other" ] || bad "$file needs runtime versions besides glibc's: $(echo $other)"
  local highest
  highest=$(awk '$2 ~ /^GLIBC_[0-9.]+$/ {print $2}' <<<"$needs" | sort -V | tail -n 1)
  if [ -z "$highest" ]; then
    bad "$file needs no versioned glibc symbol: cannot read its version needs"
    return
  fi
  local users
  users=$(readelf --dyn-syms -W "$file" | awk -v v="$highest" '$7 == "UND" {n = $8; sub(/ .*/, "", n);
    if (n ~ ("@" v "$") || n ~ ("@" v " ")) {sub(/@.*/, "", n); print n}}' | sort -u)
  if [ "$(printf '%s\n%s\n' "$highest" "$floor" | sort -V | tail -n 1)" != "$floor" ]; then
    bad "$file needs $highest ($(echo $users)), newer than its floor $floor"
  fi
  say "$file: highest glibc version $highest ($(echo $users)), floor $floor"
}

check() {
  local file=$1 machine=$2 allowed=$3 floor=$4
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
  check_versions "$file" "$floor"
}

base="libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2"
# The native file is for tests only. On x86_64 the static C++ runtime's
# per-thread exception globals use the general-dynamic TLS model, whose
# __tls_get_addr lives in the loader (the armhf file needs its loader for
# the same reason; aarch64's TLS descriptors need none).
# The floors: glibc 2.35 for the 64-bit files (the static unwinder's
# _dl_find_object), 2.34 for armhf (dladdr, pthread_once: libpthread and
# libdl joined libc in 2.34).
check "$dist/native/KestruneTessaly.so" "X86-64" "$base ld-linux-x86-64.so.2" GLIBC_2.35
check "$dist/plugin64/KestruneTessaly.so" "AArch64" "$base" GLIBC_2.35
check "$dist/plugin32/KestruneTessaly.so" "ARM" "$base ld-linux-armhf.so.3" GLIBC_2.34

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
