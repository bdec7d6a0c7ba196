#!/usr/bin/env bash
# Builds a driver project that takes this checkout in as a sub-project (FetchContent from
# the local checkout, or add_subdirectory), runs it with -iZip on the bundled example
# archive, and checks what the parent project gets: the companion beside the library,
# nothing of this project in the parent's install.
# Usage: run-subproject.sh FetchContent|add_subdirectory SOURCE_DIR [TOOLCHAIN_FILE [LIBZIP_PREFIX]]
set -euo pipefail
inclusion=$1 source=$2 toolchain=${3:-} libzip=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/qora-subproject.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The build's own compiler flags (a sanitizer build's driver needs the same runtime).
flags=${QORA_CONSUMER_CXXFLAGS:-}
args=(-DQORA_SOURCE_DIR="$source" -DQORA_INCLUSION="$inclusion" -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
      -DCMAKE_SHARED_LINKER_FLAGS="$flags")
[ -z "$toolchain" ] || args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
[ -z "$libzip" ] || args+=(-DQORX_LIBZIP_MINGW_PREFIX="$libzip")
cmake -S "$source/tests/subproject" -B "$work/build" -G Ninja "${args[@]}" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j 4 >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }

library=$(sed -n 's/^library=//p' "$work/build/built-files.txt")
companion=$(sed -n 's/^companion=//p' "$work/build/built-files.txt")
[ -f "$companion" ] || { echo "FAILED: no companion at $companion" >&2; exit 1; }
if [ "$(dirname "$library")" != "$(dirname "$companion")" ]; then
  echo "FAILED: the companion ($companion) is not beside the library ($library)" >&2
  exit 1
fi

exe=$work/build/archive_driver
if [ -n "$toolchain" ]; then
  exe=$exe.exe
  for dll in QORAopUtilities.dll QORXSampleZipUtilities.dll; do
    [ -f "$work/build/$dll" ] || { echo "FAILED: $dll was not copied beside the driver" >&2; exit 1; }
  done
  out=$("$source/cmake/wine-run.sh" "$exe" -iZip "$source/samples/examples/assembly.zip" -o out.bxt | tr -d '\r') || {
    echo "FAILED: the driver ended with status $? and said: $out" >&2; exit 1; }
else
  # The sanitizers' dlopen interceptor hides the library's $ORIGIN RUNPATH.
  if [[ "$flags" == *-fsanitize* ]]; then export LD_LIBRARY_PATH=$(dirname "$companion"); fi
  out=$("$exe" -iZip "$source/samples/examples/assembly.zip" -o out.bxt) || {
    echo "FAILED: the driver ended with status $? and said: $out" >&2; exit 1; }
fi
grep -qx "model: # bxt text model: assembly" <<<"$out" || { echo "FAILED: $out" >&2; exit 1; }
echo "$inclusion: -iZip ok"

# The parent's install holds the parent's program, nothing of this project's.
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
stray=$(cd "$work/prefix" && find . -type f ! -name 'archive_driver*' | sort)
if [ -n "$stray" ]; then
  echo "FAILED: the parent's install holds files of the sub-project:" >&2
  echo "$stray" >&2
  exit 1
fi
echo "$inclusion: the parent's install holds only its own program"
