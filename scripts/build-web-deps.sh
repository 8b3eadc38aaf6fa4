#!/usr/bin/env bash
# Builds the libraries the game links (SDL2, Bullet, Recast/Detour, SQLite, Dear ImGui) for
# WebAssembly from their Debian source packages with Debian's emscripten. Each library is built
# once per version into its own prefix in the cache (default ~/.cache/breachline-web/<lib>-<version>);
# a prefix whose "done" stamp names this recipe (this script and scripts/web/, hashed) is reused,
# so a changed build option rebuilds. Prints nothing but progress; exits non-zero on failure.
#   BREACHLINE_WEB_CACHE  the cache folder
#   BREACHLINE_WEB_JOBS   parallel compile jobs (default 4)
set -euo pipefail

cache=${BREACHLINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/breachline-web}
jobs=${BREACHLINE_WEB_JOBS:-4}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$cache/src"
recipe=$(cat "$here/$(basename "$0")" "$here"/web/*.cmake | sha256sum | cut -c1-16)

for tool in emcmake emcc apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { echo "error: $tool not found (run scripts/install-deps.sh --web)" >&2; exit 1; }
done

# source_version PACKAGE: the upstream version of the source package apt would fetch.
source_version() {
  local v
  v=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | head -n1)
  [ -n "$v" ] || { echo "error: no source package $1 (is the deb-src entry installed? see scripts/install-deps.sh)" >&2; exit 1; }
  v=${v#*:}
  echo "${v%-*}"
}

# fetch PACKAGE VERSION: unpacks the source package once; prints its folder.
fetch() {
  local dir="$cache/src/$1-$2"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$cache/src/$1-$2.tmp"
    mkdir -p "$cache/src/$1-$2.tmp"
    (cd "$cache/src/$1-$2.tmp" && apt-get source -qq "$1" >/dev/null 2>&1) ||
      { echo "error: apt-get source $1 failed" >&2; exit 1; }
    local unpacked
    unpacked=$(find "$cache/src/$1-$2.tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
    mv "$unpacked" "$dir"
    rm -rf "$cache/src/$1-$2.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# cmake_build SOURCE PREFIX [cmake args...]: configure with emcmake, build and install.
cmake_build() {
  local src=$1 prefix=$2; shift 2
  local bld="$prefix.build"
  rm -rf "$bld" "$prefix"
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$prefix.log" 2>&1 &&
    cmake --build "$bld" -j "$jobs" >>"$prefix.log" 2>&1 &&
    cmake --install "$bld" >>"$prefix.log" 2>&1 ||
    { echo "error: building $(basename "$prefix") failed; see $prefix.log" >&2; tail -n 20 "$prefix.log" >&2; exit 1; }
  rm -rf "$bld"
  echo "$recipe" >"$prefix/done"
}

# The libraries' own build files, for the two that have none usable for the web.
write_small_cmake() {
  local dir=$1 name=$2
  cp "$here/web/$name.cmake" "$dir/CMakeLists.txt"
}

build_lib() {
  local pkg=$1 name=$2; shift 2
  local version prefix src
  version=$(source_version "$pkg")
  prefix="$cache/$name-$version"
  if [ "$(cat "$prefix/done" 2>/dev/null)" = "$recipe" ]; then return 0; fi
  echo "Building $name $version for the web into $prefix"
  src=$(fetch "$pkg" "$version")
  case $name in
    sqlite)
      # The one-file amalgamation is generated on the host (tclsh), then compiled for the web.
      if [ ! -f "$src/sqlite3.c" ]; then
        (cd "$src" && mkdir -p host && cd host && ../configure --disable-tcl >/dev/null 2>&1 &&
          make sqlite3.c >/dev/null 2>&1 && cp sqlite3.c sqlite3.h ..) ||
          { echo "error: generating the SQLite amalgamation failed (tclsh needed)" >&2; exit 1; }
      fi
      write_small_cmake "$src" sqlite ;;
    imgui) write_small_cmake "$src" imgui ;;
  esac
  cmake_build "$src" "$prefix" "$@"
}

build_lib libsdl2 sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF
build_lib bullet bullet -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF
build_lib recastnavigation recast -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
  -DRECASTNAVIGATION_EXAMPLES=OFF
build_lib sqlite3 sqlite
sdl_prefix="$cache/sdl2-$(source_version libsdl2)"
build_lib imgui imgui -DSDL2_PREFIX="$sdl_prefix"

# The prefixes, for the game's configure step.
for p in "libsdl2 sdl2" "bullet bullet" "recastnavigation recast" "sqlite3 sqlite" "imgui imgui"; do
  set -- $p
  echo "$2=$cache/$2-$(source_version "$1")"
done >"$cache/prefixes.txt"
