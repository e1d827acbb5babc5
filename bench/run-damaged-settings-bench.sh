#!/usr/bin/env bash
# Start-up time of Norvane with the shipped settings file against the same program whose settings file holds a
# damaged rule section of 100,000 keys, both started the same way under the same Wine, alternating, several
# runs each; prints both medians. The difference is what the damaged section costs.
#   bench/run-damaged-settings-bench.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-9}
scripts/build.sh norvane_dist startup_bench
build=${NORVANE_BUILD_DIR:-$here/build}
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null
work="$build/sandbox/work"
rm -rf "$work/bench_shipped" "$work/bench_damaged"
mkdir -p "$work"
cp -r "$build/sandbox/dist/Norvane" "$work/bench_shipped"
cp -r "$build/sandbox/dist/Norvane" "$work/bench_damaged"
python3 - "$work/bench_damaged/norvane.ini" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding='utf-16').read()
lines = ''.join(f'{k}=1*.d{k}>damaged\r\n' for k in range(100000))
open(path, 'w', encoding='utf-16', newline='').write('[TRASHFILES]\r\n' + lines + text.replace('[TRASHFILES]', '[TRASHFILESOLD]'))
PY
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
cd "$build/sandbox"
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
"$WINE_BIN" 'D:\bin\startup_bench.exe' "$runs" 'D:\work\bench_shipped\Norvane.exe' NORVANECLASS \
    'D:\work\bench_damaged\Norvane.exe' NORVANECLASS </dev/null
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
