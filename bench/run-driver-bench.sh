#!/usr/bin/env bash
# Builds and runs the driver list benchmark in the test prefix: the driver worker on 300 INF files against
# a bare read of each file once. Prints the medians and their ratio.
#   bench/run-driver-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" driver_list_bench "${1:-7}"
