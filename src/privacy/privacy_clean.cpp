/*
 * Cleans the privacy items of the Privacy Cleaner page, each picked by a short key from a fixed
 * table: it deletes registry values and subkeys under the current user, removes files directly in
 * known folders, sends whole subfolders or browser databases to the Recycle Bin, rewrites browser
 * start and search settings, zeroes old index files, and empties the clipboard and the Recycle
 * Bin. CleaningRows picks the ticked rows and RunCleaning takes them in order, reporting each to a
 * sink and calling CleanPrivacyItem, which sends the key to one of the helpers above it. Each
 * helper returns true when everything it aimed at went or was already gone, and polls the stop
 * callback between entries.
 */
#include "privacy/privacy_clean.h"
#include "app/file_masks.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/tree_walk.h"
#include <shellapi.h>
#include <shlobj.h>
#include <array>
#include <vector>

namespace nv {

namespace {

using G = PrivacyGroupId;

// GroupOf indexes this table by the numeric value of PrivacyGroupId, so entry i must hold the
// group whose value is i; a new group has to keep that order.
constexpr PrivacyGroupInfo kGroups[] = {
    {G::Windows, L"Main1", 11, nullptr},         {G::InternetExplorer, L"Main2", 26, nullptr},
    {G::Edge, L"Edge", 0, L"Microsoft Edge"},    {G::Opera, L"Opera", 0, L"Opera Browser"},
    {G::Chrome, L"Chrome", 0, L"Google Chrome"}, {G::Firefox, L"Firefox", 0, L"Mozilla Firefox"},
};

// The Firefox history item says that the bookmarks go with it: both live in one database.
constexpr int kFirefoxHistoryText = 160;

// The order here is the order of the rows, except that the Recycle Bin item is moved to the end by
// CleaningRows. An item shows only when both it and its group are ticked.
constexpr PrivacyItemInfo kItems[] = {
    {G::Windows, L"Win2", 12},
    {G::Windows, L"Win5", 13},
    {G::Windows, L"Win6", 14},
    {G::Windows, L"Win7", 15},
    {G::Windows, L"Win8", 16},
    {G::Windows, L"Win9", 17},
    {G::Windows, L"Win10", 18},
    {G::Windows, L"Win11", 19},
    {G::Windows, L"Win12", 20},
    {G::Windows, L"Win1", 21},
    {G::Windows, L"Win14", 22},
    {G::Windows, L"Win15", 23},
    {G::Windows, L"Win3", 24},
    {G::Windows, L"Win4", 25},
    {G::InternetExplorer, L"Int1", 27},
    {G::InternetExplorer, L"Int2", 28},
    {G::InternetExplorer, L"Int3", 29},
    {G::InternetExplorer, L"Int4", 30},
    {G::InternetExplorer, L"Int5", 31},
    {G::InternetExplorer, L"Int6", 32},
    {G::InternetExplorer, L"Int7", 33},
    {G::InternetExplorer, L"Int9", 34},
    {G::InternetExplorer, L"Int10", 35},
    {G::InternetExplorer, L"Int11", 36},
    {G::Edge, L"Edge1", 27},
    {G::Edge, L"Edge2", 29},
    {G::Edge, L"Edge3", 28},
    {G::Opera, L"Opera1", 27},
    {G::Opera, L"Opera2", 29},
    {G::Opera, L"Opera3", 28},
    {G::Chrome, L"Chrome1", 27},
    {G::Chrome, L"Chrome2", 29},
    {G::Chrome, L"Chrome3", 28},
    {G::Firefox, L"Firefox1", 27},
    {G::Firefox, L"Firefox2", 29},
    {G::Firefox, L"Firefox3", kFirefoxHistoryText},
};

// kExplorer and kIe end in a backslash so that subkey names can be appended as they are; kIeMain
// is a whole key path.
const wchar_t kExplorer[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
const wchar_t kIe[] = L"Software\\Microsoft\\Internet Explorer\\";
const wchar_t kIeMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";

// A stop callback that is empty means no stop can be asked for.
bool Stopped(const PrivacyStop &stop) {
    return stop && stop();
}

// An entry is done with when it went or was no longer there.
bool Done(RemoveOutcome outcome) {
    // Counting NotFound as done keeps an entry that vanished between listing and removal from
    // marking the item incomplete.
    return outcome == RemoveOutcome::Removed || outcome == RemoveOutcome::NotFound;
}

// Keeps at least three characters so that a drive root stays a root: "C:\Temp\\" becomes
// "C:\Temp", while "C:\" stays "C:\".
std::wstring WithoutTrailingSlash(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

// The paths of the entries directly in the folder that `wanted` picks. One whose path is too long for the
// rest of the program stays, and clears `complete`: it is said to stay.
std::vector<std::wstring> EntriesIn(const std::wstring &folder, const std::function<bool(const WalkEntry &)> &wanted,
                                    bool &complete) {
    std::vector<std::wstring> paths;
    const std::wstring listed = WithoutTrailingSlash(folder);
    ListFolder(
        listed,
        [&](const WalkEntry &entry) {
            // Every entry answers SkipFolder, so the listing never goes below the folder itself,
            // whether or not the entry was wanted.
            if (!wanted(entry)) return WalkAction::SkipFolder;
            if (ChildPathAllowed(listed.size(), entry.name.size()))
                paths.push_back(entry.path);
            else
                complete = false;
            return WalkAction::SkipFolder;
        },
        false);
    return paths;
}

// ---- registry -----------------------------------------------------------------------------------------

bool HasUserChoiceBelow(const std::wstring &path) {
    // A key that is a link answers false and is not descended into, so the search never follows a
    // link to another part of the registry. The name test ignores case.
    UniqueKey key = OpenRegKeyItself(HKEY_CURRENT_USER, path, KEY_READ);
    if (!key || RegLinkTarget(key.get())) return false;
    for (const std::wstring &name : RegSubkeyNames(key.get()))
        if (EqualsNoCase(name, L"UserChoice") || HasUserChoiceBelow(path + L"\\" + name)) return true;
    return false;
}

// CreateRegKey also makes the key when it is missing; the result is false when the key cannot be
// made or opened, or the value cannot be written.
bool WriteUserText(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text) {
    UniqueKey key = CreateRegKey(root, path, KEY_SET_VALUE);
    return key && WriteRegText(key.get(), name, text);
}

// Stock addresses of the browser's search settings.
const wchar_t kSearchAssistant[] = L"http://ie.search.msn.com/{SUB_RFC1766}/srchasst/srchasst.htm";
const wchar_t kSearchRedirect[] = L"http://go.microsoft.com/fwlink/?LinkId=54896";
const wchar_t kAutoSearch[] = L"http://www.bing.com/search?q=%s";
const wchar_t kHomeRedirect[] = L"http://go.microsoft.com/fwlink/?LinkId=69157";
const wchar_t kSearchCustomise[] = L"http://ie.search.msn.com/{SUB_RFC1766}/srchasst/srchcust.htm";

// `&=` evaluates each write even after an earlier one failed, so one refused value (for example
// under HKEY_LOCAL_MACHINE) does not stop the rest; any failure makes the result false.
bool ResetSearchPages() {
    bool written = true;
    written &= WriteUserText(HKEY_CURRENT_USER, kIeMain, L"Search Bar", kSearchAssistant);
    written &= WriteUserText(HKEY_CURRENT_USER, kIeMain, L"Search Page", kSearchRedirect);
    written &= WriteUserText(HKEY_CURRENT_USER, kIeMain, L"SearchURL", kAutoSearch);
    written &= WriteUserText(HKEY_CURRENT_USER, kIeMain, L"Default_Search_URL", kSearchRedirect);
    written &= WriteUserText(HKEY_USERS, kIeMain, L"Search Bar", kSearchAssistant);
    written &= WriteUserText(HKEY_USERS, kIeMain, L"Search Page", kSearchRedirect);
    written &= WriteUserText(HKEY_CURRENT_USER, std::wstring(kIe) + L"SearchUrl", L"", kAutoSearch);
    written &= WriteUserText(HKEY_LOCAL_MACHINE, kIeMain, L"Default_Page_URL", kHomeRedirect);
    written &= WriteUserText(HKEY_LOCAL_MACHINE, kIeMain, L"Default_Search_URL", kSearchRedirect);
    written &= WriteUserText(HKEY_LOCAL_MACHINE, kIeMain, L"Search Bar", kSearchAssistant);
    written &= WriteUserText(HKEY_LOCAL_MACHINE, kIeMain, L"Search Page", kSearchRedirect);
    written &= WriteUserText(HKEY_LOCAL_MACHINE, kIeMain, L"Start Page", kHomeRedirect);
    written &= WriteUserText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer\\Search", L"CustomizeSearch",
                             kSearchCustomise);
    written &= WriteUserText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer\\Search", L"SearchAssistant",
                             kSearchAssistant);
    return written;
}

// ---- files --------------------------------------------------------------------------------------------

// Overwrites every byte after the first 1,024 with zero, keeping the length; a link or a file with other
// hard links is left alone. False when the file is there but was not blanked.
bool BlankIndexFile(const std::wstring &path) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, and
    // HandleResolvesTo checks that the handle is the file at this path, so the zeros can reach
    // only that file.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // A missing file or folder counts as blanked: there is nothing to clean.
    if (!file) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    if (!HandleResolvesTo(file.get(), path)) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) || info.nNumberOfLinks > 1 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    ULONGLONG size = (ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Files of 1,024 bytes or fewer keep all their bytes and count as done.
    if (size <= 1024) return true;
    LARGE_INTEGER at{};
    at.QuadPart = 1024;
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return false;
    const std::vector<char> zeros(64 * 1024, 0);
    // A 70,000-byte file gets 68,976 zero bytes from offset 1,024: one write of 65,536 and one of
    // 3,440. A write that takes no bytes ends the loop with false instead of spinning.
    for (ULONGLONG left = size - 1024; left > 0;) {
        const DWORD chunk = static_cast<DWORD>(std::min<ULONGLONG>(left, zeros.size()));
        DWORD written = 0;
        if (!WriteFile(file.get(), zeros.data(), chunk, &written, nullptr) || written == 0) return false;
        left -= written;
    }
    return true;
}

// The Edge history folder: every readable file to the Recycle Bin, and the folder too when it held no
// subfolder and every file went.
bool RecycleWebCache(const std::wstring &folder) {
    // The folder itself may go only when nothing in it was left: a subfolder, a link, a file that
    // could not be opened for reading, or a file the Recycle Bin did not take all keep it.
    bool keepFolder = false;
    std::vector<std::wstring> files;
    if (!ListFolder(folder, [&](const WalkEntry &entry) {
            if (entry.IsFolder() || entry.IsReparsePoint())
                keepFolder = true;
            else if (CanOpenForRead(entry.path))
                files.push_back(entry.path);
            else
                keepFolder = true;
            return WalkAction::SkipFolder;
        }))
        return true;
    // When the folder cannot be listed the item counts as done without touching anything.
    for (const std::wstring &file : files)
        if (RemoveListedFile(file, RemoveMode::RecycleBin, L"").outcome != RemoveOutcome::Removed) keepFolder = true;
    return !keepFolder && Done(RemoveListedEmptyFolder(folder, RemoveMode::RecycleBin, L"").outcome);
}

// `which` is the last character of the item key: '1' sends the cache entries to the Recycle Bin,
// '2' the cookie database, '3' the places database. Without a usable profile path there is nothing
// to clean and the answer is true.
bool CleanFirefox(wchar_t which, const PrivacyPlaces &places, const PrivacyStop &stop) {
    const std::wstring profile = FirefoxProfilePath(places.appData);
    if (profile.empty()) return true;
    const std::wstring tail = L"\\Mozilla\\Firefox\\" + profile;
    if (which == L'1')
        return RemoveFilesIn(places.localAppData + tail + L"\\cache2\\entries", L"*.*", RemoveMode::RecycleBin, stop);
    if (which == L'2') return RecycleDatabase(places.appData + tail + L"\\cookies.sqlite");
    if (which == L'3') return RecycleDatabase(places.appData + tail + L"\\places.sqlite");
    return true;
}

const wchar_t kEdgeAc[] = L"\\Packages\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\\AC";

} // namespace

