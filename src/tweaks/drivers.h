// The driver packages of the INF folder and the Control Panel applets: an INF reader that takes what the
// lists need from any file (text in either encoding, binary junk, huge files), the rows of both lists, the
// "older version" marks and the hidden-applet stores. No window here.
#pragma once
#include <windows.h>
#include "app/tweak_binding.h"
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace nv {

// The "Version" and "Strings" sections of an INF file, keys folded to upper case. A file is read up to
// kInfReadLimit bytes; UTF-16 (with its byte-order mark), UTF-8 (with one) and ANSI text are understood,
// and NUL bytes end a line.
constexpr size_t kInfReadLimit = 4u << 20;
struct InfSections {
    std::map<std::wstring, std::wstring> version;
    std::map<std::wstring, std::wstring> strings;
};
InfSections ReadInfSections(const std::wstring &file);
InfSections ParseInfText(const std::string &bytes);

inline constexpr wchar_t kUnknownInfText[] = L"[Unknown]";

struct DriverRow {
    std::wstring name;        // file name
    std::wstring infClass;    // "Class", or [Unknown]
    std::wstring catalog;     // "CatalogFile", or [Unknown]
    std::wstring provider;    // "Provider", a %token% read from "Strings"
    std::wstring date;        // "DriverVer" before its last comma
    std::wstring version;     // after it (a %token% read from "Strings")
    std::wstring path;        // full path
    std::wstring description; // "DriverDesc" of the installed device of the class whose InfPath is the file
};
// One row from an INF file; `classRoot` is where the device classes are looked up (HKEY_LOCAL_MACHINE in
// the program).
DriverRow ReadDriverRow(const std::wstring &folder, const std::wstring &name, HKEY classRoot);
// The rows of the INF folder ("oem*.inf" only) and of its "Other" folder (every INF), sorted by catalog.
std::vector<DriverRow> ListDrivers(const std::wstring &infFolder, HKEY classRoot,
                                   const std::atomic<bool> *stop = nullptr);
std::wstring InfFolder(); // the Windows folder's "inf"

// The rows that another row of the same catalog outranks by version. Rows without a catalog of their own
// ([Unknown] or empty) are never compared. Indexes into `rows`.
std::vector<size_t> OlderDriverRows(const std::vector<DriverRow> &rows);

// ---- Control Panel applets ----
struct AppletRow {
    std::wstring name;        // file name
    std::wstring description; // the file's description
    std::wstring path;        // full path
    bool hidden = false;      // named in either "don't load" store
};
struct AppletStores {
    std::wstring controlIni;           // the Windows folder's control.ini
    HKEY userRoot = HKEY_CURRENT_USER; // "Control Panel\don't load" below it
};
AppletStores DefaultAppletStores();
// The applets of the "MMCPL" section of control.ini, then the .cpl files of the folders, each ticked
// unless a store hides it.
std::vector<AppletRow> ListApplets(const AppletStores &stores, const std::vector<std::wstring> &folders);
std::vector<std::wstring> AppletFolders(); // the system folder and the 32-bit system folder
// Writes the applets whose hidden state the user changed (`hidden`, one per row) to both stores: hidden
// names get "yes" in control.ini's "don't load" and a "No" value in the registry key; shown ones lose both.
// Names of other applets stay. The registry values are saved as an undo set first.
TweakApplyReport WriteHiddenApplets(const AppletStores &stores, std::vector<AppletRow> &rows,
                                    const std::vector<bool> &hidden, const TweakApplyOptions &options);

} // namespace nv
