/*
 * Builds and places the pages' controls as hidden children of the main window, which later code
 * finds by id through MainControl. Creation gives each control the host's normal font, language
 * texts and the host's button look. PlaceControl and LayoutScanFrame position the controls for the
 * host's extra size. The file also has helpers for small icon lists, tick changes and list context
 * menus.
 */
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "res/resource.h"
#include "ui/button_ex.h"
#include "ui/menu_banner.h"
#include <commctrl.h>
#include <string>

namespace nv {

HWND MainControl(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

// WS_VISIBLE is not in the style, so the control starts hidden; its font is set without a redraw.
HWND CreatePageControl(const wchar_t *className, const std::wstring &text, DWORD style, int id, DWORD exStyle) {
    const PageHost &app = Host();
    HWND control = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, app.mainWindow,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app.instance, nullptr);
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    return control;
}

std::wstring ItemText(HWND parent, int id) {
    HWND field = GetDlgItem(parent, id);
    const int cch = GetWindowTextLengthW(field);
    // The buffer has one more character for the terminator. The string is then cut to what was
    // copied, and is empty on failure.
    std::wstring text(static_cast<size_t>(cch) + 1, L'\0');
    const int got = GetWindowTextW(field, text.data(), cch + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void PlaceControl(int id, int x, int y, int width, int height) {
    PlaceControl(MainControl(id), x, y, width, height);
}

// Scan and Stop share one rectangle. The buttons are 130 wide at 136-pixel steps: starting from
// 108, the fourth one starts at 516.
void LayoutScanFrame(int group, int list, int scan, int stop, std::initializer_list<int> buttons) {
    const int w = Host().extraWidth;
    PlaceControl(group, 116, 36, 703 + w, 228);
    PlaceControl(list, 126, 56, 590 + w, 198);
    PlaceControl(scan, 724 + w, 56, 88, 30);
    PlaceControl(stop, 724 + w, 56, 88, 30);
    int x = 108;
    for (int id : buttons) {
        PlaceControl(id, x, 278, 130, 28);
        x += 136;
    }
}

void CreatePageButtons(const wchar_t *section, std::initializer_list<PageButton> buttons) {
    const PageHost &app = Host();
    for (const PageButton &info : buttons) {
        // The host's button look is combined with the tab stop and, when asked for, the disabled
        // style.
        HWND button = CreateButtonEx(LanguageText(section, info.captionKey).c_str(),
                                     BxTabStop | static_cast<DWORD>(app.buttonLook) | (info.disabled ? WS_DISABLED : 0),
                                     0, 0, 0, 0, app.mainWindow, info.id);
        if (button && info.tipKey) SetButtonTooltip(button, LanguageText(section, info.tipKey).c_str());
    }
}

HWND CreateGroupBox(int id, const wchar_t *title) {
    return CreatePageControl(WC_BUTTONW, title, BS_GROUPBOX, id);
}

HIMAGELIST SmallIconList(int firstIcon, int count, int grow, int fallbackIcon) {
    const auto load = [](int id) {
        return static_cast<HICON>(
            LoadImageW(Host().instance, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    };
    // count is the list's initial size and grow the step by which it grows; icon firstIcon + i is
    // added as the i-th image.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, count, grow);
    for (int i = 0; i < count && images; ++i) {
        HICON icon = load(firstIcon + i);
        if (!icon && fallbackIcon) icon = load(fallbackIcon);
        ImageList_AddIcon(images, icon);
        // Each icon is destroyed once it is added, since the image list keeps its own copy.
        if (icon) DestroyIcon(icon);
    }
    return images;
}

HWND CreateReportList(int id, DWORD style, DWORD extendedStyle, const wchar_t *section,
                      std::initializer_list<ListColumn> columns) {
    const PageHost &app = Host();
    // A report view, created hidden like the other page controls; its extended styles are set
    // after creation.
    HWND list =
        CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | style, 0, 0, 0, 0,
                        app.mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app.instance, nullptr);
    if (!list) return nullptr;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    ListView_SetExtendedListViewStyle(list, extendedStyle);
    int index = 0;
    for (const ListColumn &info : columns) {
        // header lives until the insert, which copies the text.
        std::wstring header = LanguageText(section, info.headerKey);
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT};
        column.fmt = info.format;
        column.cx = info.width;
        column.pszText = header.data();
        ListView_InsertColumn(list, index++, &column);
    }
    return list;
}

void ShowListMenu(const std::vector<MenuEntry> &entries, const wchar_t *title, POINT screen) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (const MenuEntry &entry : entries) {
        if (entry.command == 0)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING, entry.command, ReadLanguageText(entry.section, entry.key));
    }
    // A trailing separator is always appended before the menu is handed to TrackListMenu.
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    TrackListMenu(menu, screen, title);
}

void SetButtonIcon(HWND button, int iconId, int size) {
    SendMessageW(button, BM_SETDONTCLICK, 1, 0); // the icon it had is released first
    HICON icon = static_cast<HICON>(LoadImageW(Host().instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, size, size, 0));
    // The icon is made at the size asked for: the button need not measure it.
    SendMessageW(button, BxmSetIcon, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(icon));
}

// The check box is the state image in bits 12 to 15: 1 means unticked, 2 ticked, 0 no box yet.
// Example: old 1 and new 2 gives true, while a change from 0 to 1 (the box first appearing) gives
// nothing.
std::optional<bool> TickChange(const NMLISTVIEW &change) {
    if (change.iItem < 0 || !(change.uChanged & LVIF_STATE)) return std::nullopt;
    const UINT newImage = (change.uNewState & LVIS_STATEIMAGEMASK) >> 12;
    const UINT oldImage = (change.uOldState & LVIS_STATEIMAGEMASK) >> 12;
    if (newImage == oldImage || newImage == 0 || oldImage == 0) return std::nullopt;
    return newImage == 2;
}

} // namespace nv
