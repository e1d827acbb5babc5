// The software keys view: the vendor and product keys under the Software keys of the local machine, the
// current user and the default user profile, and removing the rows the user ticked with undo. No window
// code here; the software keys tab shows and removes them.
#pragma once
#include "app/registry_undo.h"
#include <windows.h>
#include <array>
#include <string>
#include <vector>

namespace nv::regclean {

struct SoftwareKeyRow {
    std::wstring vendor;
    std::wstring product;    // the vendor again for a vendor without subkeys
    FILETIME lastWrite{};    // of the product key, or of the vendor key for a vendor-only row
    bool vendorOnly = false; // the vendor key had no subkeys when listed
};

struct SoftwarePlace {
    HKEY root = nullptr;
    std::wstring path; // the Software key, without a trailing backslash
    const wchar_t *undoTag = L"";
};
// HKLM\Software ("SoftHKLM"), HKCU\Software ("SoftHKCU"), HKU\.DEFAULT\Software ("SoftHKUS"), in this order.
using SoftwarePlaces = std::array<SoftwarePlace, 3>;
const SoftwarePlaces &SystemSoftwarePlaces();

// Vendors never listed, in any letter case; inside Wow6432Node the same names are never listed as products.
bool IsSkippedSoftwareName(std::wstring_view name);

// Every vendor/product pair of the three places, each pair once (letter case ignored; the first place that
// holds it gives the time), sorted by vendor.
std::vector<SoftwareKeyRow> ListSoftwareKeys(const SoftwarePlaces &places);

// "%d.%.2d.%.2d - %.2d:%.2d" of the UTC time as it is.
std::wstring SoftwareTimeText(const FILETIME &utc);

enum class SoftwareRemoval {
    Removed,  // removed in every place that held it (its undo entries written first)
    Vanished, // no place holds it any more: nothing removed
    Changed,  // a vendor-only row whose vendor key has subkeys now: that vendor key is left alone
    Kept,     // an undo entry could not be written, or the registry refused: see `outcome`
};
struct SoftwareRemovalResult {
    SoftwareRemoval removal = SoftwareRemoval::Vanished;
    UndoOutcome outcome = UndoOutcome::Missing; // the first outcome that kept a key
};
// Removes the rows' keys in the three places, in the order given, numbering the rows from `firstSequence`
// downward (one number per row, the places told apart by their tags). A product row removes only its
// product key; a vendor-only row removes the vendor key only where it has no subkeys now.
std::vector<SoftwareRemovalResult> RemoveSoftwareRows(const std::vector<SoftwareKeyRow> &rows,
                                                      const SoftwarePlaces &places, int firstSequence, bool withUndo,
                                                      UndoSet &set);

// Where Registry Editor shows the row: "HKEY_LOCAL_MACHINE\Software\<vendor>[\<product>]" in the first place
// that holds the key; empty when none does.
std::wstring SoftwareRowKeyText(const SoftwareKeyRow &row, const SoftwarePlaces &places);

} // namespace nv::regclean
