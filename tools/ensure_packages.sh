#!/usr/bin/env bash
# Installs, with apt-get, whatever of the build's tools this machine lacks.
set -euo pipefail
missing=()
need() { "$@" >/dev/null 2>&1 || missing+=("$pkg"); }
pkg=cmake;                       need command -v cmake
pkg=ninja-build;                 need command -v ninja
pkg=g++;                         need command -v g++
pkg=python3;                     need command -v python3
pkg=binutils;                    need command -v readelf
pkg=googletest;                  need test -f /usr/src/googletest/CMakeLists.txt
pkg=crossbuild-essential-arm64;  need command -v aarch64-linux-gnu-g++
pkg=crossbuild-essential-armhf;  need command -v arm-linux-gnueabihf-g++
pkg=clang-format;              need command -v clang-format
pkg=qemu-user;                   need command -v qemu-aarch64
# The reliability runs: libFuzzer, ThreadSanitizer, memcheck.
pkg=clang;                       need command -v clang++
pkg=libclang-rt-14-dev;          need dpkg -s libclang-rt-14-dev
pkg=libtsan2;                    need dpkg -s libtsan2
pkg=valgrind;                    need command -v valgrind
# The benchmark's instruction counts.
pkg=bc;                          need command -v bc
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
