#!/usr/bin/env bash
# build-web.sh [DIR] [cmake options...]: the game as a web page in DIR (default build-web/):
# index.html, index.js (the loader), index.wasm and index.data (the packed font). Builds the
# libraries for the web first when the cache lacks them (scripts/build-web-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-web}
[ $# -gt 0 ] && shift
command -v emcmake >/dev/null || { echo "error: emscripten is not installed (scripts/install-deps.sh --web)" >&2; exit 1; }
cache=${BREACHLINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/breachline-web}
BREACHLINE_WEB_CACHE=$cache "$root/scripts/build-web-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$root"
# Emscripten's JavaScript tools need acorn, which Debian keeps in /usr/share/nodejs (a Node.js
# from elsewhere does not look there).
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
emcmake cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DBREACHLINE_WEB_DEPS="$cache" "$@" >/dev/null
cmake --build "$dir" -j "$jobs" --target breachline

# The desktop figure for the page's benchmark (index.html?bench), from the native build when
# there is one: the same arena frames, timed the same way.
native=${BREACHLINE_NATIVE_BUILD:-$root/build}
if [ -f "$native/CMakeCache.txt" ] && cmake --build "$native" --target bench_arena_timing >/dev/null 2>&1 &&
   "$native/bench/bench_arena_timing" --json >"$dir/native-arena.json.tmp" 2>/dev/null; then
  mv "$dir/native-arena.json.tmp" "$dir/native-arena.json"
else
  rm -f "$dir/native-arena.json.tmp"
fi
