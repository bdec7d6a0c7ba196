#!/usr/bin/env bash
# Builds ISA-L (the inflater of the companion DLL) as a static library for Windows x86-64
# with MinGW-w64 and nasm, from Debian's own source package, and installs it into a cached
# prefix that the Windows build links.
#
# Usage: scripts/build-isal-mingw.sh [PREFIX]
#   PREFIX  default: ${QORA_DEPS_CACHE:-$HOME/.cache/qoraop}/isal-mingw
#
# Needs what scripts/install-deps.sh windows installs (the cross compilers, nasm, make,
# dpkg-dev, and deb-src entries). A prefix whose stamp file records this recipe is a
# cache hit: the script then does nothing.
# Result: PREFIX/lib/libisal.a and PREFIX/include/isa-l/*.h (include as <isa-l/igzip_lib.h>).
set -euo pipefail

RECIPE="isal-mingw-static recipe 1"   # bump when the build options change
EXPECTED_VERSION=2.30.0
SOURCE_PACKAGE=libisal

prefix=""
for arg in "$@"; do
  case "$arg" in
    -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    -*) echo "unknown option: $arg" >&2; exit 2 ;;
    *) [ -z "$prefix" ] || { echo "only one PREFIX" >&2; exit 2; }; prefix=$arg ;;
  esac
done
[ -n "$prefix" ] || prefix="${QORA_DEPS_CACHE:-$HOME/.cache/qoraop}/isal-mingw"
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
stamp="$prefix/.isal-mingw.stamp"

log() { echo "build-isal-mingw: $*" >&2; }

cache_hit() {
  [ -f "$prefix/lib/libisal.a" ] && [ -f "$prefix/include/isa-l/igzip_lib.h" ] &&
    [ -f "$prefix/include/isa-l/crc.h" ] && [ -f "$stamp" ] && grep -qxF "$RECIPE" "$stamp"
}

if cache_hit; then
  log "cached: $(sed -n 1p "$stamp") in $prefix"
  exit 0
fi

start=$(date +%s)
command -v nasm >/dev/null && command -v x86_64-w64-mingw32-gcc-posix >/dev/null ||
  { log "no nasm or MinGW-w64 compiler: run scripts/install-deps.sh windows"; exit 1; }
apt-cache showsrc "$SOURCE_PACKAGE" 2>/dev/null | grep -q "^Package: $SOURCE_PACKAGE" ||
  { log "apt has no source package $SOURCE_PACKAGE: run scripts/install-deps.sh windows"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/isal-mingw.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/dl"
# apt fetches as the unprivileged _apt user when it may write the target folder
getent passwd _apt >/dev/null && chown _apt "$work/dl" && chmod 755 "$work"
(cd "$work/dl" && apt-get source -qq --download-only "$SOURCE_PACKAGE")
dsc=$(ls "$work"/dl/${SOURCE_PACKAGE}_*.dsc | head -n1)
debver=$(sed -n 's/^Version:[ \t]*//p' "$dsc" | head -n1)
version=${debver#*:}; version=${version%-*}
if [ "$version" = "$EXPECTED_VERSION" ]; then
  log "source package $SOURCE_PACKAGE $debver"
else
  log "note: source package is $SOURCE_PACKAGE $debver, not $EXPECTED_VERSION as on Debian 12; building it anyway"
fi
dpkg-source --no-check -x "$dsc" "$work/src" >/dev/null

# The project's own makefile for the static library, in its MinGW form, assembling with
# nasm (it names yasm by default; both take the same win64 sources).
make -C "$work/src" -f Makefile.unx -j"$(nproc)" lib arch=mingw AS=nasm \
  CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar >"$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log" >&2; exit 1; }

mkdir -p "$prefix/lib" "$prefix/include/isa-l"
cp "$work/src/bin/isa-l.a" "$prefix/lib/libisal.a"
cp "$work/src/include/"*.h "$prefix/include/isa-l/"
for f in lib/libisal.a include/isa-l/igzip_lib.h include/isa-l/crc.h; do
  [ -f "$prefix/$f" ] || { log "missing after install: $prefix/$f"; exit 1; }
done
printf '%s\nisa-l %s (Debian source %s)\nbuilt %s\n' "$RECIPE" "$version" "$debver" \
  "$(date -u +%Y-%m-%dT%H:%M:%SZ)" >"$stamp"
log "installed ISA-L $version into $prefix in $(( $(date +%s) - start )) s"
