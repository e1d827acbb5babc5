#!/usr/bin/env bash
# The privacy engine cleaning a fixture cache of 2,000 folders and 10,000 files (to the Recycle Bin, entry by
# entry) against a bare walk-and-delete of the same tree and a shell recycle per subfolder, under the same
# Wine in the test prefix (its Recycle Bin lies inside the build folder).
#   bench/run-privacy-clean-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-3}
build=${NORVANE_BUILD_DIR:-$here/build}
mkdir -p "$build/sandbox/bench"
bench/run-in-test-prefix.sh privacy_clean_bench 'D:\bench\privacy_clean' "$runs"
rm -rf "$build/sandbox/bench/privacy_clean"
