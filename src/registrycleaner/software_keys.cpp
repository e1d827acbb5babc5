/*
 * Lists the vendor and product keys under the Software keys of HKLM, HKCU and HKU\.DEFAULT as
 * rows, and removes chosen rows with undo. ListSoftwareKeys takes each place's subkeys as vendors
 * and their subkeys as products, skips a fixed set of names, merges the same vendor and product
 * found in several places by case-folded name, and sorts by vendor. RemoveSoftwareRows then visits
 * every place for each row, finds the name as that place spells it, and removes the tree through
 * the undo helper with one sequence number per row. SoftwareRowKeyText gives the full path at the
 * first place where a row's key exists.
 */
#include "registrycleaner/software_keys.h"
#include "platform/registry.h"
#include "ui/list_sort.h"
#include <algorithm>
#include <unordered_set>

namespace nv::regclean {

namespace {

struct SubkeyEntry {
    std::wstring name;
    FILETIME lastWrite{};
};

// The subkeys with their last-write times, as the enumeration gives them (no key is opened for the time).
std::vector<SubkeyEntry> Subkeys(HKEY key) {
    std::vector<SubkeyEntry> entries;
    // A key name has at most 255 characters; cch is reset before each call because RegEnumKeyExW
    // overwrites it.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD cch = 256;
        FILETIME time{};
        const LSTATUS rc = RegEnumKeyExW(key, index, name, &cch, nullptr, nullptr, nullptr, &time);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        // A failing index is skipped and the enumeration goes on with the next.
        if (rc != ERROR_SUCCESS) continue; // a name too long for a key cannot be opened by name anyway
        entries.push_back({std::wstring(name, cch), time});
    }
    return entries;
}

// Lowercases a copy with CharLowerBuffW, so keys in the seen set match without regard to case.
std::wstring Folded(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool HasSubkeys(HKEY root, const std::wstring &path) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    // False when the key cannot be opened or its counts cannot be read.
    const std::optional<RegKeyCounts> counts = key ? QueryRegKeyCounts(key.get()) : std::nullopt;
    return counts && counts->subkeys > 0;
}

bool KeyExists(HKEY root, const std::wstring &path) {
    return static_cast<bool>(OpenRegKey(root, path, KEY_READ));
}

// The subkey's name as this place spells it (rows compare names without regard to case, and an undo entry
// must bring the key back under its own spelling); the name as given when there is none.
std::wstring SpelledHere(HKEY root, const std::wstring &path, const std::wstring &name) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    std::wstring spelled = name;
    if (key)
        ForEachRegSubkey(key.get(), [&](std::wstring_view sub) {
            // Returning true goes on with the enumeration; the first name equal without regard to
            // case is taken and stops it.
            if (CompareStringOrdinal(sub.data(), static_cast<int>(sub.size()), name.c_str(),
                                     static_cast<int>(name.size()), TRUE) != CSTR_EQUAL)
                return true;
            spelled = sub;
            return false;
        });
    return spelled;
}

} // namespace

const SoftwarePlaces &SystemSoftwarePlaces() {
    // Each place holds a root, the path of its Software key and the tag its undo entries get.
    static const SoftwarePlaces places{{{HKEY_LOCAL_MACHINE, L"Software", L"SoftHKLM"},
                                        {HKEY_CURRENT_USER, L"Software", L"SoftHKCU"},
                                        {HKEY_USERS, L".DEFAULT\\Software", L"SoftHKUS"}}};
    return places;
}

bool IsSkippedSoftwareName(std::wstring_view name) {
    for (const wchar_t *skipped : {L"microsoft", L"classes", L"odbc", L"policies"})
        if (CompareStringOrdinal(name.data(), static_cast<int>(name.size()), skipped, -1, TRUE) == CSTR_EQUAL)
            return true;
    return false;
}

