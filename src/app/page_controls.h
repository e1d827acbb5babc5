// What every tool page makes its controls with: buttons with language captions and tooltips, group boxes,
// report lists with language headers, placing a control for the window's extra size, and the context
// menus of the page lists, which all end with the shell's help entry.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace nv {

// A child control of the main window (the pages' controls are all its children).
HWND MainControl(int id);
// Makes a page control: a hidden child of the main window, at no place yet, in the normal font.
HWND CreatePageControl(const wchar_t *className, const std::wstring &text, DWORD style, int id, DWORD exStyle = 0);
void PlaceControl(int id, int x, int y, int width, int height);
// The whole text of a window's child control (a dialog's field, say).
std::wstring ItemText(HWND parent, int id);

// The short first tab of a scanning page: a group box with a list, Scan and Stop in the same place at its
// right, and a row of buttons under the tab control, all for the window's extra width.
void LayoutScanFrame(int group, int list, int scan, int stop, std::initializer_list<int> buttons);

struct PageButton {
    int id;
    int captionKey;
    int tipKey; // 0: no tooltip
    bool disabled;
};
// ButtonExClass buttons, hidden, with captions and tooltips from one language section.
void CreatePageButtons(const wchar_t *section, std::initializer_list<PageButton> buttons);
HWND CreateGroupBox(int id, const wchar_t *title);
// Gives a ButtonExClass button the icon resource at that size, releasing the icon it had.
void SetButtonIcon(HWND button, int iconId, int size);

struct ListColumn {
    int headerKey;
    int width;
    int format = LVCFMT_LEFT;
};
// A list's small images: the program's 16 x 16 icons firstIcon, firstIcon + 1 ... (count of them) in that
// order, with room to grow by `grow`; a missing icon is replaced by the program's icon fallbackIcon (0: none).
HIMAGELIST SmallIconList(int firstIcon, int count, int grow, int fallbackIcon = 0);
// A hidden report list view with columns headed by language texts of one section.
HWND CreateReportList(int id, DWORD style, DWORD extendedStyle, const wchar_t *section,
                      std::initializer_list<ListColumn> columns);

// What an item change of a list with check boxes says of its tick: the box's new state when it went from one
// tick state to the other; nothing for every other change (selection, focus, a row without a box yet).
std::optional<bool> TickChange(const NMLISTVIEW &change);

struct MenuEntry {
    UINT command; // 0: a separator
    const wchar_t *section;
    int key;
};
// Shows a list's context menu at the screen point with a side title; a separator and the help entry
// (command 30016) end it. The commands go to the main window.
void ShowListMenu(const std::vector<MenuEntry> &entries, const wchar_t *title, POINT screen);

} // namespace nv
