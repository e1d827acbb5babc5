#!/usr/bin/env bash
# Installs what is missing, builds Norvane and its tests, and runs every test under Wine in a safe prefix.
#   scripts/test.sh [ctest arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/build.sh
build=${NORVANE_BUILD_DIR:-$here/build}
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null test-drives
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
# A persistent wineserver and one first program, so that no service Wine starts holds ctest's pipes.
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1 || true
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
# The first window of a new prefix makes Wine build its font cache, which can take a minute or more: let one
# test program pay for it here rather than inside a test's time limit.
"$WINE_BIN" "$build/sandbox/bin/norvane_gui_tests.exe" --gtest_filter=MainWindowTest.StartsWithTitleClassStatusBarAndDefaultSize \
    </dev/null >/dev/null 2>&1 || true
status=0
ctest --test-dir "$build" --output-on-failure -j2 "$@" || status=$?
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
exit $status
