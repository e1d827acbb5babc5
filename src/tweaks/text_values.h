// The text values of the identity, folders and maker views: where each box's value lives, what the box
// shows of it, and writing back only the boxes the user changed. No window here.
#pragma once
#include <windows.h>
#include "app/tweak_binding.h"
#include "tweaks/tweak_catalogue.h"
#include <span>
#include <string>
#include <vector>

namespace nv {

// What an edit box holds at most; a longer stored value shows its first characters and is kept as it is
// unless the user edits the box.
constexpr size_t kTextBoxChars = 1023;

struct TextRow {
    TweakView view;
    int label;               // TWEAK/<label> beside the box
    HKEY root;               //
    const wchar_t *path;     // nullptr: the identity key (IdentityKeyPath)
    const wchar_t *value;    //
    bool enableWhenNonEmpty; // the box can be used only once it holds a value
};
// The rows of a view in on-screen order.
std::span<const TextRow> TextRowsOf(TweakView view);

inline constexpr wchar_t kIdentityKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion";
inline constexpr wchar_t kIdentityNtKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr wchar_t kOemKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OEMInformation";
// The first identity key when it holds "RegisteredOwner", else the one of Windows NT.
std::wstring IdentityKeyPath();

struct TextState {
    std::wstring shown;  // the stored text as the box shows it (cut to kTextBoxChars)
    DWORD type = REG_SZ; // an expandable text stays expandable when written
    bool enabled = true;
};
// Reads the rows of the view; a value that is missing or not text shows an empty box.
std::vector<TextState> ReadTextRows(TweakView view);

// Writes the rows whose box text (one per row) differs from what it showed, with an undo set first;
// texts are stored with their terminating NUL. A disabled box is never written. `read` takes the texts
// written.
TweakApplyReport WriteTextRows(TweakView view, std::vector<TextState> &read, const std::vector<std::wstring> &boxes,
                               const TweakApplyOptions &options);

// The picture the maker view shows for a "Logo" value: the file that passed the test (the path with its
// variables expanded, or without " (x86)"), else "oemlogo.bmp" in the folder the value names; empty when
// neither is a file.
std::wstring LogoPictureFile(const std::wstring &logo);

} // namespace nv
