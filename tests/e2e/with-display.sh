#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (so a test never depends on, or disturbs, the
# desktop it is started from). Exits 77, which ctest counts as skipped, when there is no xvfb-run.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipped"
  exit 77
fi
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
