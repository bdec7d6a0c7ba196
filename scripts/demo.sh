#!/usr/bin/env bash
# Installs what is missing for it (the Linux build only), builds the library, the
# companion and the sample drivers, and runs each sample's demo on the bundled examples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
cmake --preset demo >/dev/null
cmake --build --preset demo
bin=build/demo/bin
echo
echo "################ the translator driver"
bash samples/translator/run-demo.sh "$bin/translator_driver"
echo
echo "################ the named-argument driver"
bash samples/named/run-demo.sh "$bin/named_driver"
