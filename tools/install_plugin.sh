#!/usr/bin/env bash
# Installs a built library: SOURCE is copied beside DESTINATION and renamed
# over it. A host that has the old file loaded keeps its mapping of the old
# file intact (copying over it in place would rewrite, or cut short, the
# pages that host is running: a bus error or garbage).
#
#   tools/install_plugin.sh SOURCE DESTINATION
set -euo pipefail
src=${1:?usage: install_plugin.sh SOURCE DESTINATION}
dest=${2:?usage: install_plugin.sh SOURCE DESTINATION}
dir=$(dirname "$dest")
mkdir -p "$dir"
tmp=$(mktemp -u "$dir/.$(basename "$dest").XXXXXX")
trap 'rm -f "$tmp"' EXIT
cp "$src" "$tmp"
mv -f "$tmp" "$dest"
