// The Privacy Cleaner page: four tabs for the traces of use, control points, the shredder and favorites.
#include "app/page_host.h"
#include "app/tab_page.h"
#include "privacy/privacy_page.h"
#include "privacy/shredder_page.h"
#include "res/resource.h"

namespace nv {

namespace privacy {

namespace {

TabPage g_tabs{IDC_PRIVACY_TABS,
               {108, 8},
               {
                   {Lang(L"PRVCY", 74), {830, 548, true}, Lang(L"PRVCY", 123)},
                   {Lang(L"PRVCY", 75), {830, 548, true}, Lang(L"PRVCY", 124)},
                   {Lang(L"PRVCY", 76), {830, 548, true}, Lang(L"PRVCY", 126)},
                   {Lang(L"PRVCY", 77), {830, 548, true}, Lang(L"PRVCY", 128)},
               }};

void Create() {
    CreateTabPage(g_tabs);
    CreateShredderTab(g_tabs.tabs[kShredderTab].controls);
}

void Command(WORD id, WORD code) {
    ShredderCommand(id, code);
}

void Status() {
    WriteTabStatus(g_tabs);
    if (g_tabs.shownTab == kShredderTab) ShredderStatus();
}

void ShowTab(bool show) {
    ShowTabPage(g_tabs, show);
    if (show) Status();
}

void Layout() {
    LayoutTabPage(g_tabs);
    LayoutShredderTab();
}

LRESULT Notify(NMHDR *header) {
    if (IsTabChange(g_tabs, header)) ShowTab(true);
    ShredderNotify(header);
    return 0;
}

} // namespace

bool ShowingShredderTab() {
    return Host().currentPage == PrivacyPage && g_tabs.shownTab == kShredderTab;
}

} // namespace privacy

const PageOps &PrivacyPageOps() {
    static const PageOps ops{privacy::Create, privacy::Command, privacy::ShowTab,
                             privacy::Status, privacy::Layout,  privacy::Notify};
    return ops;
}

} // namespace nv
