/*
 * Lists driver packages and Control Panel applets. ListDrivers takes the inf folder's files whose
 * names contain "OEM" and every file in its Other subfolder. Each file is read, decoded and parsed
 * by a small INF reader that keeps only the Version and Strings sections. A row's description
 * comes from the installed devices of its class, which are read once per class GUID into a cache
 * shared by the whole listing. OlderDriverRows marks packages outranked by a newer one with the
 * same catalog. ListApplets collects applets from control.ini and the system folders and marks the
 * hidden ones; WriteHiddenApplets changes both stores together.
 */
#include "tweaks/drivers.h"
#include "app/path_rules.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace nv {

namespace {

// What the lists read of a value: as the platform's INI reader gives it, at most 260 characters.
constexpr size_t kInfValueChars = 259;

// Text that starts with FF FE is read as UTF-16 and copied as it is, and an odd last byte is
// dropped. EF BB BF marks UTF-8. Any other text is converted through the ANSI code page.
std::wstring Decode(const std::string &bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        if (!text.empty()) memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(wchar_t));
        return text;
    }
    UINT codePage = CP_ACP;
    size_t skip = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) codePage = CP_UTF8, skip = 3;
    const int size = static_cast<int>(bytes.size() - skip);
    if (size <= 0) return {};
    const int cch = MultiByteToWideChar(codePage, 0, bytes.data() + skip, size, nullptr, 0);
    std::wstring text(static_cast<size_t>(cch > 0 ? cch : 0), L'\0');
    if (cch > 0) MultiByteToWideChar(codePage, 0, bytes.data() + skip, size, text.data(), cch);
    return text;
}

// Only blanks and tabs are trimmed. A line of nothing but these gives an empty view.
std::wstring_view Trim(std::wstring_view text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) return {};
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// The line without its comment: a ";" outside double quotes starts one.
std::wstring_view WithoutComment(std::wstring_view line) {
    // Each double quote flips the quoted state. In `a = "x;y" ; note` the first ";" is kept and
    // the line is cut at the second.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == L'"') quoted = !quoted;
        if (line[i] == L';' && !quoted) return line.substr(0, i);
    }
    return line;
}

// One pair of surrounding quotes is removed after trimming. The value is then cut to 259
// characters, which is the most the INI reader would give.
std::wstring ValueText(std::wstring_view value) {
    value = Trim(value);
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
    return std::wstring(value.substr(0, kInfValueChars));
}

// The parser stores keys upper-cased, so callers must pass upper-case keys.
std::wstring Get(const std::map<std::wstring, std::wstring> &section, const wchar_t *key, const wchar_t *fallback) {
    const auto found = section.find(key);
    return found == section.end() ? std::wstring(fallback) : found->second;
}

// A "%token%" (or any text) looked up by its inner text in "Strings", one level only: a token that names
// another token shows that token's text, so circular tokens cannot loop.
std::wstring FromStrings(const InfSections &inf, const std::wstring &text) {
    // The first and last characters are dropped without checking that they are "%", and the rest
    // is looked up upper-cased. For example, "%Mfg%" looks up MFG and gives that entry's text, or
    // "%Mfg%" itself when Strings has no such entry.
    if (text.size() < 2) return text;
    const auto found = inf.strings.find(Upper(text.substr(1, text.size() - 2)));
    return found == inf.strings.end() ? text : found->second;
}

struct ClassDevice {
    std::wstring infPath;
    std::wstring description;
};
using ClassCache = std::unordered_map<std::wstring, std::vector<ClassDevice>>;

// The installed devices of a class ("0000", "0001" ... until the first that is missing), read once.
const std::vector<ClassDevice> &ClassDevices(HKEY classRoot, const std::wstring &guid, ClassCache &cache) {
    // The cache is keyed by the upper-cased GUID, so case variants share one entry. The empty
    // entry is created before any check. As a result, an empty GUID, the unknown text, or a GUID
    // holding a backslash is cached with no devices and never opens the registry. The returned
    // reference stays valid as more classes are added, because unordered_map does not move its
    // elements.
    const std::wstring key = Upper(guid);
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    std::vector<ClassDevice> &devices = cache[key];
    if (guid.empty() || guid == kUnknownInfText || guid.find(L'\\') != std::wstring::npos) return devices;
    UniqueKey cls = OpenRegKey(classRoot, L"SYSTEM\\CurrentControlSet\\Control\\Class\\" + guid, KEY_READ | kView64);
    if (!cls) return devices;
    // Subkeys are tried as 0000, 0001 and so on, and the loop stops at the first one that cannot
    // be opened. A gap therefore hides every later device. At most 10000 are read.
    for (int i = 0; i <= 9999; ++i) {
        wchar_t name[8];
        swprintf(name, 8, L"%04d", i);
        UniqueKey device = OpenRegKey(cls.get(), name, KEY_QUERY_VALUE | kView64);
        if (!device) break;
        devices.push_back({ReadRegText(device.get(), L"InfPath").value_or(L""),
                           ReadRegText(device.get(), L"DriverDesc").value_or(L"")});
    }
    return devices;
}

