/*
 * Scans the registry for entries that point at things no longer present: missing files, classes,
 * type libraries, fonts and uninstall commands, plus empty keys. RunRegistryScan builds one
 * Checker and runs each ticked check family as a stage. Each finding passes through Record, which
 * opens the key for writing and takes a digest before batching it to the sink. ProbeFamily runs
 * the same checks with no sink, so the first problem only sets a flag, and RegistryHealthCount
 * adds up those probes. Every loop polls Checker::Stopped, which holds a stop once it is seen.
 */
#include "registrycleaner/registry_scan.h"
#include "registrycleaner/registry_scan_page.h"
#include "platform/strings.h"
#include "platform/registry.h"
#include "app/path_rules.h"
#include "app/settings.h"
#include <deque>
#include <new>
#include <sddl.h>
#include <shlobj.h>

namespace nv {

namespace {

// Record flushes at 256 rows or once 100 ms have passed since the last flush, whichever comes
// first; the time is only checked when a finding is recorded.
constexpr size_t kBatchRows = 256;
constexpr ULONGLONG kBatchEveryMs = 100;
// Values with larger data are reported by ForEachRegValue as not fitting, and the checks then skip
// them.
constexpr DWORD kValueDataLimit = 1024;

// Ordinal, case-insensitive substring search that tries each start offset. For example,
// "Software\\wow6432node" contains "WOW6432Node".
bool ContainsNoCase(std::wstring_view text, std::wstring_view what) {
    if (what.size() > text.size()) return false;
    for (size_t i = 0; i + what.size() <= text.size(); ++i)
        if (CompareStringOrdinal(text.data() + i, static_cast<int>(what.size()), what.data(),
                                 static_cast<int>(what.size()), TRUE) == CSTR_EQUAL)
            return true;
    return false;
}

// Only the shape is checked: a second character of ':' and a third of '\\'. The first character
// can be anything, so "C:\\x" passes and "C:" does not.
bool IsDrivePath(std::wstring_view text) {
    return text.size() >= 3 && text[1] == L':' && text[2] == L'\\';
}

// Paths are kept with a trailing backslash (or empty for a root); the platform is given them without it.
std::wstring Bare(std::wstring_view path) {
    // Every leading backslash is stripped but only one trailing one, so "\\Software\\" becomes
    // "Software".
    while (!path.empty() && path.front() == L'\\')
        path.remove_prefix(1);
    if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    return std::wstring(path);
}

UniqueKey OpenAt(HKEY root, std::wstring_view path, REGSAM access) {
    // kView64 is ORed into every access mask, so every key this file opens uses that view.
    return OpenRegKey(root, Bare(path), access | kView64);
}

bool KeyExists(HKEY root, std::wstring_view path) {
    // The key is opened with KEY_READ and closed at once; a key that exists but denies read access
    // counts as absent.
    return static_cast<bool>(OpenAt(root, path, KEY_READ));
}

std::wstring Text(const RegValueView &value) {
    // Data that did not fit the read limit, or is not REG_SZ/REG_EXPAND_SZ, gives an empty string.
    // Callers treat that as no usable text.
    if (!value.fits || (value.type != REG_SZ && value.type != REG_EXPAND_SZ)) return {};
    return RegDataToText(value.data, value.cbData);
}

// The text of a key's first value (by index, whatever its name); nullopt when there is none or it is no
// readable string.
std::optional<std::wstring> FirstValueText(HKEY key) {
    // The callback returns false after the first value, so a non-string first value gives nullopt
    // even when later values are strings.
    std::optional<std::wstring> text;
    ForEachRegValue(key, kValueDataLimit, [&](const RegValueView &value) {
        if (value.fits && (value.type == REG_SZ || value.type == REG_EXPAND_SZ)) text = Text(value);
        return false;
    });
    return text;
}

// The subkey names of a place that can be addressed by name (no NUL inside); none when the place cannot be
// opened with that access. Families with a work list take the names first and open each entry afterwards.
std::vector<std::wstring> NamesAt(const KeyPlace &place, REGSAM access, bool withoutWow64 = false) {
    // If the place cannot be opened with `access` (KEY_ALL_ACCESS for the class families), nothing
    // is returned and that family finds nothing there.
    std::vector<std::wstring> names;
    UniqueKey key = OpenAt(place.root, place.path, access);
    if (!key) return names;
    ForEachRegSubkey(key.get(), [&](std::wstring_view name) {
        if (name.find(L'\0') == std::wstring_view::npos && !(withoutWow64 && ContainsNoCase(name, L"Wow6432Node")))
            names.emplace_back(name);
        return true;
    });
    return names;
}

std::wstring CurrentUserSid() {
    // An empty result leaves walkSkips empty, so under HKEY_USERS the walks also enter the current
    // user's subtrees.
    UniqueKernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    // Standard two-call pattern: try 256 bytes first, and on ERROR_INSUFFICIENT_BUFFER resize to
    // the size the first call reported.
    std::vector<BYTE> buffer(256);
    DWORD cb = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &cb)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        buffer.resize(cb);
        if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), cb, &cb)) return {};
    }
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) return {};
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

