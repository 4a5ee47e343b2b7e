#!/usr/bin/env bash
# The whole test suite: native, ASan+UBSan, aarch64 and armhf under qemu,
# and the checks of the three plug-in files. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")"
bash tools/ensure_packages.sh || exit 1
bash tools/build_variants.sh native asan aarch64 armhf || exit 1

jobs=${KT_JOBS:-$(nproc)}
status=0
passed=0
failed=0
run() {
  local variant=$1
  shift
  echo "== tests: $variant"
  local log
  log=$(mktemp)
  ctest --test-dir "build/$variant" -j "$jobs" --output-on-failure --timeout 900 "$@" 2>&1 | tee "$log" |
    grep -vE '^ *Start +[0-9]+:|^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' || true
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    status=1
  else
    local total fails
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    fails=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
    [ "$fails" -eq 0 ] || status=1
  fi
  grep -q 'No tests were found' "$log" && status=1
  rm -f "$log"
}

# A suite outside ctest: a script that ends with a line "N passed, N failed"
# (or, without one, counts as one case by its exit status).
run_script() {
  local name=$1
  shift
  echo "== tests: $name"
  local log
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E '^([A-Za-z-]+: )?[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local p f
    p=$(sed -E 's/^([A-Za-z-]+: )?([0-9]+) passed.*/\2/' <<<"$line")
    f=$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")
    passed=$((passed + p))
    failed=$((failed + f))
    [ "$f" -eq 0 ] || status=1
  elif [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  [ "$rc" -eq 0 ] || status=1
  rm -f "$log"
}

# Under qemu, cases named Heavy are left to the native runs (about 20x slower).
run asan -E 'Heavy|^generated\.'
run aarch64 -E Heavy
run armhf -E Heavy
run native

# Suites outside ctest (each adds one run_script line here).
run_script format bash tools/check_format.sh
run_script reliability bash tests/reliability/run.sh
run_script ardour bash tests/ardour/run.sh

echo
echo "total: $passed passed, $failed failed"
exit $status
