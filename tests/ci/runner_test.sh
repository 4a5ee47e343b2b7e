#!/usr/bin/env bash
# test.sh's suite runner (tools/test_runner.sh, which test.sh sources): a
# suite that cannot run (the real Ardour suite with Ardour out of reach, or
# a suite that reports no case) fails the run under CI=true and is counted
# as skipped without it; cases run are counted; a failed build stops the run
# with the stage table and the total line all the same; the total line
# starts with "N passed, N failed" for CI's reader.
set -u
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

printf '#!/bin/sh\necho "fake: 0 passed, 0 failed"\n' >"$work/empty.sh"
printf '#!/bin/sh\necho "fake: 3 passed, 0 failed"\n' >"$work/good.sh"
printf '#!/bin/sh\necho "fake: 2 passed, 1 failed"\nexit 1\n' >"$work/bad.sh"

# verdict OK NAME OUTPUT: counts a case as passed when OK is "yes", else
# shows the end of its output and counts it as failed.
verdict() {
  if [ "$1" = yes ]; then
    echo "PASS $2"
    passed=$((passed + 1))
  else
    tail -n 15 <<<"$3"
    echo "FAIL $2"
    failed=$((failed + 1))
  fi
}

# run CI STATUS TOTAL SUITE-COMMAND...: the runner, with CI set to CI (or
# unset when "-"), runs the suite; the run's status (0 or 1) and total line
# must be STATUS and TOTAL.
run() {
  local ci=$1 want_status=$2 want_total=$3
  shift 3
  local out status
  out=$(
    if [ "$ci" = - ]; then unset CI; else export CI=$ci; fi
    . tools/test_runner.sh
    kt_stage suite kt_run_script suite "$@"
    kt_total
  )
  status=$?
  [ $status -eq 0 ] || status=1
  local total
  total=$(grep '^total: ' <<<"$out")
  local ok=no
  [ $status -eq "$want_status" ] && [ "$total" = "total: $want_total" ] &&
    grep -qE '^total: [0-9]+ passed, [0-9]+ failed' <<<"$total" && ok=yes
  verdict $ok "CI=$ci $*: status $status, '$total'; wanted status $want_status, 'total: $want_total'" "$out"
}

# The real Ardour suite, with Ardour where it cannot be found (and so is not
# installed either).
ardour=(env KT_ARDOUR_DIR="$work/no-ardour" bash tests/ardour/run.sh)
run true 1 "0 passed, 1 failed, 0 skipped" "${ardour[@]}"
run - 0 "0 passed, 0 failed, 1 skipped" "${ardour[@]}"
run true 1 "0 passed, 1 failed, 0 skipped" sh "$work/empty.sh"
run - 0 "0 passed, 0 failed, 1 skipped" sh "$work/empty.sh"
run true 0 "3 passed, 0 failed, 0 skipped" sh "$work/good.sh"
run true 1 "2 passed, 1 failed, 0 skipped" sh "$work/bad.sh"
run - 1 "2 passed, 1 failed, 0 skipped" sh "$work/bad.sh"

# A required stage that fails (a build) stops the run, which still ends with
# the stage table and the total line; the stages after it do not run.
out=$(
  . tools/test_runner.sh
  kt_stage suite kt_run_script suite sh "$work/good.sh"
  kt_required_stage build false
  echo "after the failed stage"
)
status=$?
ok=no
[ $status -ne 0 ] && grep -qx 'stage times:' <<<"$out" && grep -qE '^  build +[0-9]+ s$' <<<"$out" &&
  [ "$(tail -n 1 <<<"$out")" = "total: 3 passed, 1 failed, 0 skipped" ] && ! grep -q 'after the failed stage' <<<"$out" &&
  ok=yes
verdict $ok "a failed required stage stops the run (status $status) and prints the stage table and the total" "$out"

# test.sh runs the Ardour suite through this runner, and never exits before
# the total line.
ok=no
grep -qE '^kt_stage ardour kt_run_script ardour bash tests/ardour/run.sh$' test.sh &&
  grep -qE '^\. tools/test_runner\.sh$' test.sh && grep -qE '^kt_total$' test.sh &&
  ! grep -qE '(^|[|&;] *)exit' test.sh && ok=yes
verdict $ok "test.sh sources the runner, runs the Ardour suite through it and never exits before the total" "$(cat test.sh)"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
