#!/usr/bin/env bash
# The registry-fix benchmark in the test prefix: fix all of 1,000 findings with Undo on (an undo entry
# written before every removal) against the same 1,000 removals with Undo off. Prints each run, the medians
# and their ratio.
#   bench/run-regfix-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" registry_fix_bench "${1:-5}"
