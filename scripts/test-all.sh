#!/usr/bin/env bash
# Builds and runs every test: Linux, Linux under the sanitizers, and the Windows DLL
# cross-built with MinGW-w64 and run under a private Wine prefix.
# Usage: scripts/test-all.sh [linux] [linux-asan] [windows]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux linux-asan windows)

for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  if [ "$preset" = windows ]; then
    WINEPREFIX=$(cmake/wine-prefix.sh start)
    export WINEPREFIX
    trap 'cmake/wine-prefix.sh stop "$WINEPREFIX"' EXIT
    cmake --workflow --preset windows
    cmake/wine-prefix.sh stop "$WINEPREFIX"
    trap - EXIT
  else
    cmake --workflow --preset "$preset"
  fi
done
echo "=== all test suites passed: ${presets[*]} ==="
