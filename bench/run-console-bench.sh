#!/usr/bin/env bash
# Builds and runs the console companion benchmark: `norvane-console.exe junk scan` of the junk benchmark's
# tree (~100,000 files in 5,050 folders, as a ticked junk folder) against the engine alone, and the
# companion's start to its first line against a minimal console program; medians of several interleaved runs
# and their ratios.
#   bench/run-console-bench.sh [RUNS] [PART]     PART: one folder of the tree (d00 ... d49) instead of all of it
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-5}
part=${2:+\\$2}
build=${NORVANE_BUILD_DIR:-$here/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target console_bench minimal_console >/dev/null
tree=$build/sandbox/bench/junk_tree
if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    python3 bench/make-junk-tree.py "$tree"
    touch "$tree.done"
fi
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
scripts/winerun.sh --root "$build/wine-test" "$build/sandbox/bin/console_bench.exe" 'D:\bench\junk_tree'"$part" "$runs" |
    tr -d '\r'
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
