#!/usr/bin/env bash
# Turns the drawn SVG sources into the icons and bitmaps that the resource script embeds.
#   build-images.sh SOURCE_DIR OUTPUT_DIR
set -euo pipefail
src=$1; out=$2
mkdir -p "$out"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

# icon SVG ICO SIZE...: an icon file holding each size.
icon() {
    local svg=$1 ico=$2; shift 2
    local pngs=()
    for size in "$@"; do
        rsvg-convert -w "$size" -h "$size" "$svg" -o "$tmp/$size.png"
        pngs+=("$tmp/$size.png")
    done
    convert "${pngs[@]}" "$ico"
}
# bitmap SVG BMP: a 24-bit bitmap the resource compiler and LoadBitmap take.
bitmap() {
    rsvg-convert "$1" -o "$tmp/bitmap.png"
    convert "$tmp/bitmap.png" -background white -alpha remove -alpha off -type TrueColor BMP3:"$2"
}

icon "$src/norvane.svg" "$out/norvane.ico" 16 24 32 48 64 256
icon "$src/norvane.svg" "$out/norvane_small.ico" 16 32
bitmap "$src/splash.svg" "$out/splash.bmp"

python3 "$src/make_images.py" "$tmp/gen"
for svg in "$tmp"/gen/*.svg; do
    name=$(basename "$svg" .svg)
    case "$name" in
        icon*) icon "$svg" "$out/$name.ico" 16 24 32 48 ;;
        *) bitmap "$svg" "$out/$name.bmp" ;;
    esac
done
cp "$tmp/gen/images.rc" "$out/images.rc"
icon "$src/lock.svg" "$out/lock.ico" 16 32 48
bitmap "$src/banner.svg" "$out/banner.bmp"
# The tray clock previews of System Tweaks.
# The logo placeholder of the maker view.
bitmap "$src/oem-logo.svg" "$out/oem-logo.bmp"
for name in clock-date clock-seconds clock-time; do
    bitmap "$src/$name.svg" "$out/$name.bmp"
done
