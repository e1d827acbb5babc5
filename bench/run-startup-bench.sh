#!/usr/bin/env bash
# Start-up time of Norvane to a shown main window against a minimal Win32 window program, both started the
# same way under the same Wine (headless prefix), alternating, several runs each; prints the median ratio.
# With --steps it then starts the timed build (bench/norvane_traced.cpp) as often and prints the median
# time of each start-up step since the process was created.
#   bench/run-startup-bench.sh [RUNS] [--steps]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
runs=${1:-15}
steps=${2:-}
targets=(norvane_dist minimal_window startup_bench)
[ "$steps" = --steps ] && targets+=(norvane_traced)
scripts/build.sh "${targets[@]}"
build=${NORVANE_BUILD_DIR:-$here/build}
scripts/make-prefix.sh "$build/wine-test" "$build/sandbox" null
# A copy of the distribution folder, so that the runs' settings do not land in the built one.
work=$build/sandbox/work/bench_startup
rm -rf "$work"
mkdir -p "$build/sandbox/work"
cp -r "$build/sandbox/dist/Norvane" "$work"
[ "$steps" = --steps ] && cp "$build/sandbox/bin/norvane_traced.exe" "$work/"
export NORVANE_WINE_ROOT="$build/wine-test"
. scripts/wine-env.sh
cd "$build/sandbox"
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
"$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
"$WINE_BIN" 'D:\bin\startup_bench.exe' "$runs" 'D:\work\bench_startup\Norvane.exe' NORVANECLASS \
    'D:\bin\minimal_window.exe' MINIMALBENCH </dev/null
if [ "$steps" = --steps ]; then
    echo "timed build:"
    "$WINE_BIN" 'D:\bin\startup_bench.exe' "$runs" 'D:\work\bench_startup\norvane_traced.exe' NORVANECLASS \
        'D:\bin\minimal_window.exe' MINIMALBENCH </dev/null | tail -1
    # The first run is the bench's warm-up: left out. Median of each step's time over the runs, in the
    # order of the steps.
    tr -d '\r' <"$work/startup-trace.txt" | awk -F'\t' '
        /^$/ { run++; next }
        run >= 1 {
            if (!($2 in seen)) { seen[$2] = ++n; name[n] = $2 }
            times[$2] = times[$2] " " $1
        }
        END {
            printf "median ms since the process was created, %d runs:\n", run - 1
            for (i = 1; i <= n; i++) {
                c = split(times[name[i]], v, " ")
                for (a = 1; a <= c; a++) for (b = a + 1; b <= c; b++) if (v[b] + 0 < v[a] + 0) { t = v[a]; v[a] = v[b]; v[b] = t }
                m = c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
                printf "%9.1f  %+7.1f  %s\n", m, m - last, name[i]
                last = m
            }
        }'
fi
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
