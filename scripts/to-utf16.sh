#!/usr/bin/env bash
# Writes a UTF-8 text file as UTF-16LE with a byte-order mark and CRLF line ends, the form in which the
# program's settings and language files stay Unicode:  to-utf16.sh IN OUT
set -euo pipefail
tmp="$2.tmp"
{ printf '\xff\xfe'; sed 's/\r$//; s/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$tmp"
mv "$tmp" "$2"
