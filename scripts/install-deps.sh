#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# --browser-test: also what the browser test of the web build needs (chromium, and python's
# WebSocket client to drive it over the DevTools protocol).
set -euo pipefail

packages=(build-essential cmake ninja-build lld pkg-config git ccache
          libsqlite3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
          libbullet-dev librecast-dev
          libsdl2-dev libepoxy-dev libimgui-dev libpng-dev fonts-dejavu-core
          xvfb libgl1-mesa-dri libglx-mesa0)
if [ "${1:-}" = "--browser-test" ]; then
  packages+=(chromium python3-websocket)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq || true
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