std::vector<SoftwareKeyRow> ListSoftwareKeys(const SoftwarePlaces &places) {
    std::vector<SoftwareKeyRow> rows;
    // Holds "vendor\product" folded, so a pair found in HKLM and again in HKCU gives one row, with
    // the first place's spelling and time.
    std::unordered_set<std::wstring> seen;
    for (const SoftwarePlace &place : places) {
        UniqueKey software = OpenRegKey(place.root, place.path, KEY_READ);
        if (!software) continue;
        for (const SubkeyEntry &vendor : Subkeys(software.get())) {
            if (IsSkippedSoftwareName(vendor.name)) continue;
            UniqueKey vendorKey = OpenRegKey(software.get(), vendor.name, KEY_READ);
            if (!vendorKey) continue;
            // The products under a vendor named Wow6432Node are filtered by the same skip list as
            // vendors.
            const bool wow = CompareStringOrdinal(vendor.name.c_str(), -1, L"Wow6432Node", -1, TRUE) == CSTR_EQUAL;
            const std::wstring vendorFolded = Folded(vendor.name) + L'\\';
            auto add = [&](const std::wstring &product, const FILETIME &time, bool vendorOnly) {
                if (seen.insert(vendorFolded + Folded(product)).second)
                    rows.push_back({vendor.name, product, time, vendorOnly});
            };
            const std::vector<SubkeyEntry> products = Subkeys(vendorKey.get());
            // A vendor without subkeys becomes a vendor-only row whose product is the vendor
            // itself, e.g. "Acme" gives the row Acme/Acme.
            if (products.empty()) add(vendor.name, vendor.lastWrite, true);
            for (const SubkeyEntry &product : products)
                if (!wow || !IsSkippedSoftwareName(product.name)) add(product.name, product.lastWrite, false);
        }
    }
    // A stable sort keeps the place order among rows of one vendor.
    std::stable_sort(rows.begin(), rows.end(), [](const SoftwareKeyRow &a, const SoftwareKeyRow &b) {
        return CompareSortTexts(a.vendor, b.vendor) < 0;
    });
    return rows;
}

std::vector<SoftwareRemovalResult> RemoveSoftwareRows(const std::vector<SoftwareKeyRow> &rows,
                                                      const SoftwarePlaces &places, int firstSequence, bool withUndo,
                                                      UndoSet &set) {
    std::vector<SoftwareRemovalResult> results;
    // One sequence number per row, shared by all places, counting down from firstSequence.
    int sequence = firstSequence;
    for (const SoftwareKeyRow &row : rows) {
        SoftwareRemovalResult result;
        bool removed = false, kept = false, changed = false;
        for (const SoftwarePlace &place : places) {
            const std::wstring vendorPath = place.path + L'\\' + SpelledHere(place.root, place.path, row.vendor);
            UndoOutcome outcome = UndoOutcome::Missing;
            if (!row.vendorOnly) {
                const std::wstring product = SpelledHere(place.root, vendorPath, row.product);
                outcome = RemoveKeyTreeWithUndo(place.root, vendorPath + L'\\' + product, place.undoTag, sequence,
                                                withUndo, set);
            } else if (HasSubkeys(place.root, vendorPath)) {
                // Products arrived since the listing: they were not shown, so they stay.
                changed = true;
                continue;
            } else if (KeyExists(place.root, vendorPath)) {
                outcome = RemoveKeyTreeWithUndo(place.root, vendorPath, place.undoTag, sequence, withUndo, set);
            }
            if (outcome == UndoOutcome::Removed) {
                removed = true;
            } else if (outcome != UndoOutcome::Missing && !kept) {
                kept = true;
                result.outcome = outcome;
            }
        }
        // Kept wins over Changed, Changed over Removed; e.g. removed in HKCU but refused in HKLM
        // gives Kept. Vanished only when nothing was found anywhere.
        result.removal = kept      ? SoftwareRemoval::Kept
                         : changed ? SoftwareRemoval::Changed
                         : removed ? SoftwareRemoval::Removed
                                   : SoftwareRemoval::Vanished;
        results.push_back(result);
        --sequence;
    }
    return results;
}

std::wstring SoftwareRowKeyText(const SoftwareKeyRow &row, const SoftwarePlaces &places) {
    const std::wstring tail = row.vendorOnly ? row.vendor : row.vendor + L'\\' + row.product;
    for (const SoftwarePlace &place : places)
        if (KeyExists(place.root, place.path + L'\\' + tail))
            if (const wchar_t *root = RootFullName(place.root))
                return std::wstring(root) + L'\\' + place.path + L'\\' + tail;
    return {};
}

} // namespace nv::regclean
