#!/usr/bin/env bash
# Compiles the help project: scripts/compile-help.sh SOURCE_FOLDER OUTPUT_CHM
#
# HTML Help opens a help context at the page name stored in the help file's context map, inside the help
# file ("/page.html"). The compiler stores each context's page under the folder the project lies in, as the
# build machine spells it ("/home/.../src/page.html"), a name no page inside the help file has. So the project
# is compiled from the root of a private view of the file system: a copy of the pages is "/", with the
# system's own /usr, /etc, /proc and /dev mounted beside them for the compiler to run. The mounts exist only
# in a mount namespace of this script's child; outside it the stage holds empty folders and is deleted.
set -euo pipefail
src=$(cd "$1" && pwd)
out=$2
compiler=$(command -v chmcmd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/norvane-help.XXXXXX")
trap 'rm -rf --one-file-system "$stage"' EXIT
cp -r "$src"/. "$stage"/
for d in usr etc proc dev tmp; do mkdir -p "$stage/$d"; done
# Debian keeps /bin, /lib and /lib64 as links into /usr; elsewhere they are folders of their own.
for d in bin lib lib64; do
    if [ -L "/$d" ]; then ln -s "$(readlink "/$d")" "$stage/$d"; elif [ -d "/$d" ]; then mkdir -p "$stage/$d"; fi
done
if [ "$(id -u)" -eq 0 ]; then namespace=(unshare -m); else namespace=(unshare -rm); fi
"${namespace[@]}" bash -euo pipefail -c '
    stage=$1 compiler=$2
    mount --make-rprivate / 2>/dev/null || true
    for d in usr etc proc dev bin lib lib64; do
        if [ -d "/$d" ] && [ ! -L "/$d" ]; then mount --rbind "/$d" "$stage/$d"; fi
    done
    cd "$stage"
    chroot "$stage" "$compiler" --no-html-scan norvane.hhp >/dev/null
' compile-help "$stage" "$compiler"
compiled=$(sed -n 's/^Compiled file=//p' "$stage/norvane.hhp" | tr -d '\r')
[ -s "$stage/$compiled" ] || { echo "compile-help: the compiler wrote no $compiled" >&2; exit 1; }
cp "$stage/$compiled" "$out"
