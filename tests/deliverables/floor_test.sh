#!/usr/bin/env bash
# check.sh fails on a plug-in file that needs a newer C library than its
# floor: small fixture libraries, each a VSTPluginMain that calls one
# function of a newer glibc, stand in for one of the three files at a time
# while the real files fill the other places.
#
#   floor_test.sh DIST_DIR
set -u
dist=$(cd "${1:?usage: floor_test.sh DIST_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
map=$here/../../cmake/plugin.map
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# case PLACE COMPILER FUNCTION CALL VERSION: the fixture making CALL to
# FUNCTION (from glibc VERSION) in place of dist/PLACE must make check.sh fail
# for that reason alone.
case_() {
  local place=$1 function=$3 call=$4 version=$5
  local compiler
  read -ra compiler <<<"$2"
  local tree=$work/$place
  mkdir -p "$tree"
  for p in native plugin64 plugin32; do
    mkdir -p "$tree/$p"
    ln -s "$dist/$p/KestruneTessaly.so" "$tree/$p/KestruneTessaly.so"
  done
  rm "$tree/$place/KestruneTessaly.so"
  cat >"$work/$place.c" <<SOURCE
#define _GNU_SOURCE
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <dlfcn.h>
__attribute__((visibility("default"))) void* VSTPluginMain(void* host) {
    return host ? (void*)(uintptr_t)$call : NULL;
}
SOURCE
  if ! "${compiler[@]}" -shared -fPIC -fvisibility=hidden -O1 -Wl,--version-script="$map" -Wl,-z,defs \
    -o "$tree/$place/KestruneTessaly.so" "$work/$place.c" 2>"$work/$place.log"; then
    cat "$work/$place.log"
    echo "FAIL $place: the fixture calling $function does not build"
    failed=$((failed + 1))
    return
  fi
  local out rc
  out=$(bash "$here/check.sh" "$tree" 2>&1)
  rc=$?
  local fails
  fails=$(grep -c 'FAIL' <<<"$out")
  if [ $rc -ne 0 ] && [ "$fails" -eq 1 ] &&
    grep -q "FAIL: $tree/$place/KestruneTessaly.so needs $version ($function), newer than its floor" <<<"$out"; then
    echo "PASS $place: a file needing $version ($function) is refused"
    passed=$((passed + 1))
  else
    echo "$out"
    echo "FAIL $place: check.sh (status $rc) does not refuse just the file needing $version ($function)"
    failed=$((failed + 1))
  fi
}

case_ native "${CC:-cc}" arc4random "arc4random()" GLIBC_2.36
# One version above the armhf floor.
case_ plugin32 "arm-linux-gnueabihf-gcc -march=armv7-a -mfpu=neon-vfpv4 -mfloat-abi=hard" _dl_find_object "_dl_find_object(NULL, NULL)" GLIBC_2.35
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
