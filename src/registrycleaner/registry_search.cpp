#include "registrycleaner/registry_search.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "registrycleaner/registry_fix.h"
#include <deque>
#include <new>

namespace nv::regclean {

namespace {

constexpr size_t kHitBatch = 256;
constexpr size_t kKeysPerFlush = 2048;
// The largest value data read for a comparison: strings beyond it are passed over.
constexpr DWORD kDataLimit = 64u << 20;

bool Contains(std::wstring_view haystack, const std::wstring &needle) {
    if (needle.empty() || haystack.size() < needle.size()) return false;
    return FindStringOrdinal(FIND_FROMSTART, haystack.data(), static_cast<int>(haystack.size()), needle.data(),
                             static_cast<int>(needle.size()), TRUE) >= 0;
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::wstring HitKeyText(HKEY root, const std::wstring &path) {
    std::wstring text = ShortKeyText(root, path);
    if (!path.empty()) text += L'\\';
    return text;
}

class HiveSearch {
public:
    HiveSearch(const RegistrySearchRequest &request, ScanState &state, const RegistrySearchSink &sink)
        : request_(request), state_(state), sink_(sink) {}

    // False when stopped.
    bool Run(HKEY root, const std::wstring &start) {
        std::deque<std::wstring> queue{start};
        size_t sinceFlush = 0;
        while (!queue.empty()) {
            if (state_.load() == ScanStates::StopRequested) return false;
            std::wstring path = std::move(queue.front());
            queue.pop_front();
            VisitKey(root, path, queue);
            if (++sinceFlush >= kKeysPerFlush) {
                Flush();
                sinceFlush = 0;
            }
        }
        return true;
    }

    void Flush() {
        if (batch_.empty()) return;
        total_ += batch_.size();
        if (sink_.hits) sink_.hits(std::move(batch_));
        batch_.clear();
    }

    size_t total() const { return total_ + batch_.size(); }

private:
    void Add(SearchHitKind kind, const std::wstring &key, std::wstring_view value, std::wstring_view data) {
        batch_.push_back({kind, key, std::wstring(value), std::wstring(data)});
        if (batch_.size() >= kHitBatch) Flush();
    }

    void VisitKey(HKEY root, const std::wstring &path, std::deque<std::wstring> &queue) {
        UniqueKey key = OpenRegKey(root, path, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
        if (!key) return;
        std::wstring keyText;
        if (request_.keyPaths && Contains(path, request_.text)) {
            keyText = HitKeyText(root, path);
            Add(SearchHitKind::KeyPath, keyText, {}, {});
        }
        if (request_.valueNames || request_.valueData) {
            ForEachRegValue(key.get(), kDataLimit, [&](const RegValueView &value) {
                if (!IsStringType(value.type) || !value.fits) return true;
                const bool nameHit = request_.valueNames && Contains(value.name, request_.text);
                std::wstring data = RegDataToText(value.data, value.cbData);
                const bool dataHit = request_.valueData && Contains(data, request_.text);
                if (!nameHit && !dataHit) return true;
                if (keyText.empty()) keyText = HitKeyText(root, path);
                if (nameHit) Add(SearchHitKind::ValueName, keyText, value.name, data);
                if (dataHit) Add(SearchHitKind::ValueData, keyText, value.name, data);
                return true;
            });
        }
        ForEachRegSubkey(key.get(), [&](std::wstring_view name) {
            if (!Contains(name, L"WOW6432Node"))
                queue.push_back(path.empty() ? std::wstring(name) : path + L'\\' + std::wstring(name));
            return true;
        });
    }

    const RegistrySearchRequest &request_;
    ScanState &state_;
    const RegistrySearchSink &sink_;
    std::vector<SearchHit> batch_;
    size_t total_ = 0;
};

} // namespace

HKEY SearchHiveRoot(int hive) {
    static const HKEY roots[kSearchHives] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    return hive >= 0 && hive < kSearchHives ? roots[hive] : nullptr;
}

RegistrySearchTotals RunRegistrySearch(const RegistrySearchRequest &request, ScanState &state,
                                       const RegistrySearchSink &sink) {
    RegistrySearchTotals totals;
    HiveSearch search(request, state, sink);
    for (int hive = 0; hive < kSearchHives && !request.text.empty(); ++hive) {
        if (state.load() == ScanStates::StopRequested) {
            totals.stopped = true;
            break;
        }
        if (sink.hive) sink.hive(hive);
        if (!request.hives[hive]) continue;
        bool finished = true;
        try {
            finished = search.Run(SearchHiveRoot(hive), request.startPaths[hive]);
        } catch (const std::bad_alloc &) {
            if (sink.outOfMemory) sink.outOfMemory();
        }
        search.Flush();
        if (!finished) {
            totals.stopped = true;
            break;
        }
    }
    totals.hits = search.total();
    return totals;
}

namespace {

std::vector<std::wstring_view> PathParts(std::wstring_view path) {
    std::vector<std::wstring_view> parts;
    while (!path.empty()) {
        const size_t slash = std::min(path.find(L'\\'), path.size());
        if (slash) parts.push_back(path.substr(0, slash));
        path.remove_prefix(std::min(slash + 1, path.size()));
    }
    return parts;
}

bool IsPart(const std::vector<std::wstring_view> &parts, size_t index, std::wstring_view name) {
    return index < parts.size() && EqualsNoCase(parts[index], name);
}

// Below a classes root (HKEY_CLASSES_ROOT, or "Software\Classes" of a hive): the root and each whole class
// (CLSID, .txt, ...). "Wow6432Node" there is the classes root of 32-bit programs.
bool IsProtectedClassesKey(const std::vector<std::wstring_view> &parts, size_t from) {
    if (IsPart(parts, from, L"Wow6432Node")) ++from;
    return parts.size() <= from + 1;
}

// Below a user's hive (HKEY_CURRENT_USER, HKU\<SID>): the hive, its first level, the user's classes (in both
// views) and the user's Microsoft and Policies keys.
bool IsProtectedUserKey(const std::vector<std::wstring_view> &parts, size_t from) {
    if (parts.size() <= from + 1) return true;
    if (!IsPart(parts, from, L"Software")) return false;
    size_t at = from + 1;
    if (IsPart(parts, at, L"Wow6432Node")) {
        if (parts.size() == at + 1) return true;
        ++at;
    }
    if (IsPart(parts, at, L"Classes")) return IsProtectedClassesKey(parts, at + 1);
    // The user's Windows settings and policies: Microsoft and Policies and their first level, as below the
    // machine's SOFTWARE. Other vendors' keys stay deletable: removing a gone program's leftovers is what a
    // search is for.
    if (IsPart(parts, at, L"Microsoft") || IsPart(parts, at, L"Policies")) return parts.size() <= at + 2;
    return false;
}

// Below HKEY_LOCAL_MACHINE: the hive and its first level; the first and second level below SOFTWARE (and
// below its 32-bit twin) and below SYSTEM (the control sets and CurrentControlSet, the link to one of them,
// and what each of them holds first); the machine's classes, in both views.
bool IsProtectedMachineKey(const std::vector<std::wstring_view> &parts) {
    if (parts.size() <= 1) return true;
    if (IsPart(parts, 0, L"SOFTWARE")) {
        size_t from = 1;
        if (IsPart(parts, 1, L"Wow6432Node")) {
            if (parts.size() == 2) return true;
            from = 2;
        }
        if (IsPart(parts, from, L"Classes")) return IsProtectedClassesKey(parts, from + 1);
        return parts.size() <= from + 2;
    }
    if (IsPart(parts, 0, L"SYSTEM")) return parts.size() <= 3;
    return false;
}

} // namespace

bool IsProtectedSearchKey(const std::wstring &shortKey) {
    const HKEY root = ShortKeyRoot(shortKey);
    if (!root) return true;
    // The same place has several names: each is judged as the place it names.
    const std::vector<std::wstring_view> parts = PathParts(ShortKeyPath(shortKey));
    if (root == HKEY_CLASSES_ROOT) return IsProtectedClassesKey(parts, 0);
    if (root == HKEY_CURRENT_USER) return IsProtectedUserKey(parts, 0);
    if (root == HKEY_LOCAL_MACHINE) return IsProtectedMachineKey(parts);
    if (root == HKEY_USERS) {
        if (parts.empty()) return true;
        // "<SID>_Classes" is the user's classes under another name.
        const std::wstring_view hive = parts[0];
        constexpr std::wstring_view kClasses = L"_Classes";
        if (hive.size() > kClasses.size() && EqualsNoCase(hive.substr(hive.size() - kClasses.size()), kClasses))
            return IsProtectedClassesKey(parts, 1);
        return IsProtectedUserKey(parts, 1);
    }
    return true;
}

std::vector<HitRemovalResult> RemoveSearchHits(const std::vector<SearchHit> &hits, bool withUndo, UndoSet &set,
                                               const std::function<void()> &step) {
    std::vector<HitRemovalResult> results;
    results.reserve(hits.size());
    int sequence = 0;
    for (const SearchHit &hit : hits) {
        HitRemovalResult result;
        const HKEY root = ShortKeyRoot(hit.key);
        const wchar_t *tag = ScanUndoTag(root);
        std::wstring path(ShortKeyPath(hit.key));
        while (!path.empty() && path.back() == L'\\')
            path.pop_back();
        if (!tag) {
            result.removal = HitRemoval::Protected;
        } else if (hit.kind == SearchHitKind::KeyPath) {
            if (IsProtectedSearchKey(hit.key)) {
                result.removal = HitRemoval::Protected;
            } else {
                result.outcome = RemoveKeyTreeWithUndo(root, path, tag, sequence++, withUndo, set);
                result.removal = result.outcome == UndoOutcome::Removed   ? HitRemoval::Removed
                                 : result.outcome == UndoOutcome::Missing ? HitRemoval::Vanished
                                                                          : HitRemoval::Kept;
            }
        } else {
            // Only the value as it was listed is removed: gone or changed since, it is reported instead.
            LSTATUS status = ERROR_SUCCESS;
            UniqueKey key = OpenRegKey(root, path, KEY_QUERY_VALUE, status);
            if (key) status = RegQueryValueExW(key.get(), hit.value.c_str(), nullptr, nullptr, nullptr, nullptr);
            std::optional<RegValue> value = key ? ReadRegValue(key.get(), hit.value.c_str()) : std::nullopt;
            key.reset();
            if (status == ERROR_FILE_NOT_FOUND) {
                result.removal = HitRemoval::Vanished;
            } else if (!value) {
                // There, but the registry will not show it (access denied): a failure, not "gone".
                result.outcome = UndoOutcome::Unreadable;
            } else if (!IsStringType(value->type) ||
                       RegDataToText(value->data.data(), static_cast<DWORD>(value->data.size())) != hit.data) {
                result.removal = HitRemoval::Changed;
            } else {
                result.outcome = RemoveValueWithUndo(root, path, hit.value, tag, sequence++, withUndo, set);
                result.removal = result.outcome == UndoOutcome::Removed   ? HitRemoval::Removed
                                 : result.outcome == UndoOutcome::Missing ? HitRemoval::Vanished
                                                                          : HitRemoval::Kept;
            }
        }
        results.push_back(result);
        if (step) step();
    }
    return results;
}

} // namespace nv::regclean
