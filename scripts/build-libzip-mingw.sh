#!/usr/bin/env bash
# Builds libzip as a static library for Windows x86-64 with MinGW-w64, from Debian's own
# source package, and installs it into a cached prefix that the Windows build links.
#
# Usage: scripts/build-libzip-mingw.sh [--test] [PREFIX]
#   PREFIX  default: ${QORA_DEPS_CACHE:-$HOME/.cache/qoraop}/libzip-mingw
#   --test  afterwards (on a cache hit too) link a small program against the result
#           and run it under Wine on an archive made by zip
#
# A prefix whose stamp file records this recipe is a cache hit: the script then does
# nothing. Runs as root on Debian 12 (it installs packages and enables deb-src entries).
#
# Consuming the result from CMake with cmake/mingw-w64-x86_64.cmake:
#   set(ZLIB_USE_STATIC_LIBS ON)     # libz.a, not the import library libz.dll.a
#   find_package(ZLIB REQUIRED)      # first: libzip's exported target names ZLIB::ZLIB
#   find_package(libzip 1.7 CONFIG REQUIRED PATHS <PREFIX> NO_DEFAULT_PATH)
#   target_link_libraries(app PRIVATE libzip::zip)
# libzip::zip's link interface is advapi32, bcrypt and ZLIB::ZLIB; the installed
# zipconf.h defines ZIP_STATIC. By hand: -I<PREFIX>/include <PREFIX>/lib/libzip.a
# /usr/x86_64-w64-mingw32/lib/libz.a -lbcrypt -ladvapi32 (or pkg-config --static).
set -euo pipefail

RECIPE="libzip-mingw-static recipe 1"   # bump when the build options change
EXPECTED_VERSION=1.7.3
MINGW_ROOT=/usr/x86_64-w64-mingw32

run_test=0
prefix=""
for arg in "$@"; do
  case "$arg" in
    --test) run_test=1 ;;
    -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    -*) echo "unknown option: $arg" >&2; exit 2 ;;
    *) [ -z "$prefix" ] || { echo "only one PREFIX" >&2; exit 2; }; prefix=$arg ;;
  esac
done
[ -n "$prefix" ] || prefix="${QORA_DEPS_CACHE:-$HOME/.cache/qoraop}/libzip-mingw"
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
stamp="$prefix/.libzip-mingw.stamp"

log() { echo "build-libzip-mingw: $*" >&2; }

. "$repo/scripts/deb-src.sh"

cache_hit() {
  [ -f "$prefix/lib/libzip.a" ] && [ -f "$prefix/include/zip.h" ] &&
    [ -f "$prefix/include/zipconf.h" ] && [ -f "$prefix/lib/cmake/libzip/libzip-config.cmake" ] &&
    [ -f "$stamp" ] && grep -qxF "$RECIPE" "$stamp"
}

# --- the link test ------------------------------------------------------------------------
link_test() {
  ensure_packages zip wine64
  local t; t=$(mktemp -d)
  cat >"$t/list.cpp" <<'EOF'
#include <zip.h>
#include <cstdio>
int main(int argc, char** argv) {
  if (argc != 2) { std::fprintf(stderr, "usage: list ARCHIVE\n"); return 2; }
  int err = 0;
  zip_t* za = zip_open(argv[1], ZIP_RDONLY, &err);
  if (!za) {
    zip_error_t e; zip_error_init_with_code(&e, err);
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], zip_error_strerror(&e));
    zip_error_fini(&e);
    return 1;
  }
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, i, 0, &st) == 0)
      std::printf("%s %llu\n", st.name, static_cast<unsigned long long>(st.size));
  }
  std::printf("libzip %s, %lld entries\n", zip_libzip_version(), static_cast<long long>(n));
  zip_close(za);
  return 0;
}
EOF
  mkdir -p "$t/in/dir"
  printf 'hello\n' >"$t/in/a.txt"
  head -c 100000 /dev/zero >"$t/in/dir/zeros.bin"
  (cd "$t/in" && zip -q -r "$t/test.zip" a.txt dir)
  x86_64-w64-mingw32-g++-posix -static -O2 -I"$prefix/include" "$t/list.cpp" \
    -o "$t/list.exe" "$prefix/lib/libzip.a" "$MINGW_ROOT/lib/libz.a" -lbcrypt -ladvapi32
  log "test program imports:"
  x86_64-w64-mingw32-objdump -p "$t/list.exe" | grep 'DLL Name' >&2
  local wp rc=0 out
  wp=$("$repo/cmake/wine-prefix.sh" start)
  out=$(cd "$t" && WINEPREFIX="$wp" "$repo/cmake/wine-run.sh" list.exe test.zip) || rc=$?
  "$repo/cmake/wine-prefix.sh" stop "$wp"
  printf '%s\n' "$out" | tr -d '\r' >&2
  rm -rf "$t"
  if [ $rc -ne 0 ] || ! printf '%s\n' "$out" | grep -q 'dir/zeros.bin 100000'; then
    log "link test FAILED (status $rc)"; exit 1
  fi
  log "link test passed"
}

if cache_hit; then
  log "cached: $(sed -n 1p "$stamp") in $prefix"
  [ $run_test -eq 0 ] || link_test
  exit 0
fi

start=$(date +%s)
ensure_packages g++-mingw-w64-x86-64 libz-mingw-w64-dev cmake ninja-build dpkg-dev
[ -f "$MINGW_ROOT/lib/libz.a" ] || { log "no static $MINGW_ROOT/lib/libz.a"; exit 1; }
enable_deb_src libzip

work=$(mktemp -d "${TMPDIR:-/tmp}/libzip-mingw.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/dl"
# apt fetches as the unprivileged _apt user when it may write the target folder
getent passwd _apt >/dev/null && chown _apt "$work/dl" && chmod 755 "$work"
(cd "$work/dl" && apt-get source -qq --download-only libzip)
dsc=$(ls "$work"/dl/libzip_*.dsc | head -n1)
debver=$(sed -n 's/^Version:[ \t]*//p' "$dsc" | head -n1)
version=${debver#*:}; version=${version%-*}
if [ "$version" = "$EXPECTED_VERSION" ]; then
  log "source package libzip $debver"
else
  log "note: source package is libzip $debver, not $EXPECTED_VERSION as on Debian 12; building it anyway"
fi
dpkg-source --no-check -x "$dsc" "$work/src" >/dev/null

cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=ON \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
  -DZLIB_INCLUDE_DIR="$MINGW_ROOT/include" \
  -DZLIB_LIBRARY="$MINGW_ROOT/lib/libz.a" \
  -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/configure.log" 2>&1 \
  || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null

for f in lib/libzip.a include/zip.h include/zipconf.h lib/cmake/libzip/libzip-config.cmake; do
  [ -f "$prefix/$f" ] || { log "missing after install: $prefix/$f"; exit 1; }
done
printf '%s\nlibzip %s (Debian source %s)\nbuilt %s\n' "$RECIPE" "$version" "$debver" \
  "$(date -u +%Y-%m-%dT%H:%M:%SZ)" >"$stamp"
log "installed libzip $version into $prefix in $(( $(date +%s) - start )) s"
[ $run_test -eq 0 ] || link_test
