#!/usr/bin/env bash
# Fails when clang-format would change a tracked C++ file (folders whose
# .clang-format disables formatting, such as the generated tables, pass).
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is missing" >&2
  exit 1
fi
bad=0
checked=0
while IFS= read -r file; do
  checked=$((checked + 1))
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not in the house style: $file (clang-format -i $file)"
    bad=$((bad + 1))
  fi
done < <(git ls-files '*.cpp' '*.h')
echo "format: $((checked - bad)) passed, $bad failed"
[ "$bad" -eq 0 ]
