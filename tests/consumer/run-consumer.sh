#!/usr/bin/env bash
# Installs a build into a temporary prefix, then builds the consumer driver against it,
# with find_package and with pkg-config, and runs it (under Wine for the Windows build).
# Usage: run-consumer.sh BUILD_DIR SOURCE_DIR [TOOLCHAIN_FILE]   (a toolchain: the Windows build)
set -euo pipefail
build=$1 source=$2 toolchain=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/qora-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# The package and the .pc must not point back into the build.
if grep -rIl -e "$build" -e "$source" "$prefix"/lib*/cmake "$prefix"/lib*/pkgconfig; then
  echo "FAILED: the installed package names the build or source directory" >&2
  exit 1
fi

# The installed library names its major version and finds the companion beside itself.
if [ -z "$toolchain" ]; then
  dynamic=$(readelf -d "$prefix"/lib*/libQORAopUtilities.so.1)
  grep -q 'Library soname: \[libQORAopUtilities.so.1\]' <<<"$dynamic" || { echo "FAILED: SONAME" >&2; exit 1; }
  grep -q 'Library runpath: \[\$ORIGIN\]' <<<"$dynamic" || { echo "FAILED: RUNPATH" >&2; exit 1; }
  [ -e "$prefix"/lib*/libQORXSampleZipUtilities.so ] || { echo "FAILED: no companion beside the library" >&2; exit 1; }
fi

expected="input: in.bxt"
run() {
  if [ -n "$toolchain" ]; then
    WINEPATH="$prefix/bin" "$source/cmake/wine-run.sh" "$@"
  else
    "$@"
  fi
}

# The build's own compiler flags (a sanitizer build's consumer needs the same runtime).
flags=${QORA_CONSUMER_CXXFLAGS:-}
args=(-DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags")
[ -n "$toolchain" ] && args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
cmake -S "$source/tests/consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "${args[@]}" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
exe=""
[ -z "$toolchain" ] || exe=.exe
out=$(run "$work/cmake-build/consumer$exe" -i in.bxt -o out.bxt | tr -d '\r')  || true
grep -qx "$expected" <<<"$out" || { echo "FAILED (find_package): $out" >&2; exit 1; }
echo "find_package consumer: ok"

# pkg-config as the README says: natively with the library's lib/ as RUNPATH; for Windows
# with MinGW-w64 and -static, the DLLs beside the program.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
if [ -z "$toolchain" ]; then
  # shellcheck disable=SC2046
  # shellcheck disable=SC2086
  g++ -std=c++17 $flags "$source/tests/consumer/consumer.cpp" -o "$work/pc-consumer" $(pkg-config --cflags --libs QORAopUtilities) \
    -Wl,-rpath,"$(pkg-config --variable=libdir QORAopUtilities)"
  out=$("$work/pc-consumer" -i in.bxt -o out.bxt) || true
else
  mkdir "$work/pc"
  # shellcheck disable=SC2046
  x86_64-w64-mingw32-g++-posix -std=c++17 "$source/tests/consumer/consumer.cpp" -o "$work/pc/pc-consumer.exe" \
    $(pkg-config --cflags --libs QORAopUtilities) -static
  cp "$prefix"/bin/*.dll "$work/pc/"
  out=$("$source/cmake/wine-run.sh" "$work/pc/pc-consumer.exe" -i in.bxt -o out.bxt | tr -d '\r') || true
fi
grep -qx "$expected" <<<"$out" || { echo "FAILED (pkg-config): $out" >&2; exit 1; }
echo "pkg-config consumer: ok"
