#!/usr/bin/env bash
# Starts the built Norvane on a virtual screen (Xvfb) in its own safe prefix, takes a screenshot of the
# screen after it has started, and ends it:
#   screenshot.sh BUILD_DIR WINE_ROOT OUTPUT_PNG [DELAY_SECONDS]
# The program runs from a copy of the distribution folder, so its settings do not land in the built one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "$1"); root=$(realpath -m "$2"); out=$(realpath -m "$3"); delay=${4:-6}
"$here/scripts/make-prefix.sh" "$root" "$build/sandbox" x11 >/dev/null
copy="$build/sandbox/work/screenshot-$(basename "$root")"
rm -rf "$copy"
mkdir -p "$(dirname "$copy")" "$(dirname "$out")"
cp -r "$build/sandbox/dist/Norvane" "$copy"
export NORVANE_WINE_ROOT="$root"
. "$here/scripts/wine-env.sh"
cd "$build/sandbox"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1 || true
    "$WINE_BIN" explorer /desktop=Norvane,1280x800 "$1" </dev/null >/dev/null 2>&1 &
    sleep "$2"
    import -window root "$3"
    "$WINESERVER_BIN" -k >/dev/null 2>&1 || true
' shot "D:\\work\\$(basename "$copy")\\Norvane.exe" "$delay" "$out"
# A screen with the program on it has many colours; an empty desktop has one or two.
colours=$(identify -format '%k' "$out")
echo "screenshot: $out ($colours colours)"
[ "$colours" -gt 50 ]
