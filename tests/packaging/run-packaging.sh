#!/usr/bin/env bash
# A packager's build of this checkout: no build type and neither GoogleTest nor Google
# Benchmark gives an optimised build with a message for each part skipped and nothing
# test-only; BUILD_SHARED_LIBS=OFF stops with an error; each install component holds its
# own files; the companion builds alone (cmake -S companion) with the project's warnings.
# Usage: run-packaging.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qora-packaging.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake -S "$source" -B "$work/build" -G Ninja -DQORAOP_BUILD_BENCHMARKS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "the configuration without GoogleTest and Google Benchmark"; }
for said in "-- No CMAKE_BUILD_TYPE given: building Release" \
            "-- GoogleTest not found (Debian: libgtest-dev): the tests are skipped" \
            "-- Google Benchmark not found (Debian: libbenchmark-dev): the benchmarks are skipped"; do
  grep -qxF -- "$said" "$work/configure.log" || { cat "$work/configure.log" >&2; fail "not said: $said"; }
done
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$work/build/CMakeCache.txt" || fail "the build type is not Release"
targets=$(ninja -C "$work/build" -t targets all)
for test_only in qoraop_for_tests qora_test_support options_reference; do
  if grep -q "^$test_only" <<<"$targets"; then fail "the test-only target $test_only is built"; fi
done
cmake --build "$work/build" -j 4 -v >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; fail "the build"; }
grep -q -- '-O3 .*option_loop.cpp' "$work/build.log" || fail "the library is not compiled optimised"
echo "packager's configuration: Release, tests and benchmarks skipped with a message"

# One directory per component: each holds exactly its files.
for component in Runtime Development Samples; do
  cmake --install "$work/build" --prefix "$work/$component" --component "$component" >/dev/null
  (cd "$work/$component" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$work/$component.txt"
done
expect() {  # component, then the expected files
  local component=$1
  shift
  printf '%s\n' "$@" | sort >"$work/expected.txt"
  diff -u "$work/expected.txt" "$work/$component.txt" >&2 || fail "the component $component"
}
expect Runtime lib/libQORAopUtilities.so.1 lib/libQORAopUtilities.so.1.0.0 lib/libQORXSampleZipUtilities.so \
  share/doc/QORAopUtilities/LICENSE
expect Development include/QORAopUtilities.h include/QORAopUtilitiesVersion.h lib/libQORAopUtilities.so \
  lib/cmake/QORAopUtilities/QORAopUtilitiesConfig.cmake lib/cmake/QORAopUtilities/QORAopUtilitiesConfigVersion.cmake \
  lib/cmake/QORAopUtilities/QORAopUtilitiesTargets.cmake lib/cmake/QORAopUtilities/QORAopUtilitiesTargets-release.cmake \
  lib/pkgconfig/QORAopUtilities.pc
expect Samples bin/named_driver bin/translator_driver
grep -q 'licensed under the MIT License' "$work/Development/lib/pkgconfig/QORAopUtilities.pc" || fail "the .pc names no license"
echo "install components: Runtime, Development, Samples"

if cmake -S "$source" -B "$work/static" -G Ninja -DBUILD_SHARED_LIBS=OFF >"$work/static.log" 2>&1; then
  fail "BUILD_SHARED_LIBS=OFF was accepted"
fi
grep -q "QORAopUtilities is built as a shared library only; BUILD_SHARED_LIBS=OFF" "$work/static.log" ||
  { cat "$work/static.log" >&2; fail "BUILD_SHARED_LIBS=OFF without its message"; }
echo "BUILD_SHARED_LIBS=OFF: refused with a message"

# The companion alone, with the project's warning set as errors.
cmake -S "$source/companion" -B "$work/companion" -G Ninja -DQORA_WARNINGS_AS_ERRORS=ON -DQORX_BUILD_TESTS=OFF \
  >"$work/companion.log" 2>&1 && cmake --build "$work/companion" -j 4 -v >>"$work/companion.log" 2>&1 ||
  { tail -n 30 "$work/companion.log" >&2; fail "the companion's standalone build"; }
grep -q -- '-Wsign-conversion .*-Werror .*extract.cpp' "$work/companion.log" ||
  fail "the companion is not built with the project's warning set"
echo "the companion alone: built with the project's warnings as errors"
