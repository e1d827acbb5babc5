#!/usr/bin/env bash
# The control-point benchmark in the test prefix: creating a control point of the eighteen keys against the
# same exports written by a bare in-process loop. Prints each run, the medians and their ratio.
#   bench/run-control-point-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" control_point_bench "${1:-7}"