// Both spans cover the static tables, so the pointers handed out by CleaningRows stay valid for
// the whole program.
std::span<const PrivacyGroupInfo> PrivacyGroups() {
    return kGroups;
}
std::span<const PrivacyItemInfo> PrivacyItems() {
    return kItems;
}

const PrivacyGroupInfo &GroupOf(const PrivacyItemInfo &item) {
    return kGroups[static_cast<int>(item.group)];
}

bool IsRecycleBinItem(const PrivacyItemInfo &item) {
    return std::wstring_view(item.key) == L"Win4";
}

// The Recycle Bin row is held back and put last, so that emptying the bin also takes what the
// earlier rows sent to it.
std::vector<const PrivacyItemInfo *> CleaningRows(const std::function<bool(std::wstring_view key)> &ticked) {
    std::vector<const PrivacyItemInfo *> rows;
    const PrivacyItemInfo *bin = nullptr;
    for (const PrivacyItemInfo &item : kItems) {
        if (!ticked(item.key) || !ticked(GroupOf(item).key)) continue;
        if (IsRecycleBinItem(item))
            bin = &item;
        else
            rows.push_back(&item);
    }
    if (bin) rows.push_back(bin);
    return rows;
}

// `complete` from each row goes to sink.end; the result is false only when a stop was seen, even
// if some rows were incomplete.
bool RunCleaning(const std::vector<const PrivacyItemInfo *> &rows, const PrivacyPlaces &places, const PrivacyStop &stop,
                 const CleaningSink &sink) {
    for (size_t row = 0; row < rows.size(); ++row) {
        if (Stopped(stop)) return false;
        if (sink.begin) sink.begin(row);
        // The dialog's pause after a row's begin may end with a stop: the row is then left as it is.
        if (Stopped(stop)) return false;
        const bool complete = CleanPrivacyItem(rows[row]->key, places, stop);
        if (sink.end) sink.end(row, complete);
    }
    return !Stopped(stop);
}

