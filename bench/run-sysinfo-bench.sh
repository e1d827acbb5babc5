#!/usr/bin/env bash
# Builds and runs the system-information benchmark in the test prefix: the collection of the home page's
# system facts against bare calls, and the temporary-file grade over 10,000 files against a bare listing.
#   bench/run-sysinfo-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" sysinfo_bench "${1:-15}"
