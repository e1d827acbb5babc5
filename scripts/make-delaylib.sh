#!/usr/bin/env bash
# Makes a delay-load import library for one system DLL from the toolchain's import library:
#   make-delaylib.sh TOOL_PREFIX DLL OUTPUT      (TOOL_PREFIX: x86_64-w64-mingw32)
# The program then loads that DLL the first time one of its functions is called instead of at start-up.
set -euo pipefail
prefix=$1; dll=$2; out=$3
implib=$("$prefix-gcc" -print-file-name="lib$dll.a")
[ -f "$implib" ] || { echo "make-delaylib: no import library for $dll" >&2; exit 1; }
def=$(mktemp); trap 'rm -f "$def"' EXIT
{
    echo "LIBRARY $dll.dll"
    echo "EXPORTS"
    "$prefix-nm" -g --defined-only "$implib" | awk '$2 == "T" && $3 !~ /^\./ { print $3 }' | sort -u
} >"$def"
"$prefix-dlltool" --input-def "$def" --output-delaylib "$out" --dllname "$dll.dll"
