#!/usr/bin/env bash
# Runs a built benchmark program in the test prefix (made first when needed), with a server of its own that
# ends afterwards; the program's output comes without carriage returns.
#   bench/in-test-prefix.sh PROGRAM_NAME [ARGS...]     (PROGRAM_NAME as built in the sandbox's bin folder)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${NORVANE_BUILD_DIR:-$here/build}
program=$1
shift
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null test-drives
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
scripts/winerun.sh --root "$build/wine-test" "$build/sandbox/bin/$program.exe" "$@" | tr -d '\r' || status=$?
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
exit $status
