#!/usr/bin/env bash
# Builds and runs the installed-software benchmark in the test prefix: the fill of 500 uninstall entries of a
# fixture key (version strings and icons of 100 programs) against the bare registry reads and file lookups
# of the same entries. Prints the medians and their ratio; exits 2 when the fill takes over 1.5 times as long.
#   bench/run-installed-list-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" installed_list_bench "${1:-5}"
