#!/usr/bin/env bash
# Creates a Wine prefix that is safe to clean in:
#   make-prefix.sh ROOT SANDBOX [null|x11] [test-drives]
# ROOT holds the prefix and the XDG folders, SANDBOX becomes drive D:. Drive Z: (the host's /) is removed
# before anything else runs in the prefix. "null" (the default) selects Wine's display-less driver.
# "test-drives" adds two drives the drive table must not read: X:, a CD drive without a disc (its folder
# does not exist), and Y:, a network drive on an empty folder of the sandbox; and M:, a local drive on the
# folder D:\outer\m-drive, so that one file is reached through two drive letters (each with its own serial);
# and S:, a local drive on the folder D:\monitor-drive, which the install monitor's tests walk as a whole drive.
set -euo pipefail
root=$(realpath -m "$1"); sandbox=$(realpath -m "$2"); graphics=${3:-null}
export NORVANE_WINE_ROOT="$root"
. "$(dirname "$0")/wine-env.sh"
# A server left running for this prefix would keep old drive settings and refuse a second start.
"$WINESERVER_BIN" -k >/dev/null 2>&1 || true
mkdir -p "$root" "$sandbox" "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    "$WINE_BIN" wineboot -i </dev/null >/dev/null 2>&1
    "$WINESERVER_BIN" -w
fi
# Drives: never the host's root; the sandbox as D:.
rm -f "$WINEPREFIX/dosdevices/z:" "$WINEPREFIX/dosdevices/d:"
ln -s "$sandbox" "$WINEPREFIX/dosdevices/d:"
for d in "$WINEPREFIX"/dosdevices/*:; do
    case "$(basename "$d")" in c:|d:) ;; *) [ -L "$d" ] && rm -f "$d" ;; esac
done
if [ "${4:-}" = test-drives ]; then
    mkdir -p "$sandbox/network-drive"
    ln -s "$root/no-disc" "$WINEPREFIX/dosdevices/x:"
    ln -s "$sandbox/network-drive" "$WINEPREFIX/dosdevices/y:"
    mkdir -p "$sandbox/outer/m-drive"
    ln -s "$sandbox/outer/m-drive" "$WINEPREFIX/dosdevices/m:"
    mkdir -p "$sandbox/monitor-drive"
    ln -s "$sandbox/monitor-drive" "$WINEPREFIX/dosdevices/s:"
fi
# Keep Wine from making desktop links and file associations on the host.
"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1 || true
reg() { "$WINE_BIN" reg "$@" </dev/null >/dev/null 2>&1; }
if [ "${4:-}" = test-drives ]; then
    reg add 'HKLM\Software\Wine\Drives' /v x: /d cdrom /f
    reg add 'HKLM\Software\Wine\Drives' /v y: /d network /f
fi
reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f
reg add 'HKCU\Software\Wine' /v Version /d win10 /f
if [ "$graphics" = null ]; then
    reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
else
    reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f || true
fi
"$WINESERVER_BIN" -k || true
"$WINESERVER_BIN" -w || true
# The Wine update at start could bring Z: back: make sure it is gone.
rm -f "$WINEPREFIX/dosdevices/z:"
# Wine links the user's Desktop, Documents, Music, ... to the host's home folder: a program writing or
# deleting there would reach the host. Make them real folders inside the prefix.
find "$WINEPREFIX/drive_c" -xdev -type l 2>/dev/null | while IFS= read -r link; do
    case "$(realpath -m "$link")" in
        "$root"/*|"$sandbox"/*) ;;
        *) rm -f "$link" && mkdir -p "$link" ;;
    esac
done
