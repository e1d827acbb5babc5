#!/usr/bin/env bash
# The registry-search benchmark in the test prefix: the search of all four hives (prefix registry plus the
# 50,000-key fixture) with a text that never matches and with texts that match many keys, against a plain
# walk of the same keys; and the software list of 3,000 vendor/product pairs against a bare two-level
# enumeration. Prints the medians, their ratios and hits per second.
#   bench/run-regsearch-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" registry_search_bench "${1:-5}"