// Helpers that get an empty place, such as RemoveFilesIn and RecycleSubfolders, return true
// without touching anything, and the Edge items are skipped.
PrivacyPlaces ResolvePrivacyPlaces() {
    PrivacyPlaces places;
    places.recent = SpecialFolderPath(CSIDL_RECENT);
    places.windows = SpecialFolderPath(CSIDL_WINDOWS);
    places.netHood = SpecialFolderPath(CSIDL_NETHOOD);
    places.internetCache = SpecialFolderPath(CSIDL_INTERNET_CACHE);
    places.history = SpecialFolderPath(CSIDL_HISTORY);
    places.cookies = SpecialFolderPath(CSIDL_COOKIES);
    places.localAppData = SpecialFolderPath(CSIDL_LOCAL_APPDATA);
    places.appData = SpecialFolderPath(CSIDL_APPDATA);
    return places;
}

// A key that does not exist counts as wiped; any other failure to open it counts as incomplete.
bool WipeUserKey(const std::wstring &path, bool keepUserChoice, const PrivacyStop &stop) {
    LSTATUS opened = ERROR_SUCCESS;
    UniqueKey key = OpenRegKeyItself(HKEY_CURRENT_USER, path, KEY_READ | KEY_SET_VALUE, &opened);
    if (!key) return opened == ERROR_FILE_NOT_FOUND;
    // A key that is a link is left as it is: nothing is wiped through it.
    if (RegLinkTarget(key.get())) return false;
    bool complete = true;
    // Value names are collected first and deleted afterwards, since deleting while enumerating by
    // index would shift the later values and skip some.
    std::vector<std::wstring> values;
    ForEachRegValue(key.get(), 0, [&](const RegValueView &value) {
        values.emplace_back(value.name);
        return true;
    });
    for (const std::wstring &name : values) {
        const LSTATUS rc = RegDeleteValueW(key.get(), name.c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) complete = false;
    }
    for (const std::wstring &name : RegSubkeyNames(key.get())) {
        if (Stopped(stop)) return false;
        const std::wstring sub = path + L"\\" + name;
        // With keepUserChoice, a UserChoice subkey stays; a subkey that has one somewhere below is
        // wiped by recursion rather than deleted as a tree, so only the UserChoice keys and the
        // path down to them survive.
        if (keepUserChoice && EqualsNoCase(name, L"UserChoice")) continue;
        if (keepUserChoice && HasUserChoiceBelow(sub)) {
            complete &= WipeUserKey(sub, true, stop);
            continue;
        }
        const RegRemoval removal = DeleteRegKeyTree(HKEY_CURRENT_USER, sub);
        if (removal != RegRemoval::Removed && removal != RegRemoval::Missing) complete = false;
    }
    return complete;
}

