/*
 * Describes the sixteen startup locations (the two Startup folders, the Run-style keys read
 * through the 64-bit and 32-bit registry views, and the run and load lines of win.ini) and reads
 * each one's entries. Every reader looks first in the place itself for enabled entries, then in
 * its twin for disabled ones; the twin is the same name with a trailing hyphen. Registry values
 * become display text through ValueText. The win.ini lines are split into space-separated words,
 * checked and edited by IniWords, IniLineHasWord and IniLineWithout.
 */
#include "startup/startup_locations.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "platform/tree_walk.h"
#include <shlobj.h>
#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace nv {

namespace {

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunOnce[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kRunOnceEx[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr wchar_t kRunServices[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr wchar_t kRunServicesOnce[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";
constexpr wchar_t kWowRun[] = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kWowRunOnce[] = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kWowRunOnceEx[] = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr wchar_t kWowRunServices[] = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr wchar_t kWowRunServicesOnce[] = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";

// k64 reads the plain paths through the 64-bit view; k32 goes with the Wow6432Node paths.
constexpr REGSAM k64 = KEY_WOW64_64KEY, k32 = KEY_WOW64_32KEY;

// Returns a shortcut's target, or an empty string when the .lnk can't be loaded.
std::wstring ShortcutTarget(const std::wstring &path) {
    Shortcut shortcut;
    return shortcut.Load(path) ? shortcut.Target() : std::wstring();
}

} // namespace

// Takes both strings by value so both can be upper-cased in place. For example, "Desktop.INI"
// contains "desktop.ini".
bool ContainsNoCase(std::wstring text, std::wstring part) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    CharUpperBuffW(part.data(), static_cast<DWORD>(part.size()));
    return text.find(part) != std::wstring::npos;
}

std::wstring ReadWinIniLine(const std::wstring &line) {
    // Each call reads the file again: start with room for a long line.
    std::vector<wchar_t> buffer(32768);
    for (;;) {
        const DWORD cch =
            GetProfileStringW(L"windows", line.c_str(), L"", buffer.data(), static_cast<DWORD>(buffer.size()));
        // cch counts characters without the closing NUL, and a result one short of the buffer may
        // be cut off. The buffer then grows fourfold: 32768, 131072, 524288, then 2097152, whose
        // result is returned as read.
        if (cch + 1 < buffer.size() || buffer.size() >= (1u << 20)) return std::wstring(buffer.data(), cch);
        buffer.resize(buffer.size() * 4);
    }
}

const std::array<StartupLocation, kStartupLocationCount> &StartupLocations() {
    // Rows are addressed by their position, and the first column repeats it. Folder rows name a
    // CSIDL, Run-key rows a root, a subkey and a view, and win.ini rows the line name.
    static const std::array<StartupLocation, kStartupLocationCount> locations = {{
        {0, LocationKind::Folder, 55, 56, CSIDL_STARTUP, nullptr, nullptr, 0, nullptr, 0},
        {1, LocationKind::Folder, 57, 58, CSIDL_COMMON_STARTUP, nullptr, nullptr, 0, nullptr, 0},
        {2, LocationKind::RunKey, 59, 60, 0, HKEY_CURRENT_USER, kRun, k64, nullptr, 1},
        {3, LocationKind::RunKey, 61, 62, 0, HKEY_CURRENT_USER, kRunOnce, k64, nullptr, 2},
        {4, LocationKind::RunKey, 63, 64, 0, HKEY_LOCAL_MACHINE, kRun, k64, nullptr, 3},
        {5, LocationKind::RunKey, 65, 66, 0, HKEY_LOCAL_MACHINE, kRunOnce, k64, nullptr, 4},
        {6, LocationKind::RunKey, 67, 68, 0, HKEY_LOCAL_MACHINE, kRunOnceEx, k64, nullptr, 5},
        {7, LocationKind::RunKey, 69, 70, 0, HKEY_LOCAL_MACHINE, kRunServices, k64, nullptr, 6},
        {8, LocationKind::RunKey, 71, 72, 0, HKEY_LOCAL_MACHINE, kRunServicesOnce, k64, nullptr, 7},
        {9, LocationKind::RunKey, 169, 170, 0, HKEY_LOCAL_MACHINE, kWowRun, k32, nullptr, 8},
        {10, LocationKind::RunKey, 171, 172, 0, HKEY_LOCAL_MACHINE, kWowRunOnce, k32, nullptr, 9},
        {11, LocationKind::RunKey, 173, 174, 0, HKEY_LOCAL_MACHINE, kWowRunOnceEx, k32, nullptr, 10},
        {12, LocationKind::RunKey, 175, 176, 0, HKEY_LOCAL_MACHINE, kWowRunServices, k32, nullptr, 11},
        {13, LocationKind::RunKey, 177, 178, 0, HKEY_LOCAL_MACHINE, kWowRunServicesOnce, k32, nullptr, 12},
        {14, LocationKind::WinIniLine, 73, 74, 0, nullptr, nullptr, 0, L"run", 13},
        {15, LocationKind::WinIniLine, 75, 76, 0, nullptr, nullptr, 0, L"load", 13},
    }};
    return locations;
}

// Gives the name of the place that holds disabled entries. "Run" gives "Run-", and a folder path
// gets the hyphen after its last component.
std::wstring TwinName(const std::wstring &name) {
    return name + L"-";
}

std::vector<StartupEntry> ReadFolderEntries(int location, const std::wstring &folder) {
    std::vector<StartupEntry> entries;
    if (folder.empty()) return entries;
    ShellLinkScope scope;
    // Enabled entries are listed first, then the twin's entries.
    for (const bool enabled : {true, false}) {
        const std::wstring place = enabled ? folder : TwinName(folder);
        // A twin that is a link holds another folder's files (entries that start for everyone, say): none of
        // them is a disabled entry of this place.
        if (const DWORD attributes = GetFileAttributesW(place.c_str());
            !enabled && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        ListFolder(
            place,
            [&](const WalkEntry &entry) {
                const std::wstring name(entry.name);
                // Any name that contains desktop.ini is skipped.
                if (ContainsNoCase(name, L"desktop.ini")) return WalkAction::Continue;
                // The command starts as the file name. For a name containing .lnk it becomes the
                // shortcut's target, which is empty when loading fails.
                StartupEntry row{location, enabled, name, name, entry.path};
                if (ContainsNoCase(name, L".lnk")) row.command = ShortcutTarget(entry.path);
                entries.push_back(std::move(row));
                return WalkAction::Continue;
            },
            false);
    }
    return entries;
}

std::vector<StartupEntry> ReadRunKeyEntries(const StartupLocation &location) {
    std::vector<StartupEntry> entries;
    // Only Run-key locations are read; any other kind gives no entries.
    if (location.kind != LocationKind::RunKey) return entries;
    for (const bool enabled : {true, false}) {
        const std::wstring subkey = enabled ? location.subkey : TwinName(location.subkey);
        UniqueKey key = OpenRegKey(location.root, subkey, KEY_READ | location.view);
        // A missing key or twin adds nothing for that half.
        if (!key) continue;
        std::vector<std::wstring> tooLarge;
        // Values larger than the 1 << 20 limit passed here arrive with fits false. Their names are
        // kept, and each is read whole with ReadRegValue after the enumeration ends.
        ForEachRegValue(key.get(), 1u << 20, [&](const RegValueView &value) {
            std::wstring name(value.name);
            if (!value.fits) {
                tooLarge.push_back(std::move(name));
                return true;
            }
            StartupEntry row{location.index, enabled, std::move(name), {}, {}};
            row.type = value.type;
            row.data.assign(value.data, value.data + value.cbData);
            row.command = ValueText(row.type, row.data);
            entries.push_back(std::move(row));
            return true;
        });
        for (std::wstring &name : tooLarge) {
            // A value that can't be read at this point is left out.
            if (std::optional<RegValue> value = ReadRegValue(key.get(), name.c_str())) {
                StartupEntry row{location.index, enabled, std::move(name), {}, {}};
                row.type = value->type;
                row.data = std::move(value->data);
                row.command = ValueText(row.type, row.data);
                entries.push_back(std::move(row));
            }
        }
    }
    return entries;
}

// String types go through RegDataToText. DWORD and QWORD show in decimal when their data is long
// enough. Any other type, and numbers with short data, show as hex bytes, such as 01 0a ff.
std::wstring ValueText(DWORD type, const std::vector<BYTE> &data) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: return RegDataToText(data.data(), static_cast<DWORD>(data.size()));
    case REG_DWORD:
        if (data.size() >= 4) return std::to_wstring(*reinterpret_cast<const DWORD *>(data.data()));
        break;
    case REG_QWORD:
        if (data.size() >= 8) return std::to_wstring(*reinterpret_cast<const ULONGLONG *>(data.data()));
        break;
    default: break;
    }
    std::wstring hex;
    wchar_t two[4];
    for (BYTE b : data) {
        swprintf(two, 4, L"%02x", b);
        if (!hex.empty()) hex += L' ';
        hex += two;
    }
    return hex;
}

std::vector<StartupEntry> ReadWinIniEntries(int location, const std::wstring &line) {
    std::vector<StartupEntry> entries;
    for (const bool enabled : {true, false}) {
        // Each word of the line, and then of its twin ("run-"), becomes one entry. The name is the
        // text after the last backslash, so C:\Tools\run.exe is named run.exe.
        for (const std::wstring &word : IniWords(ReadWinIniLine(enabled ? line : TwinName(line)))) {
            const size_t slash = word.find_last_of(L'\\');
            entries.push_back(
                {location, enabled, slash == std::wstring::npos ? word : word.substr(slash + 1), word, {}});
        }
    }
    return entries;
}

// Splits on spaces only, so runs of spaces give no empty words: "  a  b" gives a and b. Tabs stay
// inside words.
std::vector<std::wstring> IniWords(const std::wstring &line) {
    std::vector<std::wstring> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == L' ')
            ++at;
        const size_t end = std::min(line.find(L' ', at), line.size());
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Whole-word, case-insensitive match against each word of the line.
bool IniLineHasWord(const std::wstring &line, const std::wstring &word) {
    for (const std::wstring &candidate : IniWords(line))
        if (EqualsNoCase(candidate, word)) return true;
    return false;
}

// Drops only the first case-insensitive match and rejoins the rest with single spaces: "a  b a"
// without "a" gives "b a".
std::wstring IniLineWithout(const std::wstring &line, const std::wstring &word) {
    std::wstring rest;
    bool removed = false;
    for (const std::wstring &candidate : IniWords(line)) {
        if (!removed && EqualsNoCase(candidate, word)) {
            removed = true;
            continue;
        }
        if (!rest.empty()) rest += L' ';
        rest += candidate;
    }
    return rest;
}

} // namespace nv
