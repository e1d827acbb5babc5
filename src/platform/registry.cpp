/*
 * Wraps the Win32 registry calls used elsewhere: keys are opened or created into UniqueKey
 * handles, values are read with buffers that grow on demand, and subkeys and values are listed
 * through callbacks. Root names are converted between the full form, the abbreviation and the
 * short "HKLM: " notation, all from one table. Whole trees are first collected by
 * CollectRegKeyTree as a list of paths, without entering links. Digests, deletions and moves then
 * work on that list. Deletion goes through a handle opened on the key itself, so a link is removed
 * and its target is left alone.
 */
#include "platform/registry.h"
#include "platform/strings.h"
#include <algorithm>

namespace nv {

// The status is thrown away; callers only learn whether the returned key is empty.
UniqueKey OpenRegKey(HKEY root, const std::wstring &path, REGSAM access) {
    LSTATUS ignored;
    return OpenRegKey(root, path, access, ignored);
}

UniqueKey OpenRegKey(HKEY root, const std::wstring &path, REGSAM access, LSTATUS &status) {
    UniqueKey key;
    status = RegOpenKeyExW(root, path.c_str(), 0, access, key.put());
    if (status != ERROR_SUCCESS) key.release();
    return key;
}

UniqueKey CreateRegKey(HKEY root, const std::wstring &path, REGSAM access) {
    LSTATUS ignored;
    return CreateRegKey(root, path, access, ignored);
}

UniqueKey CreateRegKey(HKEY root, const std::wstring &path, REGSAM access, LSTATUS &status) {
    UniqueKey key;
    status =
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) key.release();
    return key;
}

// Uses whole characters only, up to the first NUL. For example, cbData 7 with no NUL gives 3
// characters, and "ab\0c" gives "ab".
std::wstring RegDataToText(const BYTE *data, DWORD cbData) {
    const size_t cch = cbData / sizeof(wchar_t);
    std::wstring text(cch, L'\0');
    if (cch) memcpy(text.data(), data, cch * sizeof(wchar_t));
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos) text.resize(nul);
    return text;
}

// Starts with 256 bytes and on ERROR_MORE_DATA grows to the size the registry reports, plus one
// character. The value can grow again between calls, so it tries at most 8 times before giving up.
// Any type other than REG_SZ or REG_EXPAND_SZ gives nullopt.
std::optional<std::wstring> ReadRegText(HKEY key, const wchar_t *valueName) {
    std::vector<BYTE> buffer(256);
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD type = 0;
        DWORD cb = static_cast<DWORD>(buffer.size());
        const LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type, buffer.data(), &cb);
        if (rc == ERROR_MORE_DATA) {
            buffer.resize(cb + sizeof(wchar_t));
            continue;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
        return RegDataToText(buffer.data(), cb);
    }
    return std::nullopt;
}

// Only a REG_DWORD of exactly four bytes is accepted. Larger data fails the query itself, and a
// shorter value fails the size check.
std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t *valueName) {
    DWORD type = 0, value = 0, cb = sizeof(value);
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(&value), &cb) != ERROR_SUCCESS ||
        type != REG_DWORD || cb != sizeof(value))
        return std::nullopt;
    return value;
}

bool WriteRegDword(HKEY key, const wchar_t *valueName, DWORD value) {
    return RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

// The size includes the terminating NUL: "ab" is written as 6 bytes.
bool WriteRegText(HKEY key, const wchar_t *valueName, const std::wstring &text) {
    return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Keeps any type. The buffer is cut to the exact size reported, so the data ends with whatever
// terminator the value itself holds.
std::optional<RegValue> ReadRegValue(HKEY key, const wchar_t *valueName) {
    RegValue value;
    value.data.resize(256);
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD cb = static_cast<DWORD>(value.data.size());
        const LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &value.type, value.data.data(), &cb);
        if (rc == ERROR_MORE_DATA) {
            value.data.resize(cb);
            continue;
        }
        if (rc != ERROR_SUCCESS) return std::nullopt;
        value.data.resize(cb);
        return value;
    }
    return std::nullopt;
}