// Only files directly in the folder are taken; subfolders and links are never selected, and the
// mask is matched against the file name alone.
bool RemoveFilesIn(const std::wstring &folder, std::wstring_view mask, RemoveMode mode, const PrivacyStop &stop) {
    if (folder.empty()) return true;
    bool complete = true;
    const std::vector<std::wstring> files = EntriesIn(
        folder,
        [&](const WalkEntry &entry) {
            return !entry.IsFolder() && !entry.IsReparsePoint() && MaskSelects(mask, entry.name);
        },
        complete);
    for (const std::wstring &file : files) {
        if (Stopped(stop)) return false;
        complete &= Done(RemoveListedFile(file, mode, L"").outcome);
    }
    return complete;
}

bool RecycleSubfolders(const std::wstring &folder, const PrivacyStop &stop) {
    // Only paths that start with a drive letter are worked on: a path without "X:" counts as done
    // without being touched.
    if (folder.size() < 2 || folder[1] != L':') return true;
    bool complete = true;
    const std::vector<std::wstring> subfolders = EntriesIn(
        folder, [](const WalkEntry &entry) { return entry.IsFolder() && !entry.IsReparsePoint(); }, complete);
    WalkOptions options;
    options.stopRequested = stop;
    for (const std::wstring &sub : subfolders) {
        if (Stopped(stop)) return false;
        // A link below is not listed, so the folder holding it stays with it, and its target is untouched.
        std::vector<ListedEntry> entries;
        const WalkEnd end = WalkTree(sub, options, [&](const WalkEntry &entry) {
            if (entry.IsReparsePoint()) return WalkAction::SkipFolder;
            entries.push_back({entry.path, entry.IsFolder()});
            return WalkAction::Continue;
        });
        if (end == WalkEnd::Stopped) return false;
        // A subfolder whose walk did not complete (for example an unreadable part) is not removed,
        // and the item is then incomplete; it is handed to RemoveListedTree only with the full
        // list of its entries.
        complete &= end == WalkEnd::Completed &&
                    Done(RemoveListedTree(sub, entries, RemoveMode::RecycleBin, L"").folder.outcome);
    }
    return complete;
}

