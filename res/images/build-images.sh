#!/usr/bin/env bash
# Turns the drawn SVG sources into the icons and bitmaps that the resource script embeds.
#   build-images.sh SOURCE_DIR OUTPUT_DIR
set -euo pipefail
src=$1; out=$2
mkdir -p "$out"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for size in 16 24 32 48 64 256; do
    rsvg-convert -w $size -h $size "$src/norvane.svg" -o "$tmp/icon-$size.png"
done
convert "$tmp"/icon-{16,24,32,48,64,256}.png "$out/norvane.ico"
convert "$tmp"/icon-{16,32}.png "$out/norvane_small.ico"
rsvg-convert "$src/splash.svg" -o "$tmp/splash.png"
convert "$tmp/splash.png" -background white -alpha remove -alpha off -type TrueColor BMP3:"$out/splash.bmp"
for size in 16 32 48; do
    rsvg-convert -w $size -h $size "$src/lock.svg" -o "$tmp/lock-$size.png"
done
convert "$tmp"/lock-{16,32,48}.png "$out/lock.ico"
rsvg-convert "$src/banner.svg" -o "$tmp/banner.png"
convert "$tmp/banner.png" -background white -alpha remove -alpha off -type TrueColor BMP3:"$out/banner.bmp"
