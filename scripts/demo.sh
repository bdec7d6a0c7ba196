#!/usr/bin/env bash
# Installs what is missing, builds the library, the companion and the sample drivers,
# and runs each sample's demo on the bundled examples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux
bin=build/linux/bin
echo
echo "################ the translator driver"
bash samples/translator/run-demo.sh "$bin/translator_driver"
echo
echo "################ the named-argument driver"
bash samples/named/run-demo.sh "$bin/named_driver"