// The steps are ordered so the value is never lost. It is written to `to` and read back and
// compared before the source copy is deleted, and a write that does not compare equal is removed
// again. If only the final delete fails, the value is left under both keys (DeleteFailed).
RegMoveResult MoveRegValue(HKEY from, HKEY to, const std::wstring &name) {
    const std::optional<RegValue> value = ReadRegValue(from, name.c_str());
    if (!value) return RegMoveResult::Missing;
    // A query with no buffers succeeds exactly when a value of that name exists, whatever its
    // type. An existing value is never overwritten.
    if (RegQueryValueExW(to, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        return RegMoveResult::NameTaken;
    if (RegSetValueExW(to, name.c_str(), 0, value->type, value->data.data(), static_cast<DWORD>(value->data.size())) !=
        ERROR_SUCCESS)
        return RegMoveResult::WriteFailed;
    const std::optional<RegValue> written = ReadRegValue(to, name.c_str());
    if (!written || written->type != value->type || written->data != value->data) {
        RegDeleteValueW(to, name.c_str());
        return RegMoveResult::WriteFailed;
    }
    return RegDeleteValueW(from, name.c_str()) == ERROR_SUCCESS ? RegMoveResult::Moved : RegMoveResult::DeleteFailed;
}

std::optional<RegKeyCounts> QueryRegKeyCounts(HKEY key) {
    RegKeyCounts counts;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &counts.subkeys, &counts.cchMaxSubkeyName, nullptr,
                         &counts.values, &counts.cchMaxValueName, &counts.cbMaxValueData, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return counts;
}

// Ends early with true at ERROR_NO_MORE_ITEMS, so a `count` larger than the real number of subkeys
// is harmless. `visit` returning false stops the walk, and the function then returns false.
bool ForEachRegSubkey(HKEY key, const std::function<bool(std::wstring_view name)> &visit, DWORD count) {
    // A key name has at most 255 characters; the buffer still grows for a longer one. The key is not asked
    // for its longest name first: a walk of the whole registry would pay a server call per key for it.
    std::vector<wchar_t> name(256);
    for (DWORD index = 0; index < count; ++index) {
        DWORD cch = static_cast<DWORD>(name.size());
        const LSTATUS rc = RegEnumKeyExW(key, index, name.data(), &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) return true;
        // The buffer grows 256, 768, 1792 and so on, up to 32768 characters. The decrement retries
        // the same index. Once the buffer is at 32768, ERROR_MORE_DATA falls through to the error
        // return.
        if (rc == ERROR_MORE_DATA && name.size() < 32768) {
            name.resize(std::min<size_t>(name.size() * 2 + 256, 32768));
            --index;
            continue;
        }
        if (rc != ERROR_SUCCESS) return false;
        if (!visit(std::wstring_view(name.data(), cch))) return false;
    }
    return true;
}

// A failed listing is not reported: the names gathered up to the failure are returned.
std::vector<std::wstring> RegSubkeyNames(HKEY key) {
    std::vector<std::wstring> names;
    ForEachRegSubkey(key, [&](std::wstring_view name) {
        names.emplace_back(name);
        return true;
    });
    return names;
}

bool ForEachRegValue(HKEY key, DWORD cbDataLimit, const std::function<bool(const RegValueView &value)> &visit,
                     DWORD count) {
    // Most names and data are short; both buffers grow when a value needs more (names up to 16,383
    // characters, data up to the limit).
    std::vector<wchar_t> name(256);
    // Room for a terminating NUL after the data, so that string data can be read as text in place.
    std::vector<BYTE> data(std::min<DWORD>(cbDataLimit, 1024) + sizeof(wchar_t));
    // Each index is read in one call when it fits. Otherwise a second call without data learns the
    // sizes, a buffer is grown, and the same index is retried through the decrement.
    for (DWORD index = 0; index < count; ++index) {
        RegValueView view;
        DWORD cchName = static_cast<DWORD>(name.size());
        DWORD cbData = static_cast<DWORD>(data.size() - sizeof(wchar_t));
        LSTATUS rc = RegEnumValueW(key, index, name.data(), &cchName, nullptr, &view.type, data.data(), &cbData);
        if (rc == ERROR_NO_MORE_ITEMS) return true;
        if (rc == ERROR_MORE_DATA) {
            // Either the name or the data is longer than its buffer: ask for the sizes without the data.
            cchName = static_cast<DWORD>(name.size());
            cbData = 0;
            rc = RegEnumValueW(key, index, name.data(), &cchName, nullptr, &view.type, nullptr, &cbData);
            // A name longer than the buffer grows it straight to 32768 characters, which is more
            // than any value name can hold.
            if (rc == ERROR_MORE_DATA && name.size() < 32768) {
                name.resize(32768);
                --index;
                continue;
            }
            if (rc != ERROR_SUCCESS) return false;
            // A value within the limit needs a bigger buffer and a retry. If the buffer is already
            // big enough, the value changed between the two calls, and the walk fails rather than
            // loop.
            if (cbData <= cbDataLimit) {
                // Longer than the buffer but within the limit: read it again with room for it.
                if (data.size() < cbData + sizeof(wchar_t)) {
                    data.resize(cbData + sizeof(wchar_t));
                    --index;
                    continue;
                }
                return false;
            }
            // Data over the limit is reported with fits false, no data pointer and cbData 0. The
            // visitor decides whether to go on.
            view.fits = false;
            cbData = 0;
        } else if (rc != ERROR_SUCCESS) {
            return false;
        }
        // The two zero bytes after the data make string data without its own terminator readable
        // as text. There is always room for them, because cbData never exceeds the buffer size
        // minus one character.
        data[cbData] = 0;
        data[cbData + 1] = 0;
        view.name = std::wstring_view(name.data(), cchName);
        view.data = view.fits ? data.data() : nullptr;
        view.cbData = cbData;
        if (!visit(view)) return false;
    }
    return true;
}

namespace {

// One row per root: the full name, the abbreviation, and the prefix of the short notation.
struct RootName {
    HKEY root;
    const wchar_t *full;
    const wchar_t *abbreviation;
    const wchar_t *shortPrefix; // nullptr: no short notation
};

// HKEY_USERS has the abbreviation "HKU" but the short prefix "HKUS: ". ShortKeyRoot tells the
// short prefixes apart by their fourth character (M, U, S, R) only.
const RootName kRoots[] = {
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", L"HKLM", L"HKLM: "},
    {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", L"HKCU", L"HKCU: "},
    {HKEY_USERS, L"HKEY_USERS", L"HKU", L"HKUS: "},
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", L"HKCR", L"HKCR: "},
    {HKEY_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG", L"HKCC", nullptr},
};

bool StartsNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

// Compares without case against the full name and the abbreviation. "HKUS", the short-prefix
// spelling, is accepted as well.
HKEY ParseRootName(std::wstring_view name) {
    for (const RootName &root : kRoots)
        if (EqualsNoCase(name, root.full) || EqualsNoCase(name, root.abbreviation)) return root.root;
    if (EqualsNoCase(name, L"HKUS")) return HKEY_USERS;
    return nullptr;
}

// Short form first: "HKCU: Software\X" gives HKEY_CURRENT_USER and "Software\X". Otherwise the
// text up to the first backslash must name a root: "HKEY_CURRENT_USER\Software" gives "Software",
// and "HKLM" alone gives an empty path, which is the root itself.
bool ParseKeyText(std::wstring_view text, HKEY &root, std::wstring &path) {
    if (HKEY shortRoot = ShortKeyRoot(text); shortRoot && text.size() >= 6 && text.substr(4, 2) == L": ") {
        root = shortRoot;
        path = ShortKeyPath(text);
        return true;
    }
    const size_t slash = text.find(L'\\');
    HKEY named = ParseRootName(text.substr(0, slash));
    if (!named) return false;
    root = named;
    path = slash == std::wstring_view::npos ? std::wstring() : std::wstring(text.substr(slash + 1));
    return true;
}

const wchar_t *RootFullName(HKEY root) {
    for (const RootName &entry : kRoots)
        if (entry.root == root) return entry.full;
    return nullptr;
}

const wchar_t *ShortKeyPrefix(HKEY root) {
    for (const RootName &entry : kRoots)
        if (entry.root == root) return entry.shortPrefix;
    return nullptr;
}

// Gives an empty string for HKEY_CURRENT_CONFIG and for any root that is not in the table.
std::wstring ShortKeyText(HKEY root, std::wstring_view path) {
    const wchar_t *prefix = ShortKeyPrefix(root);
    if (!prefix) return {};
    std::wstring text = prefix;
    text += path;
    return text;
}

HKEY ShortKeyRoot(std::wstring_view shortText) {
    if (shortText.size() < 4) return nullptr;
    switch (shortText[3]) {
    case L'M': return HKEY_LOCAL_MACHINE;
    case L'U': return HKEY_CURRENT_USER;
    case L'S': return HKEY_USERS;
    case L'R': return HKEY_CLASSES_ROOT;
    default: return nullptr;
    }
}

// Skips the six characters of a prefix such as "HKCU: ".
std::wstring_view ShortKeyPath(std::wstring_view shortText) {
    return shortText.size() > 6 ? shortText.substr(6) : std::wstring_view();
}

// "HKCU: Software\" becomes "HKEY_CURRENT_USER\Software". "HKCU: " becomes "HKEY_CURRENT_USER\"
// and then loses its trailing backslash.
std::wstring ShortToFullKeyText(std::wstring_view shortText) {
    HKEY root = ShortKeyRoot(shortText);
    if (!root) return {};
    std::wstring text;
    for (const RootName &entry : kRoots)
        if (entry.root == root) text = entry.full;
    text += L'\\';
    text += ShortKeyPath(shortText);
    if (text.size() > 1 && text.back() == L'\\') text.pop_back();
    return text;
}

// The full root name must be followed by a backslash, so "HKEY_CURRENT_USER" alone is returned
// unchanged, as is anything under HKEY_CURRENT_CONFIG. The rest of the path keeps its case.
std::wstring FullToShortKeyText(std::wstring_view text) {
    for (const RootName &entry : kRoots) {
        if (!entry.shortPrefix) continue;
        const std::wstring full = std::wstring(entry.full) + L'\\';
        if (StartsNoCase(text, full)) return entry.shortPrefix + std::wstring(text.substr(full.size()));
    }
    return std::wstring(text);
}

namespace {

std::wstring WithoutTrailingBackslash(std::wstring path) {
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

} // namespace

// A missing key and a missing value both give Missing; any other failure gives Failed.
RegRemoval DeleteRegValue(HKEY root, const std::wstring &path, const std::wstring &valueName) {
    UniqueKey key = OpenRegKey(root, WithoutTrailingBackslash(path), KEY_QUERY_VALUE | KEY_SET_VALUE | kView64);
    if (!key) return RegRemoval::Missing;
    const LSTATUS rc = RegDeleteValueW(key.get(), valueName.c_str());
    if (rc == ERROR_SUCCESS) return RegRemoval::Removed;
    return rc == ERROR_FILE_NOT_FOUND ? RegRemoval::Missing : RegRemoval::Failed;
}

namespace {

// The value in which a registry link keeps its target, with type REG_LINK.
constexpr wchar_t kLinkValue[] = L"SymbolicLinkValue";

using NtDeleteKeyFunction = LONG(NTAPI *)(HANDLE);

// Deletes exactly the key open in `key` (a link as itself). The registry's own RegDeleteKeyExW opens the
// key by name again and so follows a link to its target.
LSTATUS DeleteOpenRegKey(HKEY key) {
    // Looked up once, on the first call. Without the export, every deletion fails with
    // ERROR_CALL_NOT_IMPLEMENTED.
    static const auto deleteKey = reinterpret_cast<NtDeleteKeyFunction>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    if (!deleteKey) return ERROR_CALL_NOT_IMPLEMENTED;
    const LONG status = deleteKey(key);
    if (status == 0) return ERROR_SUCCESS;
    // Every failure status other than the one mapped to ERROR_ACCESS_DENIED is reported as
    // ERROR_CANTWRITE.
    return status == static_cast<LONG>(0xC0000022) ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
}

} // namespace

// REG_OPTION_OPEN_LINK opens a link key itself instead of its target. For a plain key it opens the
// key as usual. `status` is optional.
UniqueKey OpenRegKeyItself(HKEY root, const std::wstring &path, REGSAM access, LSTATUS *status) {
    UniqueKey key;
    const LSTATUS rc = RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, access, key.put());
    if (rc != ERROR_SUCCESS) key.release();
    if (status) *status = rc;
    return key;
}

// The target is kept as stored, with no terminator added: the byte count halved gives its length.
// A key without a REG_LINK value of that name is no link (nullopt).
std::optional<std::wstring> RegLinkTarget(HKEY key) {
    const std::optional<RegValue> value = ReadRegValue(key, kLinkValue);
    if (!value || value->type != REG_LINK) return std::nullopt;
    std::wstring target(value->data.size() / sizeof(wchar_t), L'\0');
    if (!target.empty()) memcpy(target.data(), value->data.data(), target.size() * sizeof(wchar_t));
    return target;
}

std::optional<std::wstring> ReadRegLinkTarget(HKEY root, const std::wstring &path) {
    UniqueKey key = OpenRegKeyItself(root, WithoutTrailingBackslash(path), KEY_QUERY_VALUE | kView64);
    return key ? RegLinkTarget(key.get()) : std::nullopt;
}

// Only a key this call creates becomes a link. An existing key at the path is left as it is, and
// the call returns false.
bool CreateRegLink(HKEY root, const std::wstring &path, const std::wstring &target) {
    UniqueKey key;
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, WithoutTrailingBackslash(path).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE | REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK | kView64,
                        nullptr, key.put(), &disposition) != ERROR_SUCCESS) {
        key.release();
        return false;
    }
    if (disposition != REG_CREATED_NEW_KEY) return false;
    if (RegSetValueExW(key.get(), kLinkValue, 0, REG_LINK, reinterpret_cast<const BYTE *>(target.data()),
                       static_cast<DWORD>(target.size() * sizeof(wchar_t))) == ERROR_SUCCESS)
        return true;
    // A fresh key that could not take its target is removed through its handle, so no empty key is
    // left behind.
    DeleteOpenRegKey(key.get());
    return false;
}

// Each key's subkeys are appended while the list is walked, so the order is breadth-first with the
// top first. A link is recorded but never entered. Any key that cannot be opened or listed makes
// the whole result nullopt.
std::optional<std::vector<std::wstring>> CollectRegKeyTree(HKEY root, const std::wstring &path) {
    std::vector<std::wstring> keys{WithoutTrailingBackslash(path)};
    for (size_t i = 0; i < keys.size(); ++i) {
        UniqueKey key = OpenRegKeyItself(root, keys[i], KEY_READ | kView64);
        if (!key) return std::nullopt;
        if (RegLinkTarget(key.get())) continue;
        // An empty path is the root itself, and its subkeys get no leading backslash.
        const std::wstring prefix = keys[i].empty() ? std::wstring() : keys[i] + L'\\';
        if (!ForEachRegSubkey(key.get(), [&](std::wstring_view name) {
                keys.push_back(prefix + std::wstring(name));
                return true;
            }))
            return std::nullopt;
    }
    return keys;
}

namespace {

// FNV-1a over the bytes given, each piece with its length so that pieces never run into each other.
struct Digest {
    // The 64-bit FNV-1a starting value; the multiplier below is the matching FNV prime.
    unsigned long long value = 14695981039346656037ull;
    // The length goes in before the bytes, so "ab" followed by "c" digests differently from "a"
    // followed by "bc".
    void Add(const void *data, size_t cb) {
        const size_t length = cb;
        AddRaw(&length, sizeof(length));
        AddRaw(data, cb);
    }
    void AddRaw(const void *data, size_t cb) {
        const BYTE *bytes = static_cast<const BYTE *>(data);
        for (size_t i = 0; i < cb; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void Add(std::wstring_view text) { Add(text.data(), text.size() * sizeof(wchar_t)); }
};

} // namespace

// Covers the type and the bytes, not the value's name.
std::optional<unsigned long long> RegValueDigest(HKEY key, const std::wstring &valueName) {
    const std::optional<RegValue> value = ReadRegValue(key, valueName.c_str());
    if (!value) return std::nullopt;
    Digest digest;
    digest.Add(&value->type, sizeof(value->type));
    digest.Add(value->data.data(), value->data.size());
    return digest.value;
}

// Key names are taken relative to the top key: the top adds an empty name and a subkey "P\Child"
// adds "\Child". The tree's own location therefore does not enter the digest. A link adds its
// SymbolicLinkValue, since it is opened itself. Values are taken in the order the registry lists
// them.
std::optional<unsigned long long> RegTreeDigest(HKEY root, const std::wstring &path) {
    const std::optional<std::vector<std::wstring>> keys = CollectRegKeyTree(root, path);
    if (!keys) return std::nullopt;
    Digest digest;
    const size_t top = keys->front().size();
    for (const std::wstring &name : *keys) {
        UniqueKey key = OpenRegKeyItself(root, name, KEY_QUERY_VALUE | kView64);
        if (!key) return std::nullopt;
        digest.Add(std::wstring_view(name).substr(top));
        if (!ForEachRegValue(key.get(), 0xFFFFFFFF, [&](const RegValueView &value) {
                digest.Add(value.name);
                digest.Add(&value.type, sizeof(value.type));
                digest.Add(value.data, value.fits ? value.cbData : 0);
                // With no limit on the data, every value fits, and a value that did not would fail
                // the digest.
                return value.fits;
            }))
            return std::nullopt;
    }
    return digest.value;
}

// Walks the list backwards, so in the breadth-first order of CollectRegKeyTree every key is
// deleted after all the keys below it. A key that is already gone counts as removed. A failure
// does not stop the walk, but the result becomes Failed.
RegRemoval DeleteCollectedRegKeys(HKEY root, const std::vector<std::wstring> &keys) {
    // Never the root itself or anything below it as a whole: an empty path would name the root.
    if (keys.empty() || keys.front().empty()) return RegRemoval::Failed;
    RegRemoval result = RegRemoval::Removed;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        LSTATUS rc = ERROR_SUCCESS;
        UniqueKey open = OpenRegKeyItself(root, *key, DELETE | KEY_QUERY_VALUE | kView64, &rc);
        if (open) rc = DeleteOpenRegKey(open.get());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) result = RegRemoval::Failed;
    }
    return result;
}

RegRemoval DeleteRegKeyTree(HKEY root, const std::wstring &path) {
    // Opened with links followed, so a link whose target is gone counts as missing.
    if (!OpenRegKey(root, WithoutTrailingBackslash(path), KEY_READ | kView64)) return RegRemoval::Missing;
    const auto keys = CollectRegKeyTree(root, path);
    if (!keys) return RegRemoval::Unreadable;
    return DeleteCollectedRegKeys(root, *keys);
}

// Deletes `path` and then each parent while it is empty, and stops at the first key that has
// content or cannot be opened or deleted. Keys with fewer than `keptLevels` backslashes stay. With
// "Software\A\B" and keptLevels 1, B and then A may go, but "Software" stays.
void PruneEmptyParents(HKEY root, std::wstring path, size_t keptLevels) {
    path = WithoutTrailingBackslash(std::move(path));
    // The keys nearest the root belong to the hive's own layout: they stay even when empty.
    while (!path.empty() && static_cast<size_t>(std::count(path.begin(), path.end(), L'\\')) >= keptLevels) {
        {
            // A link holds its target's name as a value: it is never empty, and never followed.
            UniqueKey key = OpenRegKeyItself(root, path, KEY_READ | DELETE | kView64);
            if (!key) return;
            const std::optional<RegKeyCounts> counts = QueryRegKeyCounts(key.get());
            if (!counts || counts->subkeys || counts->values) return;
            if (DeleteOpenRegKey(key.get()) != ERROR_SUCCESS) return;
        }
        // Steps up to the parent: "Software\A\B" becomes "Software\A".
        path.resize(path.rfind(L'\\'));
    }
}

namespace {

// Called with each target key before it is created. Returning false fails the copy at that key,
// just as a failed write would.
std::function<bool(const std::wstring &)> g_copyFault;

// The defaulted comparison takes name, type and bytes together.
struct StoredValue {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const StoredValue &) const = default;
};

// Every value of a key exactly as stored, in name order (the order of a copy may differ); nullopt when the
// key cannot be read.
std::optional<std::vector<StoredValue>> StoredValues(HKEY root, const std::wstring &path) {
    // Opens with links followed, and takes every value in full. Data is never limited, so every
    // value fits.
    UniqueKey key = OpenRegKey(root, path, KEY_READ | kView64);
    if (!key) return std::nullopt;
    std::vector<StoredValue> values;
    if (!ForEachRegValue(key.get(), 0xFFFFFFFF, [&](const RegValueView &value) {
            if (!value.fits) return false;
            values.push_back(
                {std::wstring(value.name), value.type, std::vector<BYTE>(value.data, value.data + value.cbData)});
            return true;
        }))
        return std::nullopt;
    std::sort(values.begin(), values.end(), [](const StoredValue &a, const StoredValue &b) { return a.name < b.name; });
    return values;
}

// Copies the collected keys (the tree's top first) to `to` and compares every key of the copy with its
// source. The top key of the copy exists already.
bool CopyCollectedKeys(HKEY root, const std::wstring &from, const std::vector<std::wstring> &keys,
                       const std::wstring &to) {
    for (const std::wstring &source : keys) {
        // Swaps the source's top for the target's: with from "A\B", source "A\B\C" and to "X", the
        // target is "X\C".
        const std::wstring target = to + source.substr(from.size());
        if (g_copyFault && !g_copyFault(target)) return false;
        // The top key already exists and is simply opened again; every other key is created here,
        // parents before children.
        UniqueKey made = CreateRegKey(root, target, KEY_ALL_ACCESS | kView64);
        if (!made) return false;
        const std::optional<std::vector<StoredValue>> values = StoredValues(root, source);
        if (!values) return false;
        for (const StoredValue &value : *values) {
            // The registry takes names only up to their first NUL: such a value would land under another name.
            if (value.name.find(L'\0') != std::wstring::npos) return false;
            if (RegSetValueExW(made.get(), value.name.c_str(), 0, value.type, value.data.data(),
                               static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS)
                return false;
        }
    }
    // The copy counts only if it has as many keys as the source and each key holds the same
    // values, compared in name order.
    const std::optional<std::vector<std::wstring>> copied = CollectRegKeyTree(root, to);
    if (!copied || copied->size() != keys.size()) return false;
    for (const std::wstring &source : keys)
        if (StoredValues(root, source) != StoredValues(root, to + source.substr(from.size()))) return false;
    return true;
}

} // namespace

void SetRegCopyFaultHook(std::function<bool(const std::wstring &key)> hook) {
    g_copyFault = std::move(hook);
}

RegKeyMoveResult MoveRegKeyTree(HKEY root, const std::wstring &fromPath, const std::wstring &toPath) {
    const std::wstring from = WithoutTrailingBackslash(fromPath), to = WithoutTrailingBackslash(toPath);
    if (from.empty() || to.empty()) return RegKeyMoveResult::CopyFailed;
    // A tree cannot be moved into itself: the copy would grow while it is made.
    std::wstring below = from + L'\\', inside = to.substr(0, below.size());
    CharUpperBuffW(below.data(), static_cast<DWORD>(below.size()));
    CharUpperBuffW(inside.data(), static_cast<DWORD>(inside.size()));
    if (below == inside) return RegKeyMoveResult::CopyFailed;
    // Checks in order: the source exists, its tree can be read, and the target is not there yet.
    if (!OpenRegKey(root, from, KEY_READ | kView64)) return RegKeyMoveResult::Missing;
    const std::optional<std::vector<std::wstring>> keys = CollectRegKeyTree(root, from);
    if (!keys) return RegKeyMoveResult::Unreadable;
    if (OpenRegKey(root, to, KEY_READ | kView64)) return RegKeyMoveResult::NameTaken;
    UniqueKey top;
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, to.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | kView64, nullptr,
                        top.put(), &disposition) != ERROR_SUCCESS) {
        top.release();
        return RegKeyMoveResult::CopyFailed;
    }
    // Made by someone else meanwhile: it is theirs.
    if (disposition != REG_CREATED_NEW_KEY) return RegKeyMoveResult::NameTaken;
    // Only the check of the disposition needed this handle; the copy opens the top key again by
    // name.
    top.reset();
    if (!CopyCollectedKeys(root, from, *keys, to)) {
        // A failed copy is removed again, so the source stays the only copy.
        DeleteRegKeyTree(root, to);
        return RegKeyMoveResult::CopyFailed;
    }
    // The source is deleted only after a verified copy. DeleteFailed leaves the complete copy plus
    // whatever is left of the source.
    return DeleteRegKeyTree(root, from) == RegRemoval::Removed ? RegKeyMoveResult::Moved
                                                               : RegKeyMoveResult::DeleteFailed;
}

} // namespace nv
