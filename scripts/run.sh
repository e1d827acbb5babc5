#!/usr/bin/env bash
# Installs what is missing, builds Norvane and starts it in its own safe Wine prefix.
# With no display it runs on a virtual screen (Xvfb), takes a screenshot into build/screenshot.png after
# a few seconds and ends the program.
#   scripts/run.sh            NORVANE_SHOT_DELAY=8 scripts/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/build.sh norvane_dist
build=${NORVANE_BUILD_DIR:-$here/build}
scripts/make-prefix.sh "$build/wine-run" "$build/sandbox" x11
export NORVANE_WINE_ROOT="$build/wine-run"
. scripts/wine-env.sh
exe='D:\dist\Norvane\Norvane.exe'

if [ -n "${DISPLAY:-}" ]; then
    "$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
    "$WINE_BIN" "$exe" </dev/null
    "$WINESERVER_BIN" -k >/dev/null 2>&1 || true
    exit 0
fi

scripts/screenshot.sh "$build" "$build/wine-run" "$build/screenshot.png" "${NORVANE_SHOT_DELAY:-6}"
echo "Norvane ran on a virtual screen; screenshot: $build/screenshot.png"
