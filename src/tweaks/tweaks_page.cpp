// The System Tweaks page: sub-pages chosen by the category buttons at its right edge, each with its own
// tabs. The page starts on the frame of its first sub-page.
#include "app/page_host.h"
#include "app/tab_page.h"
#include "tweaks/tweaks_page.h"
#include "res/resource.h"
#include <vector>

namespace nv {

namespace {

// What shows with the page whatever sub-page is chosen.
std::vector<int> PageControls() {
    std::vector<int> ids{IDC_TWEAKS_FIRST_VIEW};
    for (int id = IDC_TWEAKS_CATEGORIES_FIRST; id <= IDC_TWEAKS_CATEGORIES_LAST; ++id)
        ids.push_back(id);
    for (int id = IDC_TWEAKS_BUTTONS_FIRST; id <= IDC_TWEAKS_BUTTONS_LAST; ++id)
        ids.push_back(id);
    ids.push_back(IDC_TWEAKS_PICTURE1);
    ids.push_back(IDC_TWEAKS_PICTURE2);
    return ids;
}

void Layout() {
    const PageHost &app = Host();
    SetWindowPos(GetDlgItem(app.mainWindow, IDC_TWEAKS_FIRST_VIEW), nullptr, 108, 8, 719 + app.extraWidth,
                 548 + app.extraHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Create() {
    const PageHost &app = Host();
    HWND frame =
        CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_CLIPSIBLINGS | BS_GROUPBOX, 108, 8, 719, 548, app.mainWindow,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TWEAKS_FIRST_VIEW)), app.instance, nullptr);
    if (!frame) return;
    SendMessageW(frame, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    Layout();
}

void Command(WORD, WORD) {}

// The first sub-page's views all show the same texts.
void Status() {
    WritePageText(0, Lang(L"TWEAK", 264));
    WritePageText(1, kEmptyText);
}

void ShowTab(bool show) {
    ShowControls(PageControls(), show);
    if (show) Status();
}

} // namespace

const PageOps &TweaksPageOps() {
    static const PageOps ops{Create, Command, ShowTab, Status, Layout, nullptr};
    return ops;
}

} // namespace nv
