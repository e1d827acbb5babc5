#!/usr/bin/env bash
# Runs a Windows program in a safe Wine root: winerun.sh --root ROOT PROGRAM [ARGS...]
# Used by ctest as the cross-compiling emulator.
set -euo pipefail
if [ "${1:-}" = --root ]; then export NORVANE_WINE_ROOT="$2"; shift 2; fi
. "$(dirname "$(realpath "$0")")/wine-env.sh"
if [ -e "$WINEPREFIX/dosdevices/z:" ]; then
    echo "winerun: refusing to run, drive Z: is mapped in $WINEPREFIX" >&2
    exit 97
fi
if [ -n "$(find "$WINEPREFIX/drive_c/users" -maxdepth 2 -type l 2>/dev/null | head -1)" ]; then
    echo "winerun: refusing to run, a user folder of $WINEPREFIX links to the host (run make-prefix.sh)" >&2
    exit 97
fi
# Start in the sandbox drive (D:\), not in a host folder that no drive maps.
cd "$WINEPREFIX/dosdevices/d:/" 2>/dev/null || true
# Wine now and then gives up before the program runs at all (seen once in a few thousand starts, under load:
# status non-zero within a few hundredths of a second, no output). No program gets through Wine's start-up that
# fast, so such an end is a failed start, not a result: start it once more.
started=$(date +%s%N)
status=0
"$WINE_BIN" "$@" || status=$?
if [ "$status" -ne 0 ] && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 150 ]; then
    echo "winerun: Wine ended with status $status before the program ran; starting it once more" >&2
    status=0
    "$WINE_BIN" "$@" || status=$?
fi
exit $status
