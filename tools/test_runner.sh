# shellcheck shell=bash
# The suite runner of test.sh, sourced by it (and by the runner's own test,
# tests/ci/runner_test.sh; tests/reliability/run.sh times its parts with
# kt_stage): runs each suite, adds its cases to the totals, times each stage
# and prints the total line.
#
# A suite that cannot run here (a tool it needs is missing and cannot be
# installed) says why and exits with status 77. With CI=true that counts as
# a failure: a CI run must not pass with a suite left out. Otherwise it is
# counted as skipped in the total line.

kt_passed=0
kt_failed=0
kt_skipped=0
kt_status=0
kt_started=$SECONDS
kt_stage_log=()
kt_jobs=${KT_JOBS:-$(nproc)}

kt_ci() { case ${CI:-} in true | 1 | yes) return 0 ;; *) return 1 ;; esac; }

# STAGE NAME COMMAND...: runs the command, prints its start and duration.
kt_stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== stage $name: start $(date -u +%H:%M:%S) (+$((start - kt_started)) s)"
  "$@"
  local rc=$?
  local took=$((SECONDS - start))
  echo "== stage $name: $took s"
  kt_stage_log+=("$(printf '%-22s %5d s' "$name" "$took")")
  return $rc
}

# STAGE NAME COMMAND...: a stage the rest of the run needs (installing the
# packages, a build). When it fails the run stops there, and still ends with
# the stage table and the total line, so that a failing log ends with its
# summary.
kt_required_stage() {
  kt_stage "$@" && return 0
  echo "-- stage $1 failed: the run stops here"
  kt_failed=$((kt_failed + 1))
  kt_status=1
  kt_total
  exit 1
}

# A suite that cannot run: failed under CI=true, skipped otherwise.
kt_cannot_run() {
  local name=$1
  if kt_ci; then
    echo "-- $name could not run, and CI=true needs every suite to run: counted as failed"
    kt_failed=$((kt_failed + 1))
    kt_status=1
  else
    echo "-- $name could not run: counted as skipped (with CI=true it fails)"
    kt_skipped=$((kt_skipped + 1))
  fi
}

# RUN_CTEST VARIANT CTEST-ARGS...: one ctest run over build/VARIANT.
kt_run_ctest() {
  local variant=$1
  shift
  echo "== tests: $variant"
  local log
  log=$(mktemp)
  ctest --test-dir "build/$variant" -j "$kt_jobs" --output-on-failure --timeout 900 "$@" 2>&1 | tee "$log" |
    grep -vE '^ *Start +[0-9]+:|^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' || true
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ] || grep -q 'No tests were found' "$log"; then
    echo "-- $variant: no ctest summary (no tests found, or ctest could not run)"
    kt_failed=$((kt_failed + 1))
    kt_status=1
  else
    local total fails skips
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    fails=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    # Cases that skip themselves (GTEST_SKIP) are listed as "(Skipped)".
    skips=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log")
    kt_passed=$((kt_passed + total - fails - skips))
    kt_failed=$((kt_failed + fails))
    kt_skipped=$((kt_skipped + skips))
    [ "$fails" -eq 0 ] || kt_status=1
  fi
  rm -f "$log"
}

# RUN_SCRIPT NAME COMMAND...: a suite outside ctest, a script that ends with
# a line "N passed, N failed" (or, without one, counts as one case by its exit
# status; status 77: it cannot run here).
kt_run_script() {
  local name=$1
  shift
  echo "== tests: $name"
  local log
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 77 ]; then
    rm -f "$log"
    kt_cannot_run "$name"
    return
  fi
  local line
  line=$(grep -E '^([A-Za-z-]+: )?[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local p f
    p=$(sed -E 's/^([A-Za-z-]+: )?([0-9]+) passed.*/\2/' <<<"$line")
    f=$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")
    kt_passed=$((kt_passed + p))
    kt_failed=$((kt_failed + f))
    [ "$f" -eq 0 ] || kt_status=1
    # A suite that reports no case at all has not run.
    if [ "$p" -eq 0 ] && [ "$f" -eq 0 ] && [ "$rc" -eq 0 ]; then
      rm -f "$log"
      kt_cannot_run "$name"
      return
    fi
  elif [ "$rc" -eq 0 ]; then
    kt_passed=$((kt_passed + 1))
  else
    kt_failed=$((kt_failed + 1))
  fi
  [ "$rc" -eq 0 ] || kt_status=1
  rm -f "$log"
}

# Prints the stage times and the total line; returns the run's status.
kt_total() {
  echo
  echo "stage times:"
  local entry
  for entry in "${kt_stage_log[@]}"; do echo "  $entry"; done
  echo "  $(printf '%-22s %5d s' all $((SECONDS - kt_started)))"
  echo
  echo "total: $kt_passed passed, $kt_failed failed, $kt_skipped skipped"
  return $kt_status
}
