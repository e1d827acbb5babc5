// The add-entry dialog CUADDREG: one line of text under a label, as the registry exclusion list and the
// install monitor's key list ask for a new row.
#pragma once
#include <optional>
#include <string>

namespace nv {

struct EntryDialogTexts {
    const wchar_t *section;
    int title;
    int label;
    int blankWarning; // shown, with the title as caption, when OK is pressed on a blank text
    size_t limit;     // the longest text the field takes
};

// The text on OK (never blank: the dialog stays open until there is one); nothing on Cancel.
std::optional<std::wstring> AskEntryText(const EntryDialogTexts &texts, const std::wstring &initial);

} // namespace nv
