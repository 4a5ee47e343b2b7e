#!/usr/bin/env bash
# The plug-in in a real host: Ardour 7, headless. Ardour scans the native
# plug-in, a session plays pattern.txt through it over four programs (three
# program changes come from the MIDI stream), exports it, and is saved and
# reopened. Every exported frame is compared with our own host's render of
# the same MIDI at the same frames and block size, made now from the same
# plug-in file; the reopened session must give back its chunk byte for byte
# and play the same audio.
#
# Installs Ardour with apt-get when it is missing; when that cannot be done
# it says so and exits with status 77, "cannot run here" (./test.sh counts
# that as skipped, or as failed with CI=true). Ardour's cache and
# configuration live in a temporary HOME that is removed afterwards.
#
#   bash tests/ardour/run.sh                 the suite
#   bash tests/ardour/run.sh --install-only  only install Ardour if missing
#   KT_ARDOUR_DIR=DIR                        Ardour's programs from DIR, never
#                                            installed (default /usr/lib/ardour7)
#   KT_ARDOUR_KEEP=1                         keep the temporary folder (unset,
#                                            empty or 0: it is removed)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
plugin_file=$root/dist/native/KestruneTessaly.so
host=$root/build/native/tools/host
ardour=${KT_ARDOUR_DIR:-/usr/lib/ardour7}
install_only=
[ "${1:-}" != --install-only ] || install_only=1
plugin_name="Kestrune Tessaly"

rate=48000
cycle=256          # the session's engine cycle, so the luasession exports' block size
export_block=1024  # ardour7-export always renders in blocks of this size
export_offset=256  # and its file holds the session's frame k at frame k + 256, whatever the session's cycle
frames=180000      # the session range and the export length (3.75 s)
program=7          # the factory program the session starts on
# Set after the program: state beyond the program itself. Decay and Tune are
# read when a pad is hit. (Space, Drive and Level glide on a sounding kit, so
# a change made in the block of the first note sounds a little different from
# one made a block earlier, as Ardour makes it.)
params=(4=0.8125 7=0.625)

started=$SECONDS
passed=0
failed=0
pass() { echo "ardour: PASS $1: $2"; passed=$((passed + 1)); }
fail() { echo "ardour: FAIL $1: $2"; failed=$((failed + 1)); }
finish() {
  echo "ardour: run time $((SECONDS - started)) s"
  echo "ardour: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
skip() {
  echo "ardour: cannot run: $1"
  exit 77
}

# --- Ardour itself ----------------------------------------------------------
install_ardour() {
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null && sudo -n true 2>/dev/null || return 1
    sudo=(sudo -n)
  fi
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  echo "ardour: installing Ardour (apt-get install --no-install-recommends ardour)"
  timeout 1200 "${apt[@]}" install -y -qq --no-install-recommends ardour </dev/null >"$1" 2>&1 ||
    { timeout 600 "${apt[@]}" update -qq </dev/null >>"$1" 2>&1 &&
      timeout 1200 "${apt[@]}" install -y -qq --no-install-recommends ardour </dev/null >>"$1" 2>&1; }
}
if [ ! -x $ardour/luasession ]; then
  [ -z "${KT_ARDOUR_DIR:-}" ] || skip "$ardour/luasession is missing (KT_ARDOUR_DIR=$KT_ARDOUR_DIR)"
  log=$(mktemp)
  install_started=$SECONDS
  if ! install_ardour "$log" || [ ! -x $ardour/luasession ]; then
    tail -n 5 "$log" | sed 's/^/ardour:   /'
    rm -f "$log"
    skip "Ardour 7 is not installed and cannot be installed here (Debian package 'ardour', root or sudo needed)"
  fi
  rm -f "$log"
  echo "ardour: installed Ardour in $((SECONDS - install_started)) s"
fi
for tool in $ardour/luasession $ardour/ardour-vst-scanner $ardour/utils/ardour7-export; do
  [ -x "$tool" ] || skip "$tool is missing from the installed Ardour"
done
[ -z "$install_only" ] || exit 0
if [ ! -f "$plugin_file" ] || [ ! -x "$host" ]; then
  fail build "$plugin_file and $host are needed: build the native variant first"
  finish
fi

# --- a private world for Ardour ---------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/kt-ardour.XXXXXX")
trap 'case ${KT_ARDOUR_KEEP:-0} in 0) rm -rf "$work" ;; *) echo "ardour: kept $work" ;; esac' EXIT
mkdir -p "$work/home" "$work/plugins" "$work/data/scripts" "$work/data/export" "$work/out"
# Only what Ardour needs, nothing of the caller's environment.
in_ardour=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache"
  XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  ARDOUR_DATA_PATH="$work/data:/usr/share/ardour7" ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=$ardour
  LD_LIBRARY_PATH=$ardour LXVST_PATH="$work/plugins")