bool RecycleDatabase(const std::wstring &path) {
    // The database is treated together with its write-ahead log, shared-memory and journal files.
    // If any of them is in use, none is touched, so the browser's open set is never split.
    const std::array<std::wstring, 4> set = {path, path + L"-wal", path + L"-shm", path + L"-journal"};
    for (const std::wstring &file : set)
        if (PathExists(file) && FileIsInUse(file)) return false;
    // The main file goes first; the companion files follow only once it has gone or was already
    // gone.
    if (!Done(RemoveListedFile(path, RemoveMode::RecycleBin, L"").outcome)) return false;
    bool complete = true;
    for (size_t i = 1; i < set.size(); ++i)
        if (PathExists(set[i])) complete &= Done(RemoveListedFile(set[i], RemoveMode::RecycleBin, L"").outcome);
    return complete;
}

std::wstring FirefoxProfilePath(const std::wstring &appData) {
    if (appData.empty()) return {};
    const std::wstring base = appData + L"\\Mozilla\\Firefox\\";
    const std::wstring ini = base + L"profiles.ini";
    if (!PathExists(ini) || IsDirectoryPath(ini)) return {};
    wchar_t buffer[200] = {};
    // A read of 199 or more characters is taken as cut off by the 200-character buffer and
    // rejected, so a partial path is never used.
    const DWORD cch = GetPrivateProfileStringW(L"Profile0", L"Path", L"", buffer, 200, ini.c_str());
    if (cch == 0 || cch >= 199) return {};
    std::wstring path(buffer, cch);
    for (wchar_t &c : path)
        if (c == L'/') c = L'\\';
    // A missing IsRelative defaults to 1, so the path is taken as relative to the Firefox folder.
    if (GetPrivateProfileIntW(L"Profile0", L"IsRelative", 1, ini.c_str()) == 0) {
        // An absolute path counts only when it lies below the Firefox folder itself.
        const std::wstring full = FullLongPath(path);
        // For an absolute path, the part after the Firefox folder and its backslash becomes the
        // relative result: "<appData>\Mozilla\Firefox\Profiles\x" becomes "Profiles\x"; a path
        // elsewhere, or the folder itself, gives an empty answer.
        const std::wstring fullBase = WithoutTrailingSlash(FullLongPath(appData + L"\\Mozilla\\Firefox"));
        if (full.empty() || fullBase.empty() || full.size() <= fullBase.size() + 1 ||
            !EqualsNoCase(std::wstring_view(full).substr(0, fullBase.size()), fullBase) ||
            full[fullBase.size()] != L'\\')
            return {};
        path = full.substr(fullBase.size() + 1);
    }
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    // A leading backslash, a drive colon or a wildcard character would let the path leave the
    // Firefox folder or name something other than one folder, so each is refused.
    if (path.empty() || path.front() == L'\\' || path.find_first_of(L":*?\"<>|") != std::wstring::npos) return {};
    // Checks each backslash-separated part: "Profiles\abc.default" passes, while "a\\b" has an
    // empty part and "a\..\b" a "..", and both are refused. The loop ends when start passes the
    // end of the path.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring_view part = std::wstring_view(path).substr(start, end - start);
        if (part.empty() || part == L"." || part == L"..") return {};
        start = end + 1;
    }
    return path;
}

