#!/usr/bin/env bash
# Builds and runs the System Tweaks benchmark in the test prefix: every switch of the catalogue read as the
# page's build reads it, against the bare RegOpenKeyExW / RegQueryValueExW calls on the same places.
# Prints the medians and their ratio.
#   bench/run-tweaks-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" tweaks_read_bench "${1:-7}"