DriverRow RowFrom(const std::wstring &folder, const std::wstring &name, HKEY classRoot, ClassCache &cache) {
    DriverRow row;
    row.name = name;
    row.path = folder + name;
    const InfSections inf = ReadInfSections(row.path);
    row.infClass = Get(inf.version, L"CLASS", kUnknownInfText);
    row.catalog = Get(inf.version, L"CATALOGFILE", kUnknownInfText);
    row.provider = FromStrings(inf, Get(inf.version, L"PROVIDER", kUnknownInfText));
    const std::wstring driverVer = Get(inf.version, L"DRIVERVER", kUnknownInfText);
    if (const size_t comma = driverVer.rfind(L','); comma != std::wstring::npos) {
        row.date = std::wstring(Trim(std::wstring_view(driverVer).substr(0, comma)));
        const std::wstring rest(Trim(std::wstring_view(driverVer).substr(comma + 1)));
        row.version = !rest.empty() && rest[0] == L'%' ? FromStrings(inf, rest) : rest;
    }
    // The description comes from the first installed device whose InfPath equals this file's name,
    // ignoring case.
    for (const ClassDevice &device : ClassDevices(classRoot, Get(inf.version, L"CLASSGUID", kUnknownInfText), cache))
        if (EqualsNoCase(device.infPath, name)) {
            row.description = device.description;
            break;
        }
    return row;
}

void AddFolder(std::vector<DriverRow> &rows, const std::wstring &folder, bool oemOnly, HKEY classRoot,
               ClassCache &cache, const std::atomic<bool> *stop) {
    WIN32_FIND_DATAW found{};
    UniqueFind find(
        FindFirstFileExW((folder + L"*.inf").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!find) return;
    do {
        // The stop flag is checked before each file, so stopping keeps the rows read so far.
        if (stop && stop->load()) return;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = found.cFileName;
        // "OEM" may appear anywhere in the name, in any case.
        if (oemOnly && Upper(name).find(L"OEM") == std::wstring::npos) continue;
        rows.push_back(RowFrom(folder, name, classRoot, cache));
    } while (FindNextFileW(find.get(), &found));
}

struct Version {
    int part[4] = {};
};

Version ParseVersion(const std::wstring &text) {
    Version version;
    swscanf(text.c_str(), L"%d.%d.%d.%d", &version.part[0], &version.part[1], &version.part[2], &version.part[3]);
    return version;
}

bool Newer(const Version &a, const Version &b) {
    // Parts are compared from the first on, and the first difference decides. Equal versions are
    // not newer.
    for (int k = 0; k < 4; ++k)
        if (a.part[k] != b.part[k]) return a.part[k] > b.part[k];
    return false;
}

std::vector<std::wstring> SectionKeys(const wchar_t *section, const std::wstring &file) {
    std::vector<wchar_t> buffer(32767);
    const DWORD cch =
        GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    std::vector<std::wstring> lines;
    // The section comes back as NUL-ended lines followed by an extra NUL. The loop splits them
    // until the returned count or an empty string.
    for (size_t at = 0; at < cch && buffer[at];) {
        const std::wstring line(&buffer[at]);
        at += line.size() + 1;
        lines.push_back(line);
    }
    return lines;
}

std::wstring FileNameOf(const std::wstring &path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

inline constexpr wchar_t kDontLoadKey[] = L"Control Panel\\don't load";

} // namespace

InfSections ParseInfText(const std::string &bytes) {
    InfSections inf;
    const std::wstring text = Decode(bytes);
    std::map<std::wstring, std::wstring> *section = nullptr;
    size_t at = 0;
    while (at < text.size()) {
        // Lines end at CR, LF or NUL. A CR LF pair leaves an empty line between them, which is
        // skipped.
        size_t end = text.find_first_of(std::wstring_view(L"\r\n\0", 3), at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring_view line = Trim(WithoutComment(std::wstring_view(text).substr(at, end - at)));
        at = end + 1;
        if (line.empty()) continue;
        // A header missing its "]" takes the rest of the line as its name. Only VERSION and
        // STRINGS are kept. Lines under other sections, or before the first header, are dropped
        // because section is null.
        if (line.front() == L'[') {
            const size_t close = line.find(L']');
            const std::wstring name =
                Upper(Trim(line.substr(1, close == std::wstring_view::npos ? line.size() - 1 : close - 1)));
            section = name == L"VERSION" ? &inf.version : name == L"STRINGS" ? &inf.strings : nullptr;
            continue;
        }
        const size_t equals = line.find(L'=');
        if (!section || equals == std::wstring_view::npos) continue;
        // The first of a key counts, as the platform's INI reader takes it.
        section->emplace(Upper(Trim(line.substr(0, equals))), ValueText(line.substr(equals + 1)));
    }
    return inf;
}

InfSections ReadInfSections(const std::wstring &file) {
    // Read and write sharing lets a file another program holds open still be read. At most
    // kInfReadLimit bytes are read in one ReadFile, and only the bytes actually read are parsed. A
    // file that cannot be opened, sized or read gives empty sections, so RowFrom falls back to its
    // defaults.
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return {};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.get(), &size) || size.QuadPart < 0) return {};
    std::string bytes(static_cast<size_t>(std::min<LONGLONG>(size.QuadPart, kInfReadLimit)), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        return {};
    bytes.resize(read);
    return ParseInfText(bytes);
}

DriverRow ReadDriverRow(const std::wstring &folder, const std::wstring &name, HKEY classRoot) {
    // A fresh cache per call, so each single row reads its class devices again.
    ClassCache cache;
    return RowFrom(folder, name, classRoot, cache);
}

std::wstring InfFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT cch = GetWindowsDirectoryW(folder, MAX_PATH);
    // Falls back to C:\Windows when the Windows folder cannot be read or does not fit in MAX_PATH.
    // The trailing backslash matters because AddFolder appends "*.inf" and file names directly.
    return (cch && cch < MAX_PATH ? std::wstring(folder, cch) : L"C:\\Windows") + L"\\inf\\";
}

