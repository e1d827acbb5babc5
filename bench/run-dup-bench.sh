#!/usr/bin/env bash
# Builds and runs the duplicate-search benchmark on a generated tree of ~20,000 files and ~2 GB on the
# sandbox drive (bench/make-dup-tree.py). Prints the medians of the engine, of the search through the
# Duplicate finder page with its list filled, and of the limit under the same Wine (a bare program that
# opens each file sharing a size once and reads it), then times `jdupes -r` and `rmlint` natively on the
# same tree (installed with apt-get when missing) and checks that all three find the same groups.
#   bench/run-dup-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-3}
build=${NORVANE_BUILD_DIR:-$here/build}
for tool in jdupes rmlint; do
    command -v "$tool" >/dev/null || { apt-get update -qq && apt-get install -y -qq --no-install-recommends "$tool" >/dev/null; }
done
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target dup_search_bench >/dev/null
tree=$build/sandbox/bench/dup_tree
if [ ! -f "$tree.done" ]; then
    rm -rf "$tree" "${tree}_program"
    python3 bench/make-dup-tree.py "$tree"
    touch "$tree.done"
fi
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true

ours=$build/sandbox/bench/dup_groups.txt
out=$(scripts/winerun.sh --root "$build/wine-test" "$build/sandbox/bin/dup_search_bench.exe" 'D:\bench\dup_tree' \
      'D:\bench\dup_groups.txt' "$runs" | tr -d '\r')
echo "$out"

# Groups of a host tool's fdupes-style output, in the same form as ours: relative paths, sorted.
normalise() {
    awk -v root="$tree/" 'BEGIN { n = 0 }
        /^$/ { if (n) { print g; n = 0; g = "" } next }
        { sub("^" root, ""); g = g (n ? "\t" : "") $0; n++ }
        END { if (n) print g }' | while IFS= read -r line; do tr '\t' '\n' <<<"$line" | sort | paste -sd '\t'; done | sort
}
median() { sort -n | sed -n "$(( ($1 / 2) + 1 ))p"; }
jd=() rm_=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N); jdupes -r -q "$tree" >"$build/jdupes.txt"; jd+=($(( ($(date +%s%N) - start) / 1000000 )))
    start=$(date +%s%N)
    (cd "$build" && rmlint -T df -o fdupes:"$build/rmlint.txt" "$tree" >/dev/null 2>&1 || true)
    rm_+=($(( ($(date +%s%N) - start) / 1000000 )))
done
rm -f "$build/rmlint.sh" "$build/rmlint.json"
jdupes_ms=$(printf '%s\n' "${jd[@]}" | median "$runs")
rmlint_ms=$(printf '%s\n' "${rm_[@]}" | median "$runs")
awk 'BEGIN{n=0} /^$/ {if (n) {print g; n=0; g=""} next} {g = g (n ? "\t" : "") $0; n++} END {if (n) print g}' "$ours" |
    while IFS= read -r line; do tr '\t' '\n' <<<"$line" | sort | paste -sd '\t'; done | sort >"$build/ours.groups"
normalise <"$build/jdupes.txt" >"$build/jdupes.groups"
normalise <"$build/rmlint.txt" >"$build/rmlint.groups"
same_j=$(cmp -s "$build/ours.groups" "$build/jdupes.groups" && echo yes || echo NO)
same_r=$(cmp -s "$build/ours.groups" "$build/rmlint.groups" && echo yes || echo NO)
engine_ms=$(awk '/^engine_ms/ {print $2}' <<<"$out")
page_ms=$(awk '/^page_ms/ {print $2}' <<<"$out")
limit_ms=$(awk '/^limit_ms/ {print $2}' <<<"$out")
echo "jdupes_ms $jdupes_ms ($(wc -l <"$build/jdupes.groups") groups, same groups as ours: $same_j)"
echo "rmlint_ms $rmlint_ms ($(wc -l <"$build/rmlint.groups") groups, same groups as ours: $same_r)"
awk -v e="$engine_ms" -v p="$page_ms" -v l="$limit_ms" -v j="$jdupes_ms" -v r="$rmlint_ms" 'BEGIN {
    printf "engine / limit   %.2f  (goal: at most 1.2)\n", e / l
    printf "page / limit     %.2f\n", p / l
    printf "engine / jdupes  %.2f  (jdupes runs natively, without the per-open cost)\n", e / j
    printf "engine / rmlint  %.2f\n", e / r
}'
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
