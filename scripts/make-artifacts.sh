#!/usr/bin/env bash
# Makes the distribution's artifacts from the built distribution folder:
#   make-artifacts.sh SOURCE_DIR DIST_FOLDER ARTIFACTS_FOLDER VERSION
# - Norvane-VERSION-setup.exe, the installer (NSIS), installing exactly the shipped files;
# - Norvane-VERSION-portable.zip, the same files in a folder "Norvane" that runs wherever it is unpacked.
# Prints each artifact with its version and SHA-256.
set -euo pipefail
src=$(realpath "$1"); dist=$(realpath "$2"); out=$(realpath -m "$3"); version=$4
stage=$out/stage/Norvane
lists=$out/stage/lists
rm -rf "$out/stage"
mkdir -p "$stage" "$lists"

# The shipped files: the programs, the settings, the language and help files and the .reg files. Never what
# a run of the program left in the built folder (undo sets, backups, records).
shipped=(Norvane.exe norvane-console.exe norvane.ini lang/default.lng help/english.chm)
while IFS= read -r f; do shipped+=("${f#"$dist"/}"); done < <(find "$dist/regs" -maxdepth 1 -type f -name '*.reg' 2>/dev/null | sort)
for f in "${shipped[@]}"; do
    [ -f "$dist/$f" ] || { echo "make-artifacts: $dist/$f is missing" >&2; exit 1; }
    mkdir -p "$stage/$(dirname "$f")"
    cp -p "$dist/$f" "$stage/$f"
done
mkdir -p "$stage/data" "$stage/bkup" "$stage/undo"

# What the installer writes and the uninstaller removes, one line a file, from the same list. The settings
# file is written only when none is there, so that an upgrade keeps the user's settings.
win() { printf '%s' "$1" | tr '/' '\\'; }
# makensis on Linux takes host paths for File; install paths use backslashes.
{
    for f in "${shipped[@]}"; do
        [ -f "$stage/$f" ] || continue
        d=$(dirname "$f")
        if [ "$d" = . ]; then echo 'SetOutPath "$INSTDIR"'; else echo "SetOutPath \"\$INSTDIR\\$(win "$d")\""; fi
        [ "$f" = norvane.ini ] && echo 'SetOverwrite off'
        echo "File \"$stage/$f\""
        [ "$f" = norvane.ini ] && echo 'SetOverwrite on'
    done
    echo 'SetOutPath "$INSTDIR"'
} >"$lists/install-files.nsh"
{
    for f in "${shipped[@]}"; do
        [ -f "$stage/$f" ] || continue
        [ "$f" = norvane.ini ] && continue # the user's settings: removed only when the user agrees
        echo "Delete \"\$INSTDIR\\$(win "$f")\""
    done
    for d in $(printf '%s\n' "${shipped[@]}" | xargs -n1 dirname | grep -v '^\.$' | sort -ru); do
        echo "RMDir \"\$INSTDIR\\$(win "$d")\""
    done
} >"$lists/uninstall-files.nsh"

setup=$out/Norvane-$version-setup.exe
portable=$out/Norvane-$version-portable.zip
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DLISTS="$lists" -DOUTFILE="$setup" \
    "$src/dist/installer/norvane.nsi" >/dev/null
rm -f "$portable"
(cd "$out/stage" && TZ=UTC zip -q -r -X "$portable" Norvane)

for artifact in "$setup" "$portable"; do
    printf '%s  version %s  sha256 %s\n' "$(basename "$artifact")" "$version" "$(sha256sum "$artifact" | cut -d' ' -f1)"
done
