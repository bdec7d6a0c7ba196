#!/usr/bin/env bash
# Runs the sample translator driver twice: on a bad command line (it shows its help and
# ends with a non-zero status), then on the bundled example models.
# Usage: samples/translator/run-demo.sh [driver]   (default: build/bin/translator_driver)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
driver=${1:-${TRANSLATOR_DRIVER:-$here/../../build/bin/translator_driver}}
if [[ ! -x "$driver" ]]; then
  echo "run-demo.sh: no driver at $driver; build it first (cmake --build build)" >&2
  exit 2
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/translator-demo.XXXXXX")
trap 'rm -rf "$out"' EXIT

# The command as one would type it: arguments with spaces or shell characters in quotes.
shown() {
  local out="" a
  for a in "$@"; do
    if [[ $a =~ ^[A-Za-z0-9_./=:,+@%-]+$ ]]; then out+=" $a"; else out+=" '${a//\'/\'\\\'\'}'"; fi
  done
  printf '%s' "${out# }"
}
step() { printf '\n$ %s\n' "$(shown "$@")"; "$@"; echo "(exit status $?)"; }

echo "== 1. A bad command line: no output file named, so the driver shows its help"
step "$driver" -i "$here/examples/bracket.bxt"

echo
echo "== 1b. Options are case-sensitive: -I is no option"
step "$driver" -I "$here/examples/bracket.bxt" -o "$out/never.bxt"

echo
echo "== 2. The text example, with formats, units and a few switches"
step "$driver" -i "$here/examples/bracket.bxt" -o "$out/bracket copy.bxt" -iformat BXT -oformat BXT \
  -iunit mm -ounit inch -optUnit 8 -noprogress -optHoleFeatures false -optInfoMode DisplayOnly
echo "--- $out/bracket copy.bxt, first lines:"
head -n 3 "$out/bracket copy.bxt"

echo
echo "== 3. The binary example, copied byte for byte"
step "$driver" -i "$here/examples/bracket.bxb" -o "$out/bracket.bxb"
cmp "$here/examples/bracket.bxb" "$out/bracket.bxb" && echo "identical"

echo
echo "== 4. A list file makes -o optional: the start of the input is shown instead"
step "$driver" -L "$out/list.txt" -i "$here/examples/bracket.bxb"

echo
echo "== 5. An input file that does not exist"
step "$driver" -i "$out/missing.bxt" -o "$out/never.bxt"

echo
echo "== 6. An archive input: the companion extracts the bundled assembly, the driver reads"
echo "      its main model, and the temporary directory is gone when the driver exits"
archive="$here/../examples/assembly.zip"
temp="$out/tmp"
mkdir -p "$temp"
TMPDIR="$temp" step "$driver" -iZip "$archive" -o "$out/assembly.bxt"
echo "--- $out/assembly.bxt, first lines:"
head -n 3 "$out/assembly.bxt"
echo "--- left in the temporary folder: $(ls -A "$temp" | wc -l) entries"
TMPDIR="$temp" step "$driver" -iZipWithPathChange "$archive" -o "$out/flat.bxt"
echo "--- left in the temporary folder: $(ls -A "$temp" | wc -l) entries"
