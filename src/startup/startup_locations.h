// The sixteen places Windows starts programs from, as the startup list shows them, and reading their
// entries: the two Startup folders, the Run keys of both registry views, and the "run" and "load" lines of
// win.ini. A disabled entry is kept in the place's twin (the folder, key or line name followed by "-"),
// which Windows ignores. No window here.
#pragma once
#include <windows.h>
#include "platform/file_info.h"
#include "platform/strings.h"
#include <array>
#include <string>
#include <vector>

namespace nv {

enum class LocationKind { Folder, RunKey, WinIniLine };

struct StartupLocation {
    int index;
    LocationKind kind;
    int nameKey, descriptionKey; // STRT texts
    int csidl;                   // folders
    HKEY root;                   // Run keys
    const wchar_t *subkey;
    REGSAM view;            // KEY_WOW64_64KEY or KEY_WOW64_32KEY
    const wchar_t *iniLine; // win.ini lines
    int icon;               // 0 ... 13: icon resource 20390 + icon
};

constexpr int kStartupLocationCount = 16;
const std::array<StartupLocation, kStartupLocationCount> &StartupLocations();

// The name of a place's twin: its own name followed by "-".
std::wstring TwinName(const std::wstring &name);

// One entry of a place.
struct StartupEntry {
    int location = 0;
    bool enabled = true;   // listed from the place itself (true) or from its twin (false)
    std::wstring name;     // the file name, the value name, or a win.ini command's file name
    std::wstring command;  // a shortcut's target, a file's own name, the value data, or the win.ini word
    std::wstring path;     // folders: the entry's full path
    DWORD type = REG_NONE; // Run keys: the value exactly as stored
    std::vector<BYTE> data;
};

// The entries of a Startup folder and of its twin folder (full paths throughout: the program's current
// folder is never changed). "desktop.ini" is left out; a ".lnk" file shows its stored target.
std::vector<StartupEntry> ReadFolderEntries(int location, const std::wstring &folder);
// The values of a Run key and of its twin key, in the key's view, each with its type and bytes of any size.
std::vector<StartupEntry> ReadRunKeyEntries(const StartupLocation &location);
// The text a value shows: string data up to its first NUL, a number for REG_DWORD and REG_QWORD, hex bytes
// for anything else.
std::wstring ValueText(DWORD type, const std::vector<BYTE> &data);
// The entries of a win.ini line of section "windows" and of its twin line.
std::vector<StartupEntry> ReadWinIniEntries(int location, const std::wstring &line);

// Whether `part` occurs in `text`, without regard to case (EqualsNoCase compares whole names).
bool ContainsNoCase(std::wstring text, std::wstring part);

// The whole text of a line of win.ini's section "windows" (of any length); empty when it is missing.
std::wstring ReadWinIniLine(const std::wstring &line);

// The blank-separated words of a win.ini line, leading and repeated blanks dropped.
std::vector<std::wstring> IniWords(const std::wstring &line);
// Whether the line holds the word as a whole word (case ignored), never as a part of a longer word.
bool IniLineHasWord(const std::wstring &line, const std::wstring &word);
// The line without the first whole-word occurrence of the word, the words joined by single blanks.
std::wstring IniLineWithout(const std::wstring &line, const std::wstring &word);

} // namespace nv
