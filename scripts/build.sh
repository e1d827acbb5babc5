#!/usr/bin/env bash
# Installs what is missing and builds Norvane into build/ (or $NORVANE_BUILD_DIR):
#   scripts/build.sh [TARGET...]        (no target: everything, tests included)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/install-deps.sh
build=${NORVANE_BUILD_DIR:-$here/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$build" --target "$@"
else
    cmake --build "$build"
fi
