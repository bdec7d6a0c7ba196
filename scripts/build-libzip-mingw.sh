#!/usr/bin/env bash
# Builds libzip as a static library for Windows x86-64 with MinGW-w64, from Debian's own
# source package, and installs it into a cached prefix that the Windows build links.
#
# Usage: scripts/build-libzip-mingw.sh [PREFIX]
#   PREFIX  default: ${QORA_DEPS_CACHE:-$HOME/.cache/qoraop}/libzip-mingw
#
# Needs what scripts/install-deps.sh windows installs (the cross compilers, MinGW zlib,
# dpkg-dev, and deb-src entries). A prefix whose stamp file records this recipe is a
# cache hit: the script then does nothing. The companion's tests under Wine prove the
# result.
#
# Consuming the result from CMake with cmake/mingw-w64-x86_64.cmake:
#   set(ZLIB_USE_STATIC_LIBS ON)     # libz.a, not the import library libz.dll.a
#   find_package(ZLIB REQUIRED)      # first: libzip's exported target names ZLIB::ZLIB
#   find_package(libzip 1.7 CONFIG REQUIRED PATHS <PREFIX> NO_DEFAULT_PATH)
#   target_link_libraries(app PRIVATE libzip::zip)
# libzip::zip's link interface is advapi32, bcrypt and ZLIB::ZLIB; the installed
# zipconf.h defines ZIP_STATIC.
set -euo pipefail

RECIPE="libzip-mingw-static recipe 1"   # bump when the build options change
EXPECTED_VERSION=1.7.3
MINGW_ROOT=/usr/x86_64-w64-mingw32

case "${1:-}" in
  -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  -*) echo "unknown option: $1" >&2; exit 2 ;;
esac
prefix=${1:-${QORA_DEPS_CACHE:-$HOME/.cache/qoraop}/libzip-mingw}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
stamp="$prefix/.libzip-mingw.stamp"

log() { echo "build-libzip-mingw: $*" >&2; }

if [ -f "$prefix/lib/libzip.a" ] && [ -f "$prefix/include/zip.h" ] && [ -f "$prefix/include/zipconf.h" ] &&
   [ -f "$prefix/lib/cmake/libzip/libzip-config.cmake" ] && [ -f "$stamp" ] && grep -qxF "$RECIPE" "$stamp"; then
  log "cached: $(sed -n 1p "$stamp") in $prefix"
  exit 0
fi

start=$(date +%s)
[ -f "$MINGW_ROOT/lib/libz.a" ] || { log "no static $MINGW_ROOT/lib/libz.a: run scripts/install-deps.sh windows"; exit 1; }
apt-cache showsrc libzip 2>/dev/null | grep -q '^Package: libzip' ||
  { log "apt has no source package libzip: run scripts/install-deps.sh windows"; exit 1; }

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
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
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
