#!/usr/bin/env bash
# Builds and runs the shredder's add-folder benchmark on a generated folder of FILES small files (default
# 50,000, in folders of 500) on the sandbox drive: the page's add against the walk alone, and the longest
# message the window's thread handled meanwhile.
#   bench/run-shred-add-bench.sh [RUNS] [FILES]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-3}
files=${2:-50000}
build=${NORVANE_BUILD_DIR:-$here/build}
tree=$build/sandbox/bench/shred_add_$files
if [ ! -f "$tree.done" ]; then
    rm -rf "$tree" "${tree}_program"
    python3 - "$tree" "$files" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "f%03d" % (i // 500))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%06d.dat" % i), "wb") as f:
        f.write(b"x" * (i % 7))
PY
    touch "$tree.done"
fi
bench/run-in-test-prefix.sh shred_add_bench "D:\\bench\\shred_add_$files" "$runs"
