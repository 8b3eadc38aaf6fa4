#!/usr/bin/env bash
# with-display.sh COMMAND [ARGS...]: runs COMMAND under a private X server (Xvfb) with Mesa's
# software OpenGL renderer and a silent audio driver, so that windowed tests and benchmarks run
# on machines without a display. When no X server can be started, COMMAND still runs, with
# BREACHLINE_NO_DISPLAY set to the reason: the windowed tests then skip and say so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# Mesa and the X libraries keep some allocations for the life of the process; under
# AddressSanitizer their leaks are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tests/platform/window/lsan.supp"

if ! command -v Xvfb >/dev/null 2>&1; then
  export BREACHLINE_NO_DISPLAY="Xvfb is not installed (scripts/install-deps.sh installs it)"
  unset DISPLAY
  exec "$@"
fi

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# -displayfd picks a free display number and writes it once the server accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 300); do  # up to 30 s on a busy machine
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -s "$tmp/display" ]; then
  export DISPLAY=":$(tr -d '[:space:]' < "$tmp/display")"
  unset BREACHLINE_NO_DISPLAY
else
  export BREACHLINE_NO_DISPLAY="Xvfb did not start: $(tail -n 1 "$tmp/xvfb.log" 2>/dev/null || echo 'no reason given')"
  unset DISPLAY
fi
set +e
"$@"
status=$?
set -e
exit $status
