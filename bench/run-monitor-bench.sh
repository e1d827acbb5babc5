#!/usr/bin/env bash
# Builds and runs the install monitor benchmark: the baseline and the comparison of a 200,020-entry tree on
# the sandbox drive with 2,000 files added after the baseline, against a bare FindFirstFileExW walk of the
# same tree; and the registry side (the prefix's HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, with 1,000 keys
# added after the baseline) against a bare walk of the same keys. Prints the medians and their ratios.
#   bench/run-monitor-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-5}
build=${NORVANE_BUILD_DIR:-$here/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target monitor_bench >/dev/null
tree=$build/sandbox/bench/monitor_tree
if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    python3 bench/make-monitor-tree.py "$tree"
    touch "$tree.done"
fi
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
scripts/winerun.sh --root "$build/wine-test" "$build/sandbox/bin/monitor_bench.exe" 'D:\bench\monitor_tree' "$runs" | tr -d '\r'
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
