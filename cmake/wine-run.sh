#!/usr/bin/env bash
# Runs a Windows program under Wine (the test emulator of the Windows build). The prefix
# comes from WINEPREFIX (made by cmake/wine-prefix.sh); the default one serves by hand.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec /usr/lib/wine/wine64 "$@"
