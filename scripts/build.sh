#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures DIR (quick when nothing changed), then builds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
# Paths relative to the checkout, so that another clone of the tree hits the same cache entries.
export CCACHE_BASEDIR="$root"
# A new tree uses Ninja where it is installed: it compiles every library's sources as soon as
# their headers exist, where make waits for each library's dependencies to be built first.
generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$dir" "${generator[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
