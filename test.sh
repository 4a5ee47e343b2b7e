#!/usr/bin/env bash
# The whole test suite: native, ASan+UBSan, aarch64 and armhf under qemu,
# the checks of the three plug-in files, the house format, the reliability
# runs and the real-host suite. Exits non-zero on any failure. Each stage
# prints its start and duration; the last lines are the stage times and
# "total: N passed, N failed, N skipped".
#
# CI=true   a suite that cannot run here (Ardour cannot be installed, ...)
#           fails the run; without it, it is counted as skipped
# KT_JOBS   parallel build and test jobs (default: every core)
# KT_FUZZ_SECONDS  seconds per fuzz target (default 40)
set -uo pipefail
cd "$(dirname "$0")"
. tools/test_runner.sh
kt_required_stage packages bash tools/ensure_packages.sh

# Ardour (for the real-host suite) downloads and installs while the builds
# use the cores; its suite waits for it.
mkdir -p build
bash tests/ardour/run.sh --install-only >build/ardour-install.log 2>&1 </dev/null &
ardour_install=$!
# A run that stops early (a failed build) does not leave it running.
trap 'kill "$ardour_install" 2>/dev/null; wait "$ardour_install" 2>/dev/null' EXIT

for variant in native asan aarch64 armhf; do
  kt_required_stage "build $variant" bash tools/build_variants.sh "$variant"
done

# Under qemu, cases named Heavy are left to the native runs (about 20x
# slower); the sanitizer run leaves them out too, and the generated.* cases
# (the generators' checks, which the native run makes).
kt_stage "tests asan" kt_run_ctest asan -E 'Heavy|^generated\.'
kt_stage "tests aarch64" kt_run_ctest aarch64 -E Heavy
kt_stage "tests armhf" kt_run_ctest armhf -E Heavy
kt_stage "tests native" kt_run_ctest native

# Suites outside ctest.
kt_stage format kt_run_script format bash tools/check_format.sh
kt_stage reliability kt_run_script reliability bash tests/reliability/run.sh
kt_stage "ardour install" wait "$ardour_install"
sed 's/^/  /' build/ardour-install.log
kt_stage ardour kt_run_script ardour bash tests/ardour/run.sh

kt_total
