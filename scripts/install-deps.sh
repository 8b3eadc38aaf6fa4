#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# --browser-test: also what the browser test of the web build needs (chromium, and python's
# WebSocket client to drive it over the DevTools protocol).
set -euo pipefail

packages=(build-essential cmake ninja-build lld pkg-config git ccache
          libsqlite3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
          libbullet-dev librecast-dev
          libsdl2-dev libepoxy-dev libimgui-dev libpng-dev fonts-dejavu-core
          xvfb libgl1-mesa-dri libglx-mesa0
          emscripten dpkg-dev tcl)  # the web build: the compiler, `apt-get source`, SQLite's generator
if [ "${1:-}" = "--browser-test" ]; then
  packages+=(chromium python3-websocket)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The web build compiles the libraries from Debian's source packages: `apt-get source` needs a
# deb-src entry for the same archive the machine installs from. It is added beside the
# machine's own entries, once (deb822 stanzas and one-line entries alike).
src_list=/etc/apt/sources.list.d/breachline-src.sources
need_src=0
if [ ! -f "$src_list" ] && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  need_src=1
fi
[ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ] && exit 0

[ ${#missing[@]} -eq 0 ] || echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ $need_src -eq 1 ]; then
  entries=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # Each stanza that lists binary packages, again for their sources.
      awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/Enabled: *no/ {
             gsub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -n 's/^deb \(.*\)$/Types: deb-src\nURIs: \1\n/p' "$f" | awk '
        /^URIs: / { n = split(substr($0, 7), w, " "); opts = ""; i = 1
                    if (w[1] ~ /^\[/) { while (w[i] !~ /\]$/) i++; i++ }
                    print "URIs: " w[i]; print "Suites: " w[i + 1]; c = ""
                    for (j = i + 2; j <= n; j++) c = c " " w[j]; print "Components:" c; next }
        { print }'
    done)
  if [ -n "$entries" ]; then
    echo "Adding the source entries of the machine's Debian archive ($src_list)"
    printf '%s\n' "$entries" | "${as_root[@]}" tee "$src_list" >/dev/null
  fi
fi
"${as_root[@]}" apt-get update -qq || true
[ ${#missing[@]} -eq 0 ] || "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
