#!/usr/bin/env bash
# Stands for the Qt host's tests where Qt 6 was not found at configure time: ctest counts it as
# skipped (exit 77), and in CI, where every tool must be there, as failed.
echo "Qt 6 was not found when the build was configured (install qt6-base-dev)"
[ "${CI:-}" = true ] && exit 1
exit 77
