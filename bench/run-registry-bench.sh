#!/usr/bin/env bash
# Builds and runs the registry-scan benchmark in the test prefix: the whole scan with every family ticked
# over the prefix's registry plus a generated fixture of about 50,000 keys and 150,000 values, against a
# plain RegEnumKeyExW / RegEnumValueW walk of the same hives. Prints the medians and their ratios.
#   bench/run-registry-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-5}
build=${NORVANE_BUILD_DIR:-$here/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target registry_scan_bench >/dev/null
exec bench/in-test-prefix.sh registry_scan_bench "$runs"
