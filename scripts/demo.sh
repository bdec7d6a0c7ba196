#!/usr/bin/env bash
# Installs what is missing, builds the library and the sample drivers, and runs each
# sample's demo on the bundled examples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux
bin=build/linux/bin
shopt -s nullglob
demos=(samples/*/run-demo.sh)
if [ ${#demos[@]} -eq 0 ]; then
  echo "No sample driver yet."
  exit 0
fi
for demo in "${demos[@]}"; do
  echo
  echo "################ $demo"
  bash "$demo" "$bin"
done