// Returning 0 ends the enumeration at the first matching family. The LPARAM carries the address of
// the caller's `found` flag.
int CALLBACK NoteFace(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found) {
    *reinterpret_cast<bool *>(found) = true;
    return 0;
}

// A font entry's value name is its face ("Arial (TrueType)", "Cambria & Cambria Math (TrueType)"). A face
// the system has loaded is in use, wherever its file lies: the system also loads fonts from folders of its
// own, so a file not found in the fonts folder alone does not make the entry stale.
bool FaceInstalled(std::wstring_view valueName) {
    std::wstring faces(valueName);
    // Only a trailing " (...)" suffix is cut. "Cambria & Cambria Math (TrueType)" becomes "Cambria
    // & Cambria Math".
    if (const size_t open = faces.rfind(L" ("); open != std::wstring::npos && faces.back() == L')') faces.resize(open);
    HDC dc = GetDC(nullptr);
    // Without a screen DC nothing can be checked, so the face is taken as installed and no finding
    // is made.
    if (!dc) return true;
    bool found = false;
    for (size_t start = 0; start <= faces.size() && !found;) {
        // Splits on " & ": "Cambria & Cambria Math" yields "Cambria" (end 7, next start 10), then
        // "Cambria Math". The last piece ends at size, so start becomes size + 3 and the loop
        // exits.
        const size_t end = std::min(faces.find(L" & ", start), faces.size());
        const std::wstring face = faces.substr(start, end - start);
        // A face must leave room for the terminator in lfFaceName. The zero-initialised LOGFONTW
        // supplies that terminator, because copy() does not write one.
        if (!face.empty() && face.size() < LF_FACESIZE) {
            LOGFONTW font{};
            font.lfCharSet = DEFAULT_CHARSET;
            face.copy(font.lfFaceName, face.size());
            EnumFontFamiliesExW(dc, &font, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
        }
        start = end + 3;
    }
    ReleaseDC(nullptr, dc);
    return found;
}

std::wstring ShellFontsFolder() {
    wchar_t folder[MAX_PATH] = {};
    // An empty result makes RunRegistryScan skip the font stage.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_FONTS, nullptr, SHGFP_TYPE_CURRENT, folder)) || !folder[0]) return {};
    return folder;
}

// An exclusion row without text would hold every key and every path: such a row is no exclusion.
std::vector<RuleRow> Usable(const std::vector<RuleRow> *rows) {
    std::vector<RuleRow> usable;
    if (rows)
        for (const RuleRow &row : *rows)
            if (!row.text.empty()) usable.push_back(row);
    return usable;
}

// One run of checks: a scan with a sink, or a probe that stops at the first problem. Each run has its own
// work queues and its own stop source, so runs on other threads never disturb it.
class Checker {
public:
    // The request pointer may be null, in which case both exclusion sets are empty and the
    // fixed-drive filter is off.
    Checker(const RegistryLocations &locations, std::function<bool()> stopRequested, const RegistryScanSink *sink,
            const RegistryScanRequest *request)
        : loc_(locations), stopRequested_(std::move(stopRequested)), sink_(sink),
          keyExclusions_(Usable(request ? &request->keyExclusions : nullptr)),
          fileExclusions_(Usable(request ? &request->fileExclusions : nullptr)) {
        fixedOnly_ = request && request->fixedDrivesOnly;
        // When the fixed-drive filter is on, probes_ stays default-constructed; IsMissingReference
        // drops paths on other drives before probing.
        if (fixedOnly_) fixedLetters_ = FixedDriveLetters();
        // With the exclusion off, removable and network drives that answer are judged as well.
        else probes_ = PathProbeCache(JudgedVolumes::Answering);
        lastFlush_ = GetTickCount64();
    }

    bool Stopped() {
        // The stop is sticky: once seen, the callback is not called again, and every later
        // Stopped/Done call returns true.
        if (!stopped_ && stopRequested_ && stopRequested_()) stopped_ = true;
        return stopped_;
    }
    // problem_ is only set in probe mode (no sink), so during a scan Done means stopped.
    bool Done() { return problem_ || Stopped(); }
    bool Problem() const { return problem_; }
    size_t Count() const { return count_; }

    void Flush() {
        // The timer restarts even when nothing is sent, so the 100 ms interval counts from the
        // last flush attempt.
        lastFlush_ = GetTickCount64();
        if (batch_.empty() || !sink_ || !sink_->findings) return;
        sink_->findings(std::move(batch_));
        // A moved-from vector has an unspecified state; clear() leaves batch_ known-empty for the
        // next rows.
        batch_.clear();
    }

    // ---- the families ----

    void Walk(const KeyPlace &start, bool nameTest, bool dataTest);
    void ClassLinks(const KeyPlace &classes, const wchar_t *subkey, bool classIds, int family);
    void ClassProgIds();
    void TypeLibs(const KeyPlace &base, const KeyPlace &target);
    void PathNamedValues(const KeyPlace &place, int family);
    void EmptyKeys(const KeyPlace &base);
    void FileTypes();
    void Fonts(const KeyPlace &place, const std::wstring &folder);
    void Uninstall(const KeyPlace &place);
    void AppPaths();

private:
    bool ClassExists(std::wstring_view name) const {
        // A class counts as present if `name` opens under any lookup place. An empty name opens
        // the lookup root itself, so it counts as present.
        for (const KeyPlace &place : loc_.classLookups)
            if (KeyExists(place.root, place.path + std::wstring(name))) return true;
        return false;
    }

    // The file-reference test of the value-name and value-data checks; `cut` gets the extracted path.
    bool IsMissingReference(const std::wstring &text, std::wstring &cut) {
        // Filters run from cheapest to dearest, and only text that reaches the last line touches
        // the disk. Text of 4 to 259 characters is eligible, for example "C:\\a"; text with
        // "rundll" or more than one drive colon never is.
        if (text.size() < 4 || text.size() > 259) return false;
        if (ContainsNoCase(text, L"rundll")) return false;
        if (!HasSingleDriveColon(text)) return false;
        cut = text;
        // ExtractFilePath shortens `cut` to the path part. A false return, which happens for a
        // path under a file exclusion among other cases, ends the test.
        if (!ExtractFilePath(cut, fileExclusions_)) return false;
        if (fixedOnly_ && !OnDriveOf(cut, fixedLetters_)) return false;
        if (!IsDrivePath(cut)) return false;
        return IsReferenceMissing(text, cut, &probes_);
    }

    // A finding is listed when its key is not excluded and can be opened for writing (only what can be
    // removed is shown), with what the scan saw of it. In a probe it only marks the problem; `excludedCounts` makes an
    // excluded key count there too.
    void Record(RegistryFinding finding, HKEY root, const std::wstring &keyPath, bool excludedCounts = false) {
        // In probe mode only problem_ changes: batch_, count_ and the sink are untouched.
        const bool excluded = keyExclusions_.Excludes(finding.key);
        if (!sink_) {
            if (!excluded || excludedCounts) problem_ = true;
            return;
        }
        if (excluded) return;
        // A key that cannot be opened for writing and querying produces no row.
        UniqueKey key = OpenAt(root, keyPath, KEY_WRITE | KEY_QUERY_VALUE);
        if (!key) return;
        // A whole-key finding gets a digest of the key's tree and a value finding a digest of that
        // value. With no digest, the row is dropped, so every listed finding carries `seen`.
        finding.seen = finding.wholeKey ? RegTreeDigest(root, Bare(keyPath)) : RegValueDigest(key.get(), finding.value);
        if (!finding.seen) return;
        batch_.push_back(std::move(finding));
        ++count_;
        // Both flush triggers are checked here. For example, 256 findings within 100 ms leave in
        // one batch, while a slow trickle leaves roughly every 100 ms.
        if (batch_.size() >= kBatchRows || GetTickCount64() - lastFlush_ >= kBatchEveryMs) Flush();
    }

    void RecordKey(HKEY root, const std::wstring &keyPath, int family, std::wstring data = {},
                   bool excludedCounts = false) {
        // Whole-key findings have an empty value name and wholeKey set to true.
        Record({ShortKeyText(root, keyPath), L"", std::move(data), family, true}, root, keyPath, excludedCounts);
    }

    const RegistryLocations &loc_;
    std::function<bool()> stopRequested_;
    const RegistryScanSink *sink_;
    ExclusionSet keyExclusions_, fileExclusions_;
    bool fixedOnly_ = false;
    std::wstring fixedLetters_;
    PathProbeCache probes_; // a scan is one look at the disk: each text is probed once
    bool stopped_ = false;
    bool problem_ = false;
    size_t count_ = 0;
    std::vector<RegistryFinding> batch_;
    ULONGLONG lastFlush_ = 0;
};

void Checker::Walk(const KeyPlace &start, bool nameTest, bool dataTest) {
    // Breadth-first walk. Queued paths keep a trailing backslash, the start path included, so
    // children are built by appending "name\\".
    std::deque<std::wstring> queue{start.path};
    while (!queue.empty()) {
        if (Stopped()) return;
        const std::wstring path = std::move(queue.front());
        queue.pop_front();
        UniqueKey key = OpenAt(start.root, path, KEY_READ);
        if (!key) continue;
        // kWalkDataLimit bounds the data read per value, and the callback rechecks the stop
        // between values.
        ForEachRegValue(key.get(), kWalkDataLimit, [&](const RegValueView &value) {
            if (Stopped()) return false;
            // A name holding a NUL cannot be reached by name, and only REG_SZ data is judged.
            if (!value.fits || value.type != REG_SZ || value.name.find(L'\0') != std::wstring_view::npos) return true;
            const std::wstring name(value.name), data = Text(value);
            std::wstring cut;
            // The two tests share `cut`. A value can yield both a data finding, which records the
            // extracted path, and a name finding, which records the data.
            if (dataTest && IsMissingReference(data, cut))
                Record({ShortKeyText(start.root, path), name, cut, ValueDataFamily, false}, start.root, path);
            if (nameTest && IsMissingReference(name, cut))
                Record({ShortKeyText(start.root, path), name, data, ValueNameFamily, false}, start.root, path);
            return true;
        });
        if (Stopped()) return;
        ForEachRegSubkey(key.get(), [&](std::wstring_view name) {
            // WalkerSkipsSubkey drops names such as "SystemCertificates" as well, since it matches
            // substrings.
            if (WalkerSkipsSubkey(name) || name.find(L'\0') != std::wstring_view::npos) return true;
            std::wstring child = path;
            child += name;
            child += L'\\';
            for (const std::wstring &skip : loc_.walkSkips)
                if (start.root == HKEY_USERS && EqualsNoCase(skip, child)) return true;
            queue.push_back(std::move(child));
            return true;
        });
    }
}

void Checker::ClassLinks(const KeyPlace &classes, const wchar_t *subkey, bool classIds, int family) {
    std::deque<std::wstring> work;
    // Names are collected before any entry is opened, with Wow6432Node names left out. Each work
    // item is a classes path plus a name without a trailing backslash.
    for (std::wstring &name : NamesAt(classes, KEY_ALL_ACCESS, true))
        work.push_back(classes.path + name);
    while (!work.empty()) {
        if (Done()) return;
        // For example, with subkey "CurVer" the entry "Foo.1" opens "…\\Foo.1\\CurVer"; entries
        // without that subkey are skipped.
        const std::wstring keyPath = work.front() + L"\\" + subkey;
        work.pop_front();
        UniqueKey key = OpenAt(classes.root, keyPath, KEY_ALL_ACCESS);
        if (!key) continue;
        // No value names the empty target, which is the classes key itself: valid.
        const std::wstring target = FirstValueText(key.get()).value_or(L"");
        // For CLSID links the target is looked up as "CLSID\\{id}"; CurVer targets are looked up
        // as class names. The target text is stored as the finding's data.
        if (!ClassExists(classIds ? L"CLSID\\" + target : target)) RecordKey(classes.root, keyPath, family, target);
    }
}

void Checker::ClassProgIds() {
    const KeyPlace ids{loc_.classes.root, loc_.classes.path + L"CLSID\\"};
    std::deque<std::wstring> work;
    for (std::wstring &name : NamesAt(ids, KEY_ALL_ACCESS, true))
        work.push_back(ids.path + name);
    while (!work.empty()) {
        if (Done()) return;
        const std::wstring entry = std::move(work.front());
        work.pop_front();
        // Each CLSID entry is tested twice, once for its ProgID link and once for its
        // version-independent link, and each dangling one is a separate finding.
        for (const wchar_t *subkey : {L"\\ProgID", L"\\VersionIndependentProgID"}) {
            UniqueKey key = OpenAt(ids.root, entry + subkey, KEY_ALL_ACCESS);
            if (!key) continue;
            const std::wstring target = FirstValueText(key.get()).value_or(L"");
            if (!ClassExists(target)) RecordKey(ids.root, entry + subkey, ClassProgIdFamily, target);
        }
    }
}

void Checker::TypeLibs(const KeyPlace &base, const KeyPlace &target) {
    for (const std::wstring &id : NamesAt(base, KEY_ALL_ACCESS)) {
        if (Done()) return;
        const std::wstring keyPath = base.path + id + L"\\TypeLib";
        UniqueKey typeLib = OpenAt(base.root, keyPath, KEY_ALL_ACCESS);
        if (!typeLib) continue;
        // ReadRegText with a null name reads the key's default value. Entries without a readable
        // default are left alone.
        const auto library = ReadRegText(typeLib.get(), nullptr);
        if (!library) continue;
        // The library counts as registered if it is under the paired TypeLib place or under
        // "TypeLib\\" in any class lookup.
        if (KeyExists(target.root, target.path + *library) || ClassExists(L"TypeLib\\" + *library)) continue;
        RecordKey(base.root, keyPath, TypeLibFamily, *library);
    }
}

void Checker::PathNamedValues(const KeyPlace &place, int family) {
    UniqueKey key = OpenAt(place.root, place.path, KEY_READ);
    if (!key) return;
    ForEachRegValue(key.get(), kValueDataLimit, [&](const RegValueView &value) {
        if (Done()) return false;
        // Only value names containing ":\\" are judged, since the name itself is the path. A NUL
        // in the name would make it unreachable by name.
        if (value.name.find(L":\\") == std::wstring_view::npos || value.name.find(L'\0') != std::wstring_view::npos)
            return true;
        const std::wstring name(value.name);
        if (fileExclusions_.Excludes(name)) return true;
        std::wstring cut = name;
        ExtractFilePath(cut, fileExclusions_); // only the shortening counts here
        // The original name and its shortened path both go to the cached probe, so a path shared
        // by many values is looked up on disk once.
        if (!IsReferenceMissing(name, cut, &probes_)) return true;
        Record({ShortKeyText(place.root, place.path), name, Text(value), family, false}, place.root, place.path);
        // In a scan problem_ stays false, so enumeration runs on; in a probe it ends at the first
        // finding.
        return !problem_;
    });
}

void Checker::EmptyKeys(const KeyPlace &base) {
    for (const std::wstring &name : NamesAt(base, KEY_READ)) {
        if (Done()) return;
        // Names come from a read-only enumeration, but each subkey must open with full access.
        // Keys that deny it are never reported.
        UniqueKey subkey = OpenAt(base.root, base.path + name, KEY_ALL_ACCESS);
        if (!subkey) continue;
        const auto counts = QueryRegKeyCounts(subkey.get());
        if (!counts || counts->subkeys || counts->values) continue;
        // excludedCounts is true, so in a probe an excluded empty key still marks a problem; in a
        // scan it is still not listed.
        RecordKey(base.root, base.path + name, EmptyKeyFamily, L"", true);
    }
}

void Checker::FileTypes() {
    const KeyPlace &root = loc_.fileTypes;
    for (const std::wstring &name : NamesAt(root, KEY_READ)) {
        if (Done()) return;
        if (name.empty()) continue;
        UniqueKey type = OpenAt(root.root, root.path + name, KEY_READ);
        if (!type) continue;
        const auto counts = QueryRegKeyCounts(type.get());
        if (!counts) continue;
        if (name[0] == L'.') {
            // An extension whose class is gone is still in use while it holds anything besides that
            // default: Open-with lists, a new-file template, a content type, a handler.
            const auto handler = ReadRegText(type.get(), nullptr);
            // Reported only when the default value names a class that no lookup finds and that
            // default is the key's only content. For example, ".abc" holding just "abcfile" with
            // no "abcfile" class anywhere.
            if (!handler || counts->subkeys || counts->values != 1 || ClassExists(*handler)) continue;
            RecordKey(root.root, root.path + name, FileTypeFamily, *handler);
        } else if (!counts->subkeys && counts->values <= 1 && counts->cchMaxValueName == 0 &&
                   counts->cbMaxValueData <= 2) {
            RecordKey(root.root, root.path + name, FileTypeFamily);
        }
    }
    const KeyPlace &exts = loc_.fileExts;
    for (const std::wstring &name : NamesAt(exts, KEY_READ)) {
        if (Done()) return;
        if (name.empty() || name[0] != L'.') continue;
        const std::wstring path = exts.path + name;
        // An Explorer extension entry is kept when it has an OpenWithProgids subkey or a
        // UserChoice Progid, or when the extension is registered as a class.
        if (KeyExists(exts.root, path + L"\\OpenWithProgids")) continue;
        if (UniqueKey choice = OpenAt(exts.root, path + L"\\UserChoice", KEY_READ);
            choice && ReadRegText(choice.get(), L"Progid"))
            continue;
        if (ClassExists(name)) continue;
        RecordKey(exts.root, path, FileTypeFamily);
    }
}

void Checker::Fonts(const KeyPlace &place, const std::wstring &folder) {
    UniqueKey key = OpenAt(place.root, place.path, KEY_READ);
    if (!key) return;
    // Font places are stored without a trailing backslash; Bare keeps the finding's key text and
    // the key opened for writing consistent.
    const std::wstring keyPath = Bare(place.path);
    ForEachRegValue(key.get(), kValueDataLimit, [&](const RegValueView &value) {
        if (Done()) return false;
        if (value.name.find(L'\0') != std::wstring_view::npos) return true;
        const std::wstring data = Text(value);
        if (data.empty()) return true;
        bool missing = false;
        // Data without ":\\" is a bare file name, resolved against the fonts folder; full paths
        // are checked as they stand.
        if (data.find(L":\\") == std::wstring::npos) {
            // A font in use is locked: only "not found" means the file is gone.
            const std::wstring path = folder + L"\\" + data;
            UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            const DWORD error = file ? ERROR_SUCCESS : GetLastError();
            // Errors other than not-found, such as a sharing violation, leave the entry as
            // present. A not-found is confirmed with IsPathMissing before it counts.
            missing = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && IsPathMissing(path);
        } else {
            missing = IsPathMissing(data);
        }
        // A missing file is reported only when no face named in the value is loaded by the system.
        if (missing && !FaceInstalled(value.name))
            Record({ShortKeyText(place.root, keyPath), std::wstring(value.name), data, FontFamily, false}, place.root,
                   keyPath);
        return true;
    });
}

void Checker::Uninstall(const KeyPlace &place) {
    for (const std::wstring &name : NamesAt(place, KEY_READ)) {
        if (Done()) return;
        UniqueKey entry = OpenAt(place.root, place.path + name, KEY_READ);
        if (!entry) continue;
        bool valid = false;
        // The || short-circuits, so the queries stop at the first of these values that exists,
        // whatever its type or data.
        for (const wchar_t *value : {L"UninstallString", L"WindowsInstaller", L"QuietUninstallString",
                                     L"UninstallString_Hidden", L"PRODUCT_GUID", L"ParentKeyName"})
            valid = valid || RegQueryValueExW(entry.get(), value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        // Parts of a product and system components are listed without an uninstall command of their own.
        valid = valid || ReadRegDword(entry.get(), L"SystemComponent").value_or(0) == 1;
        // Entries without any of those values, and without SystemComponent set to 1, are reported
        // as whole keys.
        if (!valid) RecordKey(place.root, place.path + name, UninstallFamily);
    }
}

void Checker::AppPaths() {
    const KeyPlace &place = loc_.appPaths;
    for (const std::wstring &name : NamesAt(place, KEY_READ)) {
        if (Done()) return;
        UniqueKey entry = OpenAt(place.root, place.path + name, KEY_READ);
        if (!entry) continue;
        const auto program = ReadRegText(entry.get(), nullptr);
        // Defaults starting with '%' are skipped; the environment-variable form is not expanded
        // here.
        if (!program || program->empty() || (*program)[0] == L'%') continue;
        // The default may be quoted, and may carry arguments after the quotes.
        std::wstring path = *program;
        // For "\"C:\\App\\a.exe\" -x" the path becomes "C:\\App\\a.exe". With no closing quote,
        // everything after the opening quote is kept.
        if (path[0] == L'"') {
            const size_t quote = path.find(L'"', 1);
            path = path.substr(1, quote == std::wstring::npos ? std::wstring::npos : quote - 1);
        }
        // Unquoted defaults are passed whole, arguments included, and the full default is stored
        // as the finding's data.
        if (IsReferenceMissing(*program, path, &probes_))
            RecordKey(place.root, place.path + name, AppPathFamily, *program);
    }
}

} // namespace

bool WalkerSkipsSubkey(std::wstring_view name) {
    // Case-insensitive substring tests, so any name containing one of the three words is skipped,
    // not only exact matches.
    return ContainsNoCase(name, L"WOW6432Node") || ContainsNoCase(name, L"System") || ContainsNoCase(name, L"UserData");
}

const RegistryLocations &SystemRegistryLocations() {
    // A function-local static is initialised once, on first call, even when several threads race
    // to it. The current user's SID is therefore read once per process.
    static const RegistryLocations locations = [] {
        RegistryLocations loc;
        loc.valueWalks = {{HKEY_USERS, L""}, {HKEY_CURRENT_USER, L"Software\\"}, {HKEY_LOCAL_MACHINE, L"Software\\"}};
        loc.classesWalk = {HKEY_CLASSES_ROOT, L""};
        // The current user's software and classes are walked as HKEY_CURRENT_USER: not twice.
        if (const std::wstring sid = CurrentUserSid(); !sid.empty())
            loc.walkSkips = {sid + L"\\Software\\", sid + L"_Classes\\"};
        loc.classes = {HKEY_LOCAL_MACHINE, L"Software\\CLASSES\\"};
        loc.classLookups = {{HKEY_LOCAL_MACHINE, L"Software\\Classes\\"},
                            {HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\Classes\\"},
                            {HKEY_CURRENT_USER, L"Software\\Classes\\"},
                            {HKEY_CLASSES_ROOT, L""}};
        const KeyPlace typeLib{HKEY_LOCAL_MACHINE, L"Software\\CLASSES\\TypeLib\\"};
        loc.typeLibs = {{{HKEY_LOCAL_MACHINE, L"Software\\wow6432node\\CLASSES\\CLSID\\"}, typeLib},
                        {{HKEY_LOCAL_MACHINE, L"Software\\CLASSES\\CLSID\\"}, typeLib},
                        {{HKEY_CLASSES_ROOT, L"Interface\\"}, {HKEY_CLASSES_ROOT, L"TypeLib\\"}}};
        loc.sharedDlls = {
            {HKEY_LOCAL_MACHINE, L"Software\\wow6432node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\\"},
            {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\\"}};
        // Six bases: the plain and the wow6432node "Software\\" under each of the three roots.
        for (const wchar_t *base : {L"Software\\", L"Software\\wow6432node\\"})
            for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
                loc.emptyKeyBases.push_back({root, base});
        loc.fileTypes = {HKEY_CLASSES_ROOT, L""};
        loc.fileExts = {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"};
        loc.fonts = {{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts"},
                     {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"}};
        loc.uninstall = {
            {HKEY_LOCAL_MACHINE, L"Software\\wow6432node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"},
            {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"}};
        loc.appPaths = {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"};
        const wchar_t *mui = L"Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache\\";
        loc.muiCache = {{HKEY_CURRENT_USER, std::wstring(L"Software\\wow6432node\\") + mui},
                        {HKEY_CURRENT_USER, std::wstring(L"Software\\") + mui}};
        loc.installerFolders = {
            {HKEY_LOCAL_MACHINE, L"SOFTWARE\\wow6432node\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders\\"},
            {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders\\"}};
        return loc;
    }();
    return locations;
}

RegistryScanRequest StoredRegistryScanRequest() {
    using namespace regclean;
    RegistryScanRequest request;
    for (int i = 0; i < MethodCount; ++i)
        request.methods[i] = ReadSettingInt(kMethodSection, std::to_wstring(i).c_str(), 1) != 0;
    // The drive filter's default of 1 keeps the scan to fixed drives.
    request.fixedDrivesOnly = ReadSettingInt(kOptionSection, L"Exclude", 1) != 0;
    request.keyExclusions = ReadPlainRuleSection(kKeyExclusionSection);
    request.fileExclusions = ReadPlainRuleSection(kFileExclusionSection);
    return request;
}

RegistryScanTotals RunRegistryScan(const RegistryScanRequest &request, const ScanState &state,
                                   const RegistryScanSink &sink) {
    // Tests pass their own locations; otherwise the shared system set is used.
    const RegistryLocations &loc = request.locations ? *request.locations : SystemRegistryLocations();
    const bool *m = request.methods;
    Checker checker(
        loc, [&state] { return state.load() == ScanStates::StopRequested; }, &sink, &request);
    RegistryScanTotals totals;
    int ticked = 0;
    for (int i = 0; i < MethodCount; ++i)
        ticked += m[i] ? 1 : 0;
    const bool walks = m[ValueNameFamily] || m[ValueDataFamily];
    // The range is the ticked count plus 2 when either walk family is ticked, otherwise plus 1.
    // For example, both walk families and three others give 5 + 2 = 7.
    if (sink.begin) sink.begin(ticked + (walks ? 2 : 1));
    // Runs one stage: its text, its checks, then what it found goes to the list.
    auto stage = [&](bool run, int textKey, const std::function<void()> &checks) {
        // After a stop, the remaining stages neither send their text nor run.
        if (!run || checker.Stopped()) return;
        if (sink.stage) sink.stage(textKey);
        checks();
        // Flushing after every stage sends a stage's findings before the next stage's text.
        checker.Flush();
    };
    try {
        const int walkTexts[] = {74, 72, 73};
        for (size_t i = 0; i < loc.valueWalks.size(); ++i)
            stage(walks, walkTexts[std::min<size_t>(i, 2)],
                  [&] { checker.Walk(loc.valueWalks[i], m[ValueNameFamily], m[ValueDataFamily]); });
        stage(m[CurVerFamily], 19, [&] { checker.ClassLinks(loc.classes, L"CurVer", false, CurVerFamily); });
        stage(m[TypeLibFamily], 21, [&] {
            for (const auto &[base, target] : loc.typeLibs)
                checker.TypeLibs(base, target);
        });
        stage(m[ClassProgIdFamily], 23, [&] { checker.ClassProgIds(); });
        stage(m[ProgIdClassFamily], 25, [&] { checker.ClassLinks(loc.classes, L"CLSID", true, ProgIdClassFamily); });
        stage(m[SharedDllFamily], 33, [&] {
            for (const KeyPlace &place : loc.sharedDlls)
                checker.PathNamedValues(place, SharedDllFamily);
        });
        stage(m[EmptyKeyFamily], 27, [&] {
            for (const KeyPlace &base : loc.emptyKeyBases)
                checker.EmptyKeys(base);
        });
        stage(m[FileTypeFamily], 29, [&] { checker.FileTypes(); });
        stage(m[FontFamily], 31, [&] {
            const std::wstring folder = loc.fontsFolder.empty() ? ShellFontsFolder() : loc.fontsFolder;
            if (folder.empty()) return;
            for (const KeyPlace &place : loc.fonts)
                checker.Fonts(place, folder);
        });
        stage(m[UninstallFamily], 33, [&] {
            for (const KeyPlace &place : loc.uninstall)
                checker.Uninstall(place);
        });
        stage(m[AppPathFamily], 33, [&] { checker.AppPaths(); });
        stage(m[MuiCacheFamily], 33, [&] {
            for (const KeyPlace &place : loc.muiCache)
                checker.PathNamedValues(place, MuiCacheFamily);
        });
        stage(m[InstallerFolderFamily], 33, [&] {
            for (const KeyPlace &place : loc.installerFolders)
                checker.PathNamedValues(place, InstallerFolderFamily);
        });
        stage(m[ClassesWalkMethod], 71, [&] { checker.Walk(loc.classesWalk, true, true); });
    } catch (const std::bad_alloc &) {
        // Out of memory abandons the stage that was running and every stage after it. What was
        // batched is still delivered before the report.
        checker.Flush();
        if (sink.outOfMemory) sink.outOfMemory(3);
    }
    checker.Flush();
    totals.findings = checker.Count();
    // Stopped is sticky, so a stop seen during any stage is reported here.
    totals.stopped = checker.Stopped();
    return totals;
}

ProbeResult ProbeFamily(int family, const KeyPlace &place, const RegistryLocations &locations,
                        const std::atomic<bool> &stop, const std::vector<RuleRow> &keyExclusions) {
    // Only key exclusions are carried over. fixedDrivesOnly keeps its default of true, so the
    // checker loads the fixed drive letters.
    RegistryScanRequest request;
    request.keyExclusions = keyExclusions;
    Checker checker(
        locations, [&stop] { return stop.load(); }, nullptr, &request);
    try {
        switch (family) {
        case CurVerFamily: checker.ClassLinks(place, L"CurVer", false, family); break;
        case ProgIdClassFamily: checker.ClassLinks(place, L"CLSID", true, family); break;
        case SharedDllFamily:
        case MuiCacheFamily:
        case InstallerFolderFamily: checker.PathNamedValues(place, family); break;
        case EmptyKeyFamily: checker.EmptyKeys(place); break;
        case UninstallFamily: checker.Uninstall(place); break;
        // Families not listed here are never probed and read as clean.
        default: return ProbeResult::Clean;
        }
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported as clean rather than as a problem.
        return ProbeResult::Clean;
    }
    // A problem found before a stop outranks the stop.
    if (checker.Problem()) return ProbeResult::ProblemFound;
    return checker.Stopped() ? ProbeResult::Stopped : ProbeResult::Clean;
}

int RegistryHealthCount(const RegistryLocations &loc) {
    // This flag is never set, so every probe runs until it finds a problem or finishes its place.
    const std::atomic<bool> never{false};
    std::vector<std::pair<int, KeyPlace>> probes;
    // Only the plain "Software\\" base is probed for empty keys, not the wow6432node bases the
    // scan uses.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        probes.push_back({EmptyKeyFamily, {root, L"Software\\"}});
    probes.push_back({CurVerFamily, loc.classes});
    probes.push_back({ProgIdClassFamily, loc.classes});
    for (const KeyPlace &place : loc.sharedDlls)
        probes.push_back({SharedDllFamily, place});
    for (const KeyPlace &place : loc.muiCache)
        probes.push_back({MuiCacheFamily, place});
    for (const KeyPlace &place : loc.installerFolders)
        probes.push_back({InstallerFolderFamily, place});
    probes.push_back(
        {UninstallFamily, {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Uninstall\\"}});
    probes.push_back(
        {UninstallFamily, {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"}});
    // What the user excluded from the scan does not count on the meter either.
    const std::vector<RuleRow> exclusions = ReadPlainRuleSection(regclean::kKeyExclusionSection);
    int count = 0;
    for (const auto &[family, place] : probes) {
        if (ProbeFamily(family, place, loc, never, exclusions) == ProbeResult::ProblemFound) ++count;
        // The count is capped at 4, and the remaining probes are not run once it is reached.
        if (count >= 4) break;
    }
    return count;
}

} // namespace nv