bool CleanPrivacyItem(std::wstring_view key, const PrivacyPlaces &places, const PrivacyStop &stop) {
    const std::wstring explorer = kExplorer, ie = kIe;
    struct KeyWipe {
        const wchar_t *item;
        std::wstring path;
    };
    // Win10 has two keys: the loop below does not stop at its first match, so both are wiped.
    const KeyWipe wipes[] = {
        {L"Win5", explorer + L"RunMRU"},
        {L"Win6", explorer + L"ComDlg32\\LastVisitedMRU"},
        {L"Win7", explorer + L"ComDlg32\\OpenSaveMRU"},
        {L"Win8", explorer + L"CopyMoveTo"},
        {L"Win9", ie + L"Explorer Bars\\{C4EE31F3-4768-11D2-BE5C-00A0C9A83DA1}"},
        {L"Win10", explorer + L"UserAssist\\{5E6AB780-7743-11CF-A12B-00AA004AE837}"},
        {L"Win10", explorer + L"UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}"},
        {L"Win11", explorer + L"FileExts"},
        {L"Win12", explorer + L"Map Network Drive MRU"},
        {L"Win14", explorer + L"MenuOrder"},
        // The addresses typed into Explorer's address bar, which it shares with the browser.
        {L"Int4", explorer + L"TypedPaths"},
        {L"Int5", ie + L"IntelliForms"},
        {L"Int6", ie + L"TypedURLs"},
    };
    bool wiped = false, complete = true;
    for (const KeyWipe &wipe : wipes)
        if (key == wipe.item) {
            // Only FileExts (Win11) keeps UserChoice keys; every other key is wiped whole.
            complete &= WipeUserKey(wipe.path, key == L"Win11", stop);
            wiped = true;
        }
    if (wiped) return complete;
    // With no local app-data folder the Edge path stays empty, and the Edge items reach the final
    // true without touching anything.
    const std::wstring edge = places.localAppData.empty() ? L"" : places.localAppData + kEdgeAc;
    const std::wstring opera = L"\\Opera Software\\Opera Stable\\";
    const std::wstring chrome = places.localAppData + L"\\Google\\Chrome\\User Data\\Default\\";
    if (key == L"Win2") return RemoveFilesIn(places.recent, L"*", RemoveMode::DeletePermanently, stop);
    if (key == L"Win15") return RemoveFilesIn(places.windows, L"*.log", RemoveMode::DeletePermanently, stop);
    if (key == L"Win1") return RecycleSubfolders(places.netHood, stop);
    if (key == L"Win3") {
        // When the clipboard cannot be opened, for example while another window holds it, the item
        // is incomplete.
        if (!OpenClipboard(nullptr)) return false;
        complete = EmptyClipboard() != FALSE;
        CloseClipboard();
        return complete;
    }
    if (key == L"Win4") {
        SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
        // Emptying an empty bin reports an error on some systems: what is left in it is what counts.
        SHQUERYRBINFO left{sizeof(left)};
        return SUCCEEDED(SHQueryRecycleBinW(nullptr, &left)) && left.i64NumItems == 0;
    }
    if (key == L"Int1") return RecycleSubfolders(places.internetCache, stop);
    if (key == L"Int2") return RecycleSubfolders(places.history, stop);
    if (key == L"Int3") return RecycleSubfolders(places.cookies, stop);
    if (key == L"Int7") return ResetSearchPages();
    if (key == L"Int9") return WriteUserText(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"about:blank");
    if (key == L"Int10") {
        // Both values are written first and combined afterwards, so the second write runs even
        // when the first failed.
        const bool save = WriteUserText(HKEY_CURRENT_USER, kIeMain, L"Save Directory", L"");
        return WriteUserText(HKEY_CURRENT_USER, WithoutTrailingSlash(ie), L"Download Directory", L"") && save;
    }
    if (key == L"Int11") {
        if (!places.cookies.empty()) complete &= BlankIndexFile(places.cookies + L"\\index.dat");
        if (!places.history.empty()) complete &= BlankIndexFile(places.history + L"\\History.IE5\\index.dat");
        if (!places.internetCache.empty())
            complete &= BlankIndexFile(places.internetCache + L"\\Content.IE5\\index.dat");
        return complete;
    }
    if (key == L"Edge1" && !edge.empty()) {
        for (const wchar_t *sub : {L"\\#!001\\MicrosoftEdge\\Cache", L"\\#!002\\MicrosoftEdge\\Cache"})
            complete &= RecycleSubfolders(edge + sub, stop);
        return complete;
    }
    if (key == L"Edge2" && !edge.empty()) {
        for (const wchar_t *sub :
             {L"\\INetCookies", L"\\MicrosoftEdge\\Cookies", L"\\#!001\\INetCookies",
              L"\\#!001\\MicrosoftEdge\\Cookies", L"\\#!001\\MicrosoftEdge\\User\\Default\\DOMStore",
              L"\\#!002\\INetCookies", L"\\#!002\\MicrosoftEdge\\Cookies",
              L"\\#!002\\MicrosoftEdge\\User\\Default\\DOMStore"}) {
            // The stop is checked between the Edge cookie folders, since there are eight of them.
            if (Stopped(stop)) return false;
            complete &= RecycleSubfolders(edge + sub, stop);
        }
        return complete;
    }
    if (key == L"Edge3" && !places.localAppData.empty())
        return RecycleWebCache(places.localAppData + L"\\Microsoft\\Windows\\WebCache");
    if (key == L"Opera1" && !places.localAppData.empty())
        return RemoveFilesIn(places.localAppData + opera + L"Cache", L"*.*", RemoveMode::RecycleBin, stop);
    if (key == L"Opera2" && !places.appData.empty()) return RecycleDatabase(places.appData + opera + L"Cookies");
    if (key == L"Opera3" && !places.appData.empty()) return RecycleDatabase(places.appData + opera + L"History");
    if (key == L"Chrome1" && !places.localAppData.empty())
        return RemoveFilesIn(chrome + L"Cache", L"*.*", RemoveMode::RecycleBin, stop);
    if (key == L"Chrome2" && !places.localAppData.empty()) return RecycleDatabase(chrome + L"Cookies");
    if (key == L"Chrome3" && !places.localAppData.empty()) return RecycleDatabase(chrome + L"History");
    // "Firefox1" ... "Firefox3" have eight characters, and the eighth is the digit CleanFirefox
    // switches on; any other Firefox key ends in the final true.
    if (key.starts_with(L"Firefox") && key.size() == 8) return CleanFirefox(key[7], places, stop);
    // A key this function does not know counts as cleaned.
    return true;
}

} // namespace nv
