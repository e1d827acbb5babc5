#!/usr/bin/env bash
# Builds and runs the System Tweaks lists benchmark in the test prefix: the file-type command and template
# listings on a fixture of 4,000 classes against bare enumerations of the same keys. Prints medians and ratios.
#   bench/run-tweak-lists-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" tweak_lists_bench "${1:-7}"
