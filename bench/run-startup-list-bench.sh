#!/usr/bin/env bash
# Builds and runs the startup-list benchmark in the test prefix: sixteen startup places of 50 entries each
# read as the list's refresh reads them, with and without the version columns, against the bare RegEnumValueW,
# FindFirstFileW and shortcut Load / GetPath calls. Prints the medians and their ratios.
#   bench/run-startup-list-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-5}
build=${NORVANE_BUILD_DIR:-$here/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target startup_list_bench >/dev/null
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null test-drives
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
scripts/winerun.sh --root "$build/wine-test" "$build/sandbox/bin/startup_list_bench.exe" "$runs" | tr -d '\r' || status=$?
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
exit $status
