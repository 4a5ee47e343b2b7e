#!/usr/bin/env bash
# Fails when clang-format would change a tracked C++ file (folders whose
# .clang-format disables formatting, such as the generated tables, pass),
# and names each such file. One clang-format call checks all the files
# (xargs splits the list only if it outgrows a command line).
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is missing" >&2
  exit 1
fi
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(git ls-files -z '*.cpp' '*.h')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run -Werror >"$log" 2>&1
rc=$?
# Each change clang-format would make is reported as FILE:LINE:COLUMN: error: ...
mapfile -t bad < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: .*/\1/p' "$log" | sort -u)
for file in "${bad[@]}"; do
  echo "not in the house style: $file (clang-format -i $file)"
done
if [ "$rc" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  # clang-format failed without naming a file (an unreadable file, a bad
  # .clang-format): every file counts as unchecked.
  head -n 20 "$log"
  echo "format: 0 passed, ${#files[@]} failed"
  exit 1
fi
echo "format: $((${#files[@]} - ${#bad[@]})) passed, ${#bad[@]} failed"
[ "${#bad[@]}" -eq 0 ] && [ "$rc" -eq 0 ]
