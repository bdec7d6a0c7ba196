#!/usr/bin/env bash
# The sample drivers' standard output: a write that fails (a full device) ends the driver
# with a failure and one line on standard error, on every road that prints; and the named
# driver's error comes after the help it refers to when both streams go to one pipe.
# Usage: sample_drivers_output.sh TRANSLATOR_DRIVER NAMED_DRIVER ASSEMBLY_ZIP
set -uo pipefail
translator=$1 named=$2 archive=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/qora-sample-output.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
failures=0

# Each row: the expected line on standard error, then the command.
full_rows=(
  "translator_driver: cannot write the standard output|$translator --help"
  "translator_driver: cannot write the standard output|$translator --version"
  "translator_driver: cannot write the standard output|$translator -i $archive -o $work/out.bxt"
  "translator_driver: cannot write the standard output|$translator -iZip $archive -o $work/zip.bxt"
  "named_driver: cannot write the standard output|$named --help"
  "named_driver: cannot write the standard output|$named -input model.bxt"
  "named_driver: cannot write the standard output|$named -iZip $archive"
)
for row in "${full_rows[@]}"; do
  expected=${row%%|*}
  read -r -a command <<<"${row#*|}"
  "${command[@]}" >/dev/full 2>"$work/err"
  status=$?
  lines=$(wc -l <"$work/err")
  if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] || ! grep -q "^$expected" "$work/err"; then
    echo "FAILED: ${command[*]} >/dev/full: status $status, standard error:" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  fi
done

# The help, then the error that says to look above it.
"$named" -input model.bxt -Output out.bxt >"$work/both" 2>&1
last=$(tail -n 1 "$work/both")
if [ "$last" != "named_driver: the command line was not understood (see the help above)" ] ||
   ! grep -q '^Usage: named_driver' "$work/both"; then
  echo "FAILED: the named driver's error is not after its help in one pipe:" >&2
  cat "$work/both" >&2
  failures=$((failures + 1))
fi

# Nothing of an archive input is left behind when standard output failed.
left=$(find "$work" -maxdepth 1 -name 'QORXzip-*' | wc -l)
if [ "$left" -ne 0 ]; then
  echo "FAILED: $left extraction directories left in $work" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "sample drivers' standard output: ok"
exit $((failures > 0))