check() { python3 "$here/check.py" "$@"; }
# Runs a step quietly; on failure shows the end of its log.
step() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 </dev/null
  step_status=$?
  [ $step_status -ne 0 ] || return 0
  local program=
  for arg in "$@"; do
    case $arg in /*) [ -n "$program" ] || program=$arg ;; esac
  done
  echo "ardour:   exit status $step_status from ${program:-$1}"
  tail -n 15 "$log" | sed 's/^/ardour:   | /'
  return 1
}

# Ardour 7.3 now and then hangs for good as an export starts (its butler and
# process threads wait on each other; no thread is in the plug-in then), so each
# Ardour run has a short timeout (a run takes a few seconds), and one that
# timed out is tried again, up to five times in all, after RESET (a command)
# puts its input back.
ardour_run() {  # LOG RESET COMMAND...
  local log=$1 reset=$2
  shift 2
  local try
  for try in 1 2 3 4 5; do
    $reset
    if step "$log" "${in_ardour[@]}" timeout -k 10 30 "$@"; then
      [ $try -eq 1 ] || echo "ardour:   done at attempt $try"
      return 0
    fi
    [ $step_status -eq 124 ] || [ $step_status -eq 137 ] || return 1
    echo "ardour:   timed out (attempt $try of 5)"
  done
  return 1
}

cp "$plugin_file" "$work/plugins/"
plugin=$work/plugins/$(basename "$plugin_file")
# The scanner takes a cache stamped in the same second as the plug-in for stale.
touch -d "@$(($(date +%s) - 60))" "$plugin"
cp "$here"/export/* "$work/data/export/"
if ! check source "$here/pattern.txt" "$here/pattern_source.lua.in" >"$work/data/scripts/kt_pattern_source.lua" ||
  ! pattern=$(check pattern "$here/pattern.txt"); then
  fail pattern "cannot read $here/pattern.txt"
  finish
fi

# --- our own host's renders -------------------------------------------------
# Long enough to cover the exports and any offset the search may find.
param_args=()
for p in "${params[@]}"; do param_args+=(--param "$p"); done
render() {
  local out=$1 block=$2 prog=$3
  shift 3
  step "$work/out/$(basename "$out").log" timeout 300 "$host" render "$plugin" --program "$prog" "$@" --pattern "$pattern" \
    --rate $rate --block "$block" --tail 1.2 --out "$out"
}
if ! render "$work/host-$cycle.wav" $cycle $program "${param_args[@]}" ||
  ! render "$work/host-$export_block.wav" $export_block $program "${param_args[@]}" ||
  ! render "$work/host-$cycle-program-only.wav" $cycle $program ||
  ! render "$work/host-$cycle-program0.wav" $cycle 0; then
  fail host-render "our host could not render the pattern"
  finish
fi

# --- scan --------------------------------------------------------------------
if step "$work/out/scan.log" "${in_ardour[@]}" timeout -k 10 60 $ardour/ardour-vst-scanner -f -v "$plugin"; then
  caches=("$work"/home/.cache/ardour7/vst/*.v2i)
  if [ ${#caches[@]} -eq 1 ] && [ -f "${caches[0]}" ] && line=$(check scan "${caches[0]}"); then
    pass scan "ardour-vst-scanner: $line"
  else
    fail scan "no usable scan record: ${line:-${caches[*]}}"
    finish
  fi
else
  fail scan "ardour-vst-scanner failed on $plugin"
  finish
fi

# --- a new session, saved and exported in the same run ------------------------
session=$work/session
name=kt
new_session() { rm -rf "$session"; }
if ardour_run "$work/out/create.log" new_session $ardour/luasession "$here/session.lua" create "$session" $name \
  $rate $cycle $frames "$work/live.wav" "$plugin_name" $program "${params[@]}"; then
  listed=$(grep -m1 '^session: plugin ' "$work/out/create.log" | sed 's/^session: //')
  if grep -q "category Instrument, 0 audio inputs, 2 audio outputs, 1 MIDI inputs" <<<"$listed"; then
    pass session "a new session lists $listed; a MIDI track plays it from program $program with ${params[*]}"
  else
    fail session "the session lists the plug-in as: ${listed:-nothing}"
  fi
else
  fail session "luasession could not create, save and export the session"
  finish
fi

if line=$(check compare "$work/live.wav" "$work/host-$cycle.wav" --offset 0); then
  pass live-export "luasession export in $cycle-frame cycles against our host in blocks of $cycle: $line"
else
  fail live-export "luasession export in $cycle-frame cycles against our host in blocks of $cycle: $line"
fi

# --- save, reopen, save again ------------------------------------------------
chunk_line=$(check chunk "$session/$name.ardour") || fail chunk "the saved session holds no chunk: $chunk_line"
cp "$session/$name.ardour" "$work/saved.ardour"
range_line=$(check range "$session/$name.ardour" $frames $rate) || fail range "$range_line"

cp "$session/$name.ardour" "$work/to-reopen.ardour"
as_saved() { cp "$work/to-reopen.ardour" "$session/$name.ardour"; }
if ardour_run "$work/out/reopen.log" as_saved $ardour/luasession "$here/session.lua" reopen "$session" $name \
  $rate $cycle $frames "$work/reopened.wav"; then
  if line=$(check same-chunk "$work/saved.ardour" "$session/$name.ardour"); then
    pass chunk "saved ($chunk_line), reopened and saved again: $line"
  else
    fail chunk "saved ($chunk_line), reopened and saved again: $line"
  fi
  # Ardour sets the saved parameter values, then program 0, then the chunk:
  # without the chunk the session would play program 0.
  if line=$(check compare "$work/reopened.wav" "$work/live.wav" --offset 0) &&
    lost=$(check differ "$work/host-$cycle.wav" "$work/host-$cycle-program0.wav") &&
    only=$(check differ "$work/host-$cycle.wav" "$work/host-$cycle-program-only.wav"); then
    pass reopened-export "the reopened session against the first export: $line; as controls, program 0: $lost; \
program $program without ${params[*]}: $only"
  else
    fail reopened-export "the reopened session against the first export: $line ${lost:-} ${only:-}"
  fi
else
  fail chunk "luasession could not reopen, save and export the session"
  fail reopened-export "no export from the reopened session"
fi

# --- ardour7-export: the session range in blocks of 1024 -----------------------
# Called directly: the /usr/bin wrapper overwrites ARDOUR_DATA_PATH.
if ardour_run "$work/out/export.log" true $ardour/utils/ardour7-export -b float -o "$work/export.wav" \
  "$session" $name; then
  if line=$(check compare "$work/export.wav" "$work/host-$export_block.wav" --find $export_offset); then
    pass ardour7-export "($range_line) in blocks of $export_block against our host in blocks of $export_block: $line"
  else
    fail ardour7-export "in blocks of $export_block against our host in blocks of $export_block: $line"
  fi
else
  fail ardour7-export "ardour7-export could not render the session"
fi

finish
