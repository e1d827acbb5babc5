#!/usr/bin/env bash
# Builds and runs the autostart benchmark in the test prefix: 500 context-menu handlers whose classes name
# five programs, read as the autostart tab reads a group (program files, version strings, icons once per
# program), against a bare subkey enumeration with the same class reads. Prints the medians and the ratio.
#   bench/run-autostart-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" autostart_bench "${1:-5}"
