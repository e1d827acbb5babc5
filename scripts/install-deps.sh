#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the runs need (only what is missing).
set -euo pipefail
pkgs=(g++-mingw-w64-x86-64-posix wine64 cmake ninja-build googletest xvfb xauth imagemagick librsvg2-bin
      fp-utils x11-utils python3 nsis zip)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
