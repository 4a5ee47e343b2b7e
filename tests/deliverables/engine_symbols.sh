#!/usr/bin/env bash
# The engine calls nothing outside itself but memory fill and copy (and the
# compiler's own arithmetic helpers on armhf): no allocation, no locks, no
# exceptions, no mathematics library.
set -u
nm=${1:?usage: engine_symbols.sh NM LIBRARY}
library=${2:?usage: engine_symbols.sh NM LIBRARY}
defined=$("$nm" --defined-only --format=posix "$library" | awk 'NF >= 2 && $1 !~ /:$/ {print $1}' | sort -u)
undefined=$("$nm" -u --format=posix "$library" | awk 'NF >= 2 && $1 !~ /:$/ {print $1}' | sort -u)
external=$(comm -23 <(echo "$undefined") <(echo "$defined"))
allowed='^(memset|memcpy|memmove|_GLOBAL_OFFSET_TABLE_|__aeabi_[a-z0-9]+)$'
unexpected=$(grep -vE "$allowed" <<<"$external" | grep -v '^$')
if [ -n "$unexpected" ]; then
  echo "the engine calls outside itself:"
  echo "$unexpected"
  exit 1
fi
echo "engine's outside calls: $(echo $external)"
