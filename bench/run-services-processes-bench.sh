#!/usr/bin/env bash
# Builds and runs the services and processes benchmark in the test prefix: the service refresh of 300 test
# services against a bare enumeration with the same configuration queries, and the process refresh with 150
# helper processes against a bare Toolhelp walk with QueryFullProcessImageNameW. Prints medians and ratios.
#   bench/run-services-processes-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" services_processes_bench "${1:-5}"
