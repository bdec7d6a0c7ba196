#!/usr/bin/env bash
# Runs the sample named-argument driver on good and bad command lines.
# Usage: samples/named/run-demo.sh [driver]   (default: build/bin/named_driver)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
driver=${1:-${NAMED_DRIVER:-$here/../../build/bin/named_driver}}
if [[ ! -x "$driver" ]]; then
  echo "run-demo.sh: no driver at $driver; build it first (cmake --build build)" >&2
  exit 2
fi

# The command as one would type it: arguments with spaces or shell characters in quotes.
shown() {
  local out="" a
  for a in "$@"; do
    if [[ $a =~ ^[A-Za-z0-9_./=:,+@%-]+$ ]]; then out+=" $a"; else out+=" '${a//\'/\'\\\'\'}'"; fi
  done
  printf '%s' "${out# }"
}
step() { printf '\n$ %s\n' "$(shown "$@")"; "$@" 2>&1; echo "(exit status $?)"; }

# A model to read, under a name with a space: the translator sample's bundled example.
models=$(mktemp -d "${TMPDIR:-/tmp}/named-demo-models.XXXXXX")
trap 'rm -rf "$models"' EXIT
cp "$here/../translator/examples/bracket.bxt" "$models/bracket model.bxt"

echo "== 1. A good command line: every option, in any order"
step "$driver" -input "$models/bracket model.bxt" -output out.bxt -tolerance 0.0005 -verbosity 2 \
  -overwrite TRUE -ids 3,17,42

echo
echo "== 2. Only the input: the other options keep the driver's defaults"
step "$driver" -input "$here/../translator/examples/bracket.bxt"

echo
echo "== 3. A bad command line: names are case-sensitive, so -Output is no option"
step "$driver" -input bracket.bxt -Output out.bxt

echo
echo "== 4. A value is missing: the pairs shift and -tolerance becomes a value"
step "$driver" -input bracket.bxt -output -tolerance 0.5

echo
echo "== 5. A bad list of ids"
step "$driver" -input bracket.bxt -ids 3,,42

echo
echo "== 6. An archive input: the companion extracts the bundled assembly and answers -i"
echo "      with its main model; the temporary directory is gone when the driver exits"
temp=$(mktemp -d "${TMPDIR:-/tmp}/named-demo.XXXXXX")
TMPDIR="$temp" step "$driver" -iZip "$here/../examples/assembly.zip" -verbosity 1
echo "--- left in the temporary folder: $(ls -A "$temp" | wc -l) entries"
rm -rf "$temp"
