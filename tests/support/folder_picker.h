// Choosing a folder in the system's folder picker from a test.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <string>

namespace nvtest {

// The name of the folder the picker's tree has selected.
inline std::wstring SelectedTreeName(HWND dialog) {
    HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
    wchar_t name[MAX_PATH] = L"";
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = tree ? TreeView_GetSelection(tree) : nullptr;
    item.pszText = name;
    item.cchTextMax = MAX_PATH;
    if (!tree || !item.hItem || !TreeView_GetItem(tree, &item)) return L"";
    return name;
}

// Selects the folder in an open picker. The picker sometimes misses a selection made while it is still
// settling (on a loaded machine for seconds), so the selection is made again until the tree shows the
// folder. False when it never did.
inline bool SelectFolderInPicker(HWND dialog, const std::wstring &folder) {
    const std::wstring name = folder.substr(folder.find_last_of(L'\\') + 1);
    for (int attempt = 0; attempt < 600; ++attempt) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
        if (SelectedTreeName(dialog) == name) return true;
        Sleep(50);
    }
    return false;
}

} // namespace nvtest
