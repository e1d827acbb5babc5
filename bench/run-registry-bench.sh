#!/usr/bin/env bash
# Builds and runs the registry-scan benchmark in the test prefix: the whole scan with every family ticked
# over the prefix's registry plus a generated fixture of about 50,000 keys and 150,000 values, against a
# plain RegEnumKeyExW / RegEnumValueW walk of the same hives. Prints the medians and their ratios.
#   bench/run-registry-bench.sh [RUNS]
exec "$(dirname "$0")/run-in-test-prefix.sh" registry_scan_bench "${1:-5}"
