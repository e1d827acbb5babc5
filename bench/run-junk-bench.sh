#!/usr/bin/env bash
# Builds and runs the junk-scan benchmark: ~100,000 files in 5,050 folders on the sandbox drive, ten ticked
# masks. Prints the medians of the engine's drive step, of the same scan through the Junk Files page with
# its results list filled, of a plain FindFirstFileExW walk of the same tree (the enumeration limit under
# Wine) and of the host's find with the same masks, and their ratios.
#   bench/run-junk-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-5}
build=${NORVANE_BUILD_DIR:-$here/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target junk_scan_bench >/dev/null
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

out=$(scripts/winerun.sh --root "$build/wine-test" "$build/sandbox/bin/junk_scan_bench.exe" 'D:\bench\junk_tree' "$runs" | tr -d '\r')
echo "$out"

# The host's find with the same masks, below the root only (root files are never examined).
masks=('*.tmp' '*.temp' '*._mp' '*.$$$' '*.gid' 'thumbs.db' '*.bak' '*.old' '~*.*' '*.chk')
expr=()
for m in "${masks[@]}"; do expr+=(-iname "$m" -o); done
unset 'expr[${#expr[@]}-1]'
find "$tree" -mindepth 2 -type f \( "${expr[@]}" \) >/dev/null # warm
times=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    found=$(find "$tree" -mindepth 2 -type f \( "${expr[@]}" \) | wc -l)
    times+=($(( ($(date +%s%N) - start) / 1000 )))
done
find_us=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs / 2) + 1 ))p")
walk_ms=$(awk '/^walk_ms/ {print $2}' <<<"$out")
engine_ms=$(awk '/^engine_ms/ {print $2}' <<<"$out")
page_ms=$(awk '/^page_ms/ {print $2}' <<<"$out")
awk -v f="$find_us" -v w="$walk_ms" -v e="$engine_ms" -v p="$page_ms" -v n="$found" 'BEGIN {
    printf "find_ms %.1f (%d matches)\n", f / 1000, n
    printf "engine / plain walk  %.2f  (goal: at most 1.5)\n", e / w
    printf "page / plain walk    %.2f  (goal: at most 2)\n", p / w
    printf "engine / host find   %.1f\n", e / (f / 1000)
    printf "plain walk / find    %.1f\n", w / (f / 1000)
}'
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
