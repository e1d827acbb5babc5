#!/usr/bin/env bash
# The shredder (a 1 GB file, 10,000 files of 4 KB) and the free-space wipe against bare write-flush-delete and
# write-until-full loops under the same Wine. The wipe runs on a tmpfs drive W: of its own (see
# tests/fixtures/wipe-drive.sh), never on a drive backed by the host's disk.
#   bench/run-shred-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-3}
scripts/build.sh shred_wipe_bench
build=${NORVANE_BUILD_DIR:-$here/build}
mkdir -p "$build/sandbox/bench"
WIPE_SIZE=256m bash tests/fixtures/wipe-drive.sh "$build" "$build/sandbox/bin/shred_wipe_bench.exe" \
    'D:\bench\shred' 'W:\' "$runs"
rm -rf "$build/sandbox/bench/shred"
