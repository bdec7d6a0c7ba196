#!/usr/bin/env bash
# A private Wine prefix for one test run: "start" prints the prefix to export as
# WINEPREFIX, "stop PREFIX" ends its server and removes it.
# A crashing program must never look like a pass: the debugger named in AeDebug does not
# exist, so a crash ends with a non-zero status instead of a dump on stdout.
set -euo pipefail
# Both programs come with the wine64 package itself; /usr/bin/wineserver and /usr/bin/wine
# come only with the wine package, which --no-install-recommends leaves out.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
case "${1:-}" in
  start)
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/qora-wine.XXXXXX")
    mkdir -p "$prefix"
    export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    "$wineserver" -p
    "$wine" wineboot -i >/dev/null 2>&1
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /t REG_SZ /d no-such-debugger.exe /f >/dev/null 2>&1
    echo "$prefix"
    ;;
  stop)
    prefix=${2:?usage: wine-prefix.sh stop PREFIX}
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
    ;;
  *)
    echo "usage: wine-prefix.sh start | stop PREFIX" >&2
    exit 2
    ;;
esac
