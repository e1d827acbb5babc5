#!/usr/bin/env bash
# Start-up time of Norvane to a shown main window against a minimal Win32 window program, both started the
# same way under the same Wine (headless prefix), alternating, several runs each; prints the median ratio.
#   bench/run-startup-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-15}
scripts/build.sh norvane_dist minimal_window startup_bench
build=${NORVANE_BUILD_DIR:-$here/build}
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null
# A copy of the distribution folder, so that the runs' settings do not land in the built one.
rm -rf "$build/sandbox/work/bench_startup"
mkdir -p "$build/sandbox/work"
cp -r "$build/sandbox/dist/Norvane" "$build/sandbox/work/bench_startup"
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
cd "$build/sandbox"
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
"$WINE_BIN" 'D:\bin\startup_bench.exe' "$runs" 'D:\work\bench_startup\Norvane.exe' NORVANECLASS \
    'D:\bin\minimal_window.exe' MINIMALBENCH </dev/null
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
