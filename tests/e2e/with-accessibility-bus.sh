#!/usr/bin/env bash
# Runs a command on a private D-Bus session of its own, with GTK programs started under it
# reporting to the accessibility bus (which the session starts when a reader first asks for it),
# as they would on a desktop with a screen reader. What it needs and does not find makes it exit
# 77, which ctest counts as skipped, or fail in CI, where every tool must be there.
set -euo pipefail
missing() {
  echo "$1 is not installed: $([ "${CI:-}" = true ] && echo failed || echo skipped)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
command -v dbus-run-session >/dev/null 2>&1 || missing dbus-run-session
[ -x /usr/libexec/at-spi-bus-launcher ] || missing at-spi2-core
/usr/bin/python3 -c "import pyatspi" >/dev/null 2>&1 || missing python3-pyatspi
export NO_AT_BRIDGE=0
exec dbus-run-session -- "$@"
