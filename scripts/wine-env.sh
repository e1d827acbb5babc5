# Sourced: sets up the environment of one safe Wine root.
#   NORVANE_WINE_ROOT  the root folder (prefix/, xdg/ live below it)
# The prefix has no Z: drive; D: is the sandbox folder; the Recycle Bin is the XDG trash inside the root.
: "${NORVANE_WINE_ROOT:?NORVANE_WINE_ROOT must be set}"
export WINEPREFIX="$NORVANE_WINE_ROOT/prefix"
export XDG_DATA_HOME="$NORVANE_WINE_ROOT/xdg"
export XDG_CONFIG_HOME="$NORVANE_WINE_ROOT/xdg-config"
export XDG_CACHE_HOME="$NORVANE_WINE_ROOT/xdg-cache"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export LANG=C.UTF-8
export TZ=UTC
export WINEARCH=win64
WINE_BIN=/usr/lib/wine/wine64
WINESERVER_BIN=/usr/lib/wine/wineserver64
[ -x "$WINE_BIN" ] || WINE_BIN=$(command -v wine64 || command -v wine)
[ -x "$WINESERVER_BIN" ] || WINESERVER_BIN=$(command -v wineserver)
export WINE_BIN WINESERVER_BIN