std::vector<DriverRow> ListDrivers(const std::wstring &infFolder, HKEY classRoot, const std::atomic<bool> *stop) {
    std::vector<DriverRow> rows;
    ClassCache cache;
    AddFolder(rows, infFolder, true, classRoot, cache, stop);
    const std::wstring other = infFolder + L"Other\\";
    if (!IsPathMissing(other)) AddFolder(rows, other, false, classRoot, cache, stop);
    // Rows are sorted by catalog, ordinal and ignoring case. stable_sort keeps files with the same
    // catalog in walk order, inf folder first.
    std::stable_sort(rows.begin(), rows.end(), [](const DriverRow &a, const DriverRow &b) {
        return CompareStringOrdinal(a.catalog.c_str(), -1, b.catalog.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    return rows;
}

std::vector<size_t> OlderDriverRows(const std::vector<DriverRow> &rows) {
    // Every pair with the same catalog is compared, ignoring case. For example, with versions 1.0,
    // 2.0 and 3.0 the first two are marked, while equal versions mark neither. Marked indexes come
    // back ascending.
    std::vector<bool> older(rows.size(), false);
    std::vector<Version> versions;
    for (const DriverRow &row : rows)
        versions.push_back(ParseVersion(row.version));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Packages without a catalog share no identity: "[Unknown]" names nothing.
        if (rows[i].catalog.empty() || rows[i].catalog == kUnknownInfText) continue;
        for (size_t j = 0; j < rows.size(); ++j)
            if (i != j && EqualsNoCase(rows[i].catalog, rows[j].catalog) && Newer(versions[i], versions[j]))
                older[j] = true;
    }
    std::vector<size_t> marked;
    for (size_t i = 0; i < older.size(); ++i)
        if (older[i]) marked.push_back(i);
    return marked;
}

AppletStores DefaultAppletStores() {
    wchar_t folder[MAX_PATH] = {};
    const UINT cch = GetWindowsDirectoryW(folder, MAX_PATH);
    // Uses the same fallback as InfFolder. The per-user store is the current user's hive.
    return {(cch && cch < MAX_PATH ? std::wstring(folder, cch) : L"C:\\Windows") + L"\\control.ini", HKEY_CURRENT_USER};
}

std::vector<std::wstring> AppletFolders() {
    std::vector<std::wstring> folders;
    wchar_t folder[MAX_PATH] = {};
    UINT cch = GetSystemDirectoryW(folder, MAX_PATH);
    if (cch && cch < MAX_PATH) folders.emplace_back(folder, cch);
    // GetSystemWow64DirectoryW fails on a system without WOW64, and then only the system folder is
    // listed.
    cch = GetSystemWow64DirectoryW(folder, MAX_PATH);
    if (cch && cch < MAX_PATH) folders.emplace_back(folder, cch);
    return folders;
}

std::vector<AppletRow> ListApplets(const AppletStores &stores, const std::vector<std::wstring> &folders) {
    std::vector<AppletRow> rows;
    FsRedirectionOff redirection;
    for (const std::wstring &line : SectionKeys(L"MMCPL", stores.controlIni)) {
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue; // not name=path
        const std::wstring path = line.substr(equals + 1);
        // MMCPL entries are named by the file name of their path, not by their key, so they match
        // the names the don't-load stores use.
        rows.push_back({FileNameOf(path), ReadVersionStrings(path).description, path});
    }
    for (const std::wstring &folder : folders) {
        WIN32_FIND_DATAW found{};
        UniqueFind find(FindFirstFileExW((folder + L"\\*.cpl").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, 0));
        if (!find) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::wstring path = folder + L'\\' + found.cFileName;
            rows.push_back({found.cFileName, ReadVersionStrings(path).description, path});
        } while (FindNextFileW(find.get(), &found));
    }
    // What is hidden already, in either store, shows unticked.
    std::vector<std::wstring> hidden;
    // In control.ini only the key names matter. In the registry, any value named after the applet
    // hides it, whatever its data.
    for (const std::wstring &line : SectionKeys(L"don't load", stores.controlIni))
        hidden.push_back(std::wstring(Trim(std::wstring_view(line).substr(0, line.find(L'=')))));
    if (UniqueKey key = OpenRegKey(stores.userRoot, kDontLoadKey, KEY_READ | kView64))
        for (AppletRow &row : rows)
            if (RegQueryValueExW(key.get(), row.name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
                row.hidden = true;
    for (AppletRow &row : rows)
        for (const std::wstring &name : hidden)
            if (EqualsNoCase(name, row.name)) row.hidden = true;
    return rows;
}

TweakApplyReport WriteHiddenApplets(const AppletStores &stores, std::vector<AppletRow> &rows,
                                    const std::vector<bool> &hidden, const TweakApplyOptions &options) {
    std::vector<TweakValueWrite> writes;
    std::vector<size_t> rowOfWrite;
    // Only rows whose wanted state differs from their current one are written, up to the shorter
    // of rows and hidden. rowOfWrite maps each write back to its row.
    for (size_t i = 0; i < rows.size() && i < hidden.size(); ++i) {
        if (hidden[i] == rows[i].hidden || rows[i].name.empty()) continue;
        const std::wstring no = L"No";
        std::vector<BYTE> data((no.size() + 1) * sizeof(wchar_t));
        memcpy(data.data(), no.c_str(), data.size());
        // Each write puts "No" into the value named after the applet under the user's don't-load
        // key. The last field carries whether the row is being shown again.
        writes.push_back({229, stores.userRoot, kDontLoadKey, rows[i].name, REG_SZ, std::move(data), !hidden[i]});
        rowOfWrite.push_back(i);
    }
    std::vector<DWORD> errors;
    TweakApplyReport report = WriteTweakValues(writes, options, &errors);
    // The failures and the written count are rebuilt, because a row counts only when both its
    // registry write and its control.ini write succeed.
    report.failed.clear();
    report.written = 0;
    for (size_t k = 0; k < writes.size(); ++k) {
        AppletRow &row = rows[rowOfWrite[k]];
        const bool hide = hidden[rowOfWrite[k]];
        DWORD error = errors[k];
        // The control.ini entry is written only after the registry part succeeded. A null value
        // removes the key from the section, and "yes" adds it. A failure without a last error is
        // reported as ERROR_WRITE_FAULT.
        if (error == ERROR_SUCCESS && !WritePrivateProfileStringW(L"don't load", row.name.c_str(),
                                                                  hide ? L"yes" : nullptr, stores.controlIni.c_str()))
            error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        if (error != ERROR_SUCCESS) {
            report.failed.push_back({229, error});
            continue;
        }
        // row.hidden changes only on success, so a failed row keeps its old state and is written
        // again next time.
        row.hidden = hide;
        ++report.written;
    }
    return report;
}

} // namespace nv
