#!/usr/bin/env bash
# Builds one benchmark program and runs it in the test prefix with the given arguments.
#   bench/run-in-test-prefix.sh TARGET [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
target=$1
shift
build=${NORVANE_BUILD_DIR:-$here/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target "$target" >/dev/null
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null test-drives
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
scripts/winerun.sh --root "$build/wine-test" "$build/sandbox/bin/$target.exe" "$@" | tr -d '\r' || status=$?
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
exit $status
