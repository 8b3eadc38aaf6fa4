#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures DIR (quick when nothing changed), then builds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
# Paths relative to the checkout, so that another clone of the tree hits the same cache entries.
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
