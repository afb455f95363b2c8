#!/usr/bin/env bash
# Runs a Windows test program under Wine (CMake's cross-compiling emulator for the Windows
# build): a prefix of the build's own unless WINEPREFIX is set, the DLLs of MinGW-w64 and
# of the engine on the search path, and no prompts for Wine's Mono or Gecko.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${WINEPREFIX:=@VOTESCAPE_TEST_WINEPREFIX@}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="@VOTESCAPE_WINE_DLL_PATH@"
wine=$(command -v wine || echo /usr/lib/wine/wine64)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w 2>/dev/null || wineserver -w 2>/dev/null || true
fi
exec "$wine" "$@"
