#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (so a test never depends on, or disturbs, the
# desktop it is started from). Exits 77, which ctest counts as skipped, when there is no xvfb-run;
# in CI, where every tool must be there, that fails instead.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  [ "${CI:-}" = true ] && { echo "xvfb-run is not installed: failed"; exit 1; }
  echo "xvfb-run is not installed: skipped"
  exit 77
fi
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
