#!/usr/bin/env bash
# The plug-in under hostile conditions, each run one case:
#   fuzz/<target>   libFuzzer (clang, ASan+UBSan) on the state chunk, the
#                   phone kit file and a MIDI/host session, KT_FUZZ_SECONDS
#                   each (default 40), from the committed seeds;
#   alloc-sweep     every allocation of creation, chunk save and chunk load
#                   made to fail once, against the native plug-in;
#   tsan            the tests that use a second thread, built with
#                   ThreadSanitizer;
#   memcheck        valgrind on loads, renders and unloads of the native
#                   plug-in: no error, nothing lost.
# Ends with "reliability: N passed, N failed".
#
#   bash tests/reliability/run.sh             everything
#   bash tests/reliability/run.sh fuzz        only the fuzz targets
#   KT_FUZZ_SECONDS=7200 bash tests/reliability/run.sh fuzz
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=${KT_JOBS:-$(nproc)}
seconds=${KT_FUZZ_SECONDS:-40}
only=${1:-all}
passed=0
failed=0

result() {
  local name=$1 ok=$2
  if [ "$ok" -eq 0 ]; then
    echo "-- $name: passed"
    passed=$((passed + 1))
  else
    echo "-- $name: FAILED"
    failed=$((failed + 1))
  fi
}

# A build step that fails counts as the failure of the cases it serves.
build_quietly() {
  local log
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    rm -f "$log"
    return 0
  fi
  tail -n 40 "$log"
  rm -f "$log"
  return 1
}

run_fuzz() {
  local dir=build/fuzz
  local targets=(state_chunk phone_kit midi_stream)
  echo "== fuzz: building"
  if ! { [ -f $dir/build.ninja ] || build_quietly cmake -G Ninja -S tests/fuzz -B $dir \
           -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++; } ||
     ! build_quietly ninja -C $dir -j "$jobs" "${targets[@]/%/_fuzz}"; then
    for t in "${targets[@]}"; do result "fuzz/$t" 1; done
    return
  fi
  mkdir -p $dir/artifacts
  # Each target is one process on one core for its whole time: as many run
  # side by side as there are jobs (each still gets its full time on a core
  # of its own).
  local side_by_side=$(( jobs < ${#targets[@]} ? jobs : ${#targets[@]} ))
  [ "$side_by_side" -ge 1 ] || side_by_side=1
  echo "== fuzz: ${#targets[@]} targets, $seconds s each, $side_by_side at a time ($(date -u +%H:%M:%S))"
  local logs=() works=() pids=() i
  for i in "${!targets[@]}"; do
    local t=${targets[$i]}
    # New inputs go to a scratch folder; the committed seeds stay as they are.
    works[$i]=$(mktemp -d)
    logs[$i]=$(mktemp)
    if [ ${#pids[@]} -ge "$side_by_side" ]; then
      wait "${pids[0]}"
      pids=("${pids[@]:1}")
    fi
    ( $dir/${t}_fuzz -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$t-" "${works[$i]}" "tests/fuzz/corpus/$t" >"${logs[$i]}" 2>&1
      echo "exit status $?" >>"${logs[$i]}" ) &
    pids+=($!)
  done
  wait
  for i in "${!targets[@]}"; do
    local t=${targets[$i]} work=${works[$i]} log=${logs[$i]}
    local rc
    rc=$(sed -n 's/^exit status \([0-9]*\)$/\1/p' "$log" | tail -n 1)
    rc=${rc:-1}
    local done_line
    done_line=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)
    if [ $rc -eq 0 ] && [ -n "$done_line" ]; then
      echo "fuzz $t: $(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\1 executions in \2 s/' <<<"$done_line")," \
        "$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | sed 's/cov: //') coverage points"
    else
      grep -E 'fuzz check failed|ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -n 20
      echo "fuzz $t: failed (input kept under $dir/artifacts)"
      rc=1
    fi
    rm -rf "$work" "$log"
    result "fuzz/$t" $rc
  done
}

native_plugin() {
  local plugin=build/native/plugin/KestruneTessaly.so
  [ -f $plugin ] || build_quietly bash tools/build_variants.sh native || return 1
  echo $plugin
}

run_alloc_sweep() {
  echo "== allocation sweep"
  local plugin
  mkdir -p build/reliability
  if ! plugin=$(native_plugin) ||
     ! build_quietly g++ -std=c++17 -O1 -g -I. tests/reliability/alloc_sweep.cpp -ldl -o build/reliability/alloc_sweep; then
    result alloc-sweep 1
    return
  fi
  build/reliability/alloc_sweep "$plugin"
  result alloc-sweep $?
}

run_tsan() {
  local dir=build/tsan
  echo "== ThreadSanitizer: building"
  if ! { [ -f $dir/build.ninja ] || build_quietly cmake -G Ninja -S tests/reliability -B $dir \
           -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++; } ||
     ! build_quietly ninja -C $dir -j "$jobs" threads_tests; then
    result tsan 1
    return
  fi
  local log
  log=$(mktemp)
  TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" $dir/threads_tests >"$log" 2>&1
  local rc=$?
  grep -E '^\[ +(PASSED|FAILED) +\]|WARNING: ThreadSanitizer' "$log" | head -n 20
  [ $rc -eq 0 ] || tail -n 60 "$log"
  rm -f "$log"
  result tsan $rc
}

run_memcheck() {
  echo "== memcheck"
  local plugin
  mkdir -p build/reliability
  if ! plugin=$(native_plugin) ||
     ! build_quietly g++ -std=c++17 -O1 -g -I. tests/reliability/render_cycle.cpp -ldl -o build/reliability/render_cycle; then
    result memcheck 1
    return
  fi
  valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --show-leak-kinds=definite,indirect build/reliability/render_cycle "$plugin" 3
  result memcheck $?
}

# Each part of the run prints its start and duration as test.sh's stages do.
. tools/test_runner.sh

start=$(date +%s)
case $only in
  fuzz) kt_stage fuzz run_fuzz ;;
  all)
    kt_stage fuzz run_fuzz
    kt_stage alloc-sweep run_alloc_sweep
    kt_stage tsan run_tsan
    kt_stage memcheck run_memcheck
    ;;
  *)
    echo "usage: run.sh [all|fuzz]" >&2
    exit 2
    ;;
esac
echo "reliability: $((passed)) passed, $((failed)) failed ($(($(date +%s) - start)) s)"
[ "$failed" -eq 0 ]
