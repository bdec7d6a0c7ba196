#!/usr/bin/env bash
# Builds and runs every test: Linux (with the sample drivers under valgrind), Linux under
# the sanitizers, the Windows DLL cross-built with MinGW-w64 and run under a private Wine
# prefix, and a short run of every fuzz target.
# Usage: scripts/test-all.sh [linux] [linux-asan] [windows] [fuzz]   (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux linux-asan windows fuzz)
bash scripts/install-deps.sh "${presets[@]}"

for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  if [ "$preset" = windows ]; then
    # The static MinGW libzip and ISA-L of the companion DLL (cache hits after the first run).
    bash scripts/build-libzip-mingw.sh
    bash scripts/build-isal-mingw.sh
    WINEPREFIX=$(cmake/wine-prefix.sh start)
    export WINEPREFIX
    trap 'cmake/wine-prefix.sh stop "$WINEPREFIX"' EXIT
    cmake --workflow --preset windows
    cmake/wine-prefix.sh stop "$WINEPREFIX"
    trap - EXIT
  elif [ "$preset" = fuzz ]; then
    bash scripts/fuzz.sh 20000
  else
    cmake --workflow --preset "$preset"
  fi
done
echo "=== all test suites passed: ${presets[*]} ==="
