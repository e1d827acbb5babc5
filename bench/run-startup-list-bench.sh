#!/usr/bin/env bash
# Builds and runs the startup-list benchmark in the test prefix: sixteen startup places of 50 entries each
# read as the list's refresh reads them, with and without the version columns, against the bare RegEnumValueW,
# FindFirstFileW and shortcut Load / GetPath calls. Prints the medians and their ratios.
#   bench/run-startup-list-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" startup_list_bench "${1:-5}"
