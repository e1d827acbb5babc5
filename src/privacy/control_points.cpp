/*
 * Saves, lists, restores and deletes control points, which are folders under
 * ControlPointsFolder(). CreateControlPoint exports each key of a table into its own numbered
 * registry file. ReadControlPoint splits a folder's entries into files that pass the name, link
 * and content checks, and everything else. ReturnToControlPoint imports each of those files after
 * checking it once more, then runs the ticked extra steps. DeleteControlPoint removes the files
 * named as the control point's own and then the emptied folder. The order of the key table fixes
 * the two-digit number in each file name, and that number ties a file to the one key it may hold.
 */
#include "privacy/control_points.h"
#include "app/paths.h"
#include "app/text_format.h"
#include "app/undo_store.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/tree_walk.h"
#include <algorithm>
#include <bit>
#include <cwctype>
#include <ctime>

namespace nv {

namespace {

const wchar_t kFolderPrefix[] = L"Control Point - ";
const wchar_t kCachePaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache\\Paths";

// The comparison is ordinal and ignores case, so the order of lists does not depend on the user's
// locale.
bool NoCaseLess(const std::wstring &a, const std::wstring &b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

// A name taken from a list row: one plain entry of the folder, nothing that climbs out of it.
bool PlainName(const std::wstring &name) {
    // Separators, the drive colon and wildcards are rejected, so a name appended to the folder can
    // neither leave it nor match several entries.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

std::wstring FullKeyName(const ControlPointKey &key) {
    // A root RootFullName does not know gives an empty name, and IsOwnFile treats that as a
    // refusal.
    const wchar_t *root = RootFullName(key.root);
    return root ? std::wstring(root) + L"\\" + key.path : std::wstring();
}

// The key number of a file named "Reg_<seconds>-<NN>.reg" (1 ... count), or 0 for any other name.
size_t OwnFileNumber(std::wstring_view name, size_t count) {
    // Twelve characters is the shortest name that fits: "Reg_", one digit, a dash, two digits and
    // ".reg".
    if (name.size() < 12 || !EqualsNoCase(name.substr(0, 4), L"Reg_") ||
        !EqualsNoCase(name.substr(name.size() - 4), L".reg"))
        return 0;
    name = name.substr(4, name.size() - 8);
    const size_t dash = name.find(L'-');
    // Take "Reg_12345-03.reg": the middle is "12345-03" with the dash at 5, and 8 - 5 = 3, so
    // exactly two characters follow the dash. It yields 3 when count is at least 3.
    if (dash == 0 || dash == std::wstring_view::npos || name.size() - dash != 3) return 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dash && !iswdigit(name[i])) return 0;
    const size_t number = (name[dash + 1] - L'0') * 10 + (name[dash + 2] - L'0');
    return number >= 1 && number <= count ? number : 0;
}

// The key is `top` itself or lies below it.
bool AtOrBelow(std::wstring_view key, std::wstring_view top) {
    // After the prefix a backslash is required, so "...\RunMRUX" is not taken as lying below
    // "...\RunMRU".
    if (key.size() == top.size()) return EqualsNoCase(key, top);
    return key.size() > top.size() && key[top.size()] == L'\\' && EqualsNoCase(key.substr(0, top.size()), top);
}

// Every key line and link line of a whole registry file names `top` or a key below it.
bool KeysWithin(std::wstring_view text, std::wstring_view top) {
    bool folded = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = text.substr(start, end - start);
        start = end + 2;
        const bool continued = folded;
        // A line that follows one ending in a backslash continues a value. It is not a key line
        // even when it starts with "[". Other lines starting with "[" have their brackets stripped
        // before the comparison.
        folded = !line.empty() && line.back() == L'\\';
        if (!continued && !line.empty() && line[0] == L'[' &&
            (line.size() < 2 || !AtOrBelow(line.substr(1, line.size() - 2), top)))
            return false;
    }
    // Link lines are checked as well, so a file cannot reach another key through one.
    for (const RegFileLink &link : RegFileLinks(text))
        if (!AtOrBelow(link.key, top)) return false;
    return true;
}

// The file holds what the control point saved for key `number`: written whole, only adding, only that key.
bool IsOwnFile(const std::wstring &path, size_t number, const std::vector<ControlPointKey> &keys,
               std::wstring *text = nullptr) {
    const std::optional<std::wstring> read = ReadRegFileText(path);
    // A file must be whole and only add before its keys are compared with the key its number
    // names.
    if (!read || !IsWholeAddingRegFile(*read)) return false;
    const std::wstring top = FullKeyName(keys[number - 1]);
    if (top.empty() || !KeysWithin(*read, top)) return false;
    // The text handed back is exactly the text that passed the checks.
    if (text) *text = *read;
    return true;
}

// A folder of "Prvc" that is itself: no link, and no link above it leading elsewhere.
bool IsOwnFolder(const std::wstring &folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && ResolvesToItself(folder);
}

// Imports exactly the text that was checked: a copy written anew in the temporary folder, so that nothing
// put in the file's place after the check can be imported instead.
bool ImportChecked(const std::wstring &text, HWND disable) {
    wchar_t folder[MAX_PATH + 1] = L"";
    const DWORD cch = GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW returns the length without the null when it fits, and a larger count when the
    // buffer is too small. Both zero and a count over MAX_PATH are refused.
    if (cch == 0 || cch > MAX_PATH) return false;
    wchar_t file[MAX_PATH + 1] = L"";
    // The name is only reserved here (an empty file): WriteNewRegFile never overwrites, so it is removed first.
    if (!GetTempFileNameW(folder, L"nvc", 0, file) || !DeleteFileW(file)) return false;
    bool imported = WriteNewRegFile(file, text) && regclean::ImportRegFile(file, disable);
    // The temporary copy is removed whether the import worked or not.
    DeleteFileW(file);
    return imported;
}

PrivacyPlaces UserPlaces() {
    return ResolvePrivacyPlaces();
}

std::wstring Trimmed(std::wstring path) {
    // Trimming stops at three characters, so a drive root such as "C:\" keeps its backslash.
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

} // namespace

const std::vector<ControlPointKey> &ControlPointKeys() {
    // The table is built once, on the first call. Position sets the number: entry 1 is file "-01",
    // and so on. Reordering it would make the files of older control points name a different key,
    // and they would be refused.
    static const std::vector<ControlPointKey> keys = [] {
        const std::wstring explorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
        const std::wstring ie = L"Software\\Microsoft\\Internet Explorer\\";
        return std::vector<ControlPointKey>{
            {HKEY_CURRENT_USER, explorer + L"RunMRU"},
            {HKEY_CURRENT_USER, explorer + L"ComDlg32\\LastVisitedMRU"},
            {HKEY_CURRENT_USER, explorer + L"ComDlg32\\OpenSaveMRU"},
            {HKEY_CURRENT_USER, explorer + L"CopyMoveTo"},
            {HKEY_CURRENT_USER, ie + L"Explorer Bars\\{C4EE31F3-4768-11D2-BE5C-00A0C9A83DA1}"},
            {HKEY_CURRENT_USER, explorer + L"UserAssist\\{5E6AB780-7743-11CF-A12B-00AA004AE837}"},
            {HKEY_CURRENT_USER, explorer + L"UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}"},
            {HKEY_CURRENT_USER, explorer + L"FileExts"},
            {HKEY_CURRENT_USER, explorer + L"Map Network Drive MRU"},
            {HKEY_LOCAL_MACHINE, kCachePaths},
            {HKEY_LOCAL_MACHINE, kCachePaths},
            {HKEY_CURRENT_USER, ie + L"IntelliForms"},
            {HKEY_CURRENT_USER, ie + L"TypedURLs"},
            {HKEY_CURRENT_USER, ie + L"Main"},
            {HKEY_USERS, ie + L"Main"},
            {HKEY_CURRENT_USER, ie + L"SearchUrl"},
            {HKEY_LOCAL_MACHINE, ie + L"Main"},
            {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer\\Search"},
        };
    }();
    return keys;
}

std::wstring ControlPointsFolder() {
    return Paths().ProgramFolder + L"\\Prvc";
}

CreatedControlPoint CreateControlPoint(const std::vector<ControlPointKey> &keys, const std::function<void()> &step) {
    CreatedControlPoint result;
    const std::wstring prvc = ControlPointsFolder();
    // If "Prvc" cannot be made, this shows up below as the control point folder failing to be
    // created.
    if (!IsDirectoryPath(prvc)) CreateDirectoryW(prvc.c_str(), nullptr);
    // Two control points in one second would share a name: the later one takes the next free number.
    long long seconds = static_cast<long long>(std::time(nullptr));
    std::wstring folder;
    // Up to 100 names are tried, the seconds advancing by one each time. Any error other than an
    // existing folder stops the search at once.
    for (int tries = 0; tries < 100 && result.name.empty(); ++tries, ++seconds) {
        const std::wstring name = kFolderPrefix + std::to_wstring(seconds);
        if (CreateDirectoryW((prvc + L"\\" + name).c_str(), nullptr)) {
            result.name = name;
            folder = prvc + L"\\" + name;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (result.name.empty()) {
        // With no folder, every key is reported as failed and nothing is written.
        for (const ControlPointKey &key : keys)
            result.failed.push_back(FullKeyName(key));
        return result;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const RegExport exported = ExportRegKey(keys[i].root, keys[i].path);
        // A missing key writes no file but still counts toward step, so progress advances once per
        // key.
        if (exported.status == RegExportStatus::Missing) {
            ++result.missing;
        } else {
            wchar_t number[4];
            // i + 1 is written with at least two digits: index 0 gives "01" and index 17 gives
            // "18", the two digits OwnFileNumber expects.
            swprintf(number, 4, L"%.2zu", i + 1);
            const std::wstring file =
                folder + L"\\Reg_" + std::to_wstring(std::time(nullptr)) + L"-" + number + L".reg";
            // A status other than Written, or a file that cannot be created new, puts the key's
            // full name in failed.
            if (exported.status == RegExportStatus::Written && WriteNewRegFile(file, exported.text))
                ++result.written;
            else
                result.failed.push_back(FullKeyName(keys[i]));
        }
        if (step) step();
    }
    return result;
}

CreatedControlPoint CreateControlPoint(const std::function<void()> &step) {
    return CreateControlPoint(ControlPointKeys(), step);
}

std::vector<ControlPointRow> ListControlPoints() {
    std::vector<ControlPointRow> rows;
    ListFolder(
        ControlPointsFolder(),
        [&](const WalkEntry &entry) {
            // Only folders become rows. A reparse point is marked isLink, and SkipFolder with no
            // queue keeps the listing from entering anything. The path length rule is off, so long
            // names are not dropped.
            if (entry.IsFolder())
                rows.push_back({std::wstring(entry.name), ListDateText(entry.lastWriteTime, ListDate::DayFirst),
                                entry.IsReparsePoint()});
            return WalkAction::SkipFolder;
        },
        false);
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return NoCaseLess(a.name, b.name); });
    return rows;
}

ControlPointContent ReadControlPoint(const std::wstring &name, const std::vector<ControlPointKey> &keys) {
    ControlPointContent content;
    // A name that is not plain leaves entered false, and the folder is never touched.
    if (!PlainName(name)) return content;
    const std::wstring folder = ControlPointsFolder() + L"\\" + name;
    if (!IsOwnFolder(folder)) return content;
    content.entered = ListFolder(
        folder,
        [&](const WalkEntry &entry) {
            // Folders get number 0 and end up in refused together with any file not named as the
            // control point's own.
            const size_t number = entry.IsFolder() ? 0 : OwnFileNumber(entry.name, keys.size());
            // A file link made outside Windows looks like a plain file: only one resolving to itself is ours.
            if (number && !entry.IsReparsePoint() && ResolvesToItself(entry.path) &&
                IsOwnFile(entry.path, number, keys))
                content.files.push_back(entry.path);
            else
                content.refused.emplace_back(entry.name);
            return WalkAction::SkipFolder;
        },
        false);
    // Both lists are sorted by name, ignoring case; ReturnToControlPoint imports the files in this
    // order.
    std::sort(content.files.begin(), content.files.end(), NoCaseLess);
    std::sort(content.refused.begin(), content.refused.end(), NoCaseLess);
    return content;
}

unsigned CountExtraSteps(unsigned ticked) {
    // Only the low kExtraStepCount bits count: ticked 0x45 masks to 0x05, which is two steps.
    return static_cast<unsigned>(std::popcount(ticked & ((1u << kExtraStepCount) - 1)));
}

ReturnOutcome ReturnToControlPoint(const std::wstring &name, const std::vector<ControlPointKey> &keys,
                                   unsigned extraSteps, const PrivacyPlaces &places, HWND disable,
                                   const std::function<void()> &step) {
    ReturnOutcome outcome;
    const ControlPointContent content = ReadControlPoint(name, keys);
    // When the folder is not entered, nothing is imported and no extra step runs.
    if (!content.entered) return outcome;
    outcome.entered = true;
    outcome.refused = content.refused;
    for (const std::wstring &file : content.files) {
        const std::wstring fileName = file.substr(file.find_last_of(L'\\') + 1);
        // Checked again as it is read for the import: it may have changed since the folder was read.
        std::wstring text;
        // The number is worked out again from the name, because ReadControlPoint hands back only
        // paths.
        const size_t number = OwnFileNumber(fileName, keys.size());
        // Reading the file again between the listing and the import catches a file replaced in
        // between. ImportChecked then imports the returned text, not the file.
        if (!IsOwnFile(file, number, keys, &text))
            outcome.refused.push_back(fileName);
        else if (ImportChecked(text, disable))
            ++outcome.imported;
        else
            outcome.failed.push_back(fileName);
        if (step) step();
    }
    for (unsigned i = 0; i < kExtraStepCount; ++i) {
        // Bits are tested from 0 to 5. step is called before each ticked step, matching the
        // header's count of steps.
        if (!(extraSteps & (1u << i))) continue;
        if (step) step();
        RunExtraStep(i, places);
    }
    return outcome;
}

ReturnOutcome ReturnToControlPoint(const std::wstring &name, unsigned extraSteps, HWND disable,
                                   const std::function<void()> &step) {
    return ReturnToControlPoint(name, ControlPointKeys(), extraSteps, UserPlaces(), disable, step);
}

std::vector<std::wstring> DeleteControlPoint(const std::wstring &name) {
    // A name that could leave the folder is reported as still there.
    if (!PlainName(name)) return {name};
    const std::wstring folder = ControlPointsFolder() + L"\\" + name;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // Nothing at that path counts as already gone.
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Only the link goes, never what it points at.
        const RemoveOutcome outcome = RemoveLinkItself(folder);
        return outcome == RemoveOutcome::Removed || outcome == RemoveOutcome::NotFound
                   ? std::vector<std::wstring>{}
                   : std::vector<std::wstring>{name};
    }
    // A folder that fails IsOwnFolder is left whole and reported.
    if (!IsOwnFolder(folder)) return {name};
    std::vector<std::wstring> kept;
    std::vector<std::wstring> own;
    ListFolder(
        folder,
        [&](const WalkEntry &entry) {
            // Files qualify here by name alone, not by content. Folders and links are kept and
            // named.
            if (!entry.IsFolder() && !entry.IsReparsePoint() && OwnFileNumber(entry.name, ControlPointKeys().size()))
                own.push_back(entry.path);
            else
                kept.emplace_back(entry.name);
            return WalkAction::SkipFolder;
        },
        false);
    for (const std::wstring &file : own) {
        // RemoveListedFile refuses a file link that does not resolve to itself: it stays, and is named.
        const RemoveOutcome outcome = RemoveListedFile(file, RemoveMode::DeletePermanently, L"").outcome;
        if (outcome != RemoveOutcome::Removed && outcome != RemoveOutcome::NotFound)
            kept.push_back(file.substr(file.find_last_of(L'\\') + 1));
    }
    // The folder goes only once it is empty; otherwise its name is put first in the list of what
    // remains.
    const RemoveOutcome self = RemoveListedEmptyFolder(folder, RemoveMode::DeletePermanently, L"").outcome;
    if (self != RemoveOutcome::Removed && self != RemoveOutcome::NotFound) kept.insert(kept.begin(), name);
    return kept;
}

std::wstring ExtraStepCacheFolder(const PrivacyPlaces &places) {
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, kCachePaths, KEY_QUERY_VALUE | kView64);
    if (!key) return {};
    const std::optional<std::wstring> value = ReadRegText(key.get(), L"Directory");
    if (!value || value->empty()) return {};
    // ExpandEnvironmentStringsW counts the terminating null, so the text is cut to cch - 1. Zero,
    // or a count larger than the buffer, means failure.
    std::wstring expanded(32768, L'\0');
    const DWORD cch = ExpandEnvironmentStringsW(value->c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
    if (cch == 0 || cch > expanded.size()) return {};
    expanded.resize(cch - 1);
    // Both sides are resolved and trimmed, so links and trailing backslashes do not change the
    // comparison.
    const std::wstring folder = Trimmed(ResolvedPath(Trimmed(expanded)));
    if (folder.empty()) return {};
    const std::wstring cache = places.internetCache.empty() ? L"" : Trimmed(ResolvedPath(places.internetCache));
    const std::wstring local = places.localAppData.empty() ? L"" : Trimmed(ResolvedPath(places.localAppData));
    // The internet cache itself is what this step is for; the local application data folder only holds it, so
    // its own subfolders (every program's data) are never the cache.
    if (!cache.empty() && AtOrBelow(folder, cache)) return folder;
    // The size test demands a folder strictly below: the local application data folder itself is
    // refused, while "...\Local\Temp\Cache" under it is accepted.
    if (!local.empty() && folder.size() > local.size() && AtOrBelow(folder, local)) return folder;
    return {};
}

void RunExtraStep(unsigned index, const PrivacyPlaces &places) {
    // Indices follow the header's E1 to E6 order, and any other index does nothing. Index 3 does
    // nothing when ExtraStepCacheFolder answers empty.
    switch (index) {
    case 0: CleanPrivacyItem(L"Win4", places, {}); break;
    case 1: CleanPrivacyItem(L"Win3", places, {}); break;
    case 2: RecycleSubfolders(places.cookies, {}); break;
    case 3: {
        const std::wstring cache = ExtraStepCacheFolder(places);
        if (!cache.empty()) RecycleSubfolders(cache, {});
        break;
    }
    case 4: RecycleSubfolders(places.history, {}); break;
    case 5: CleanPrivacyItem(L"Win2", places, {}); break;
    default: break;
    }
}

} // namespace nv
