// The Privacy Cleaner page: four tabs for the traces of use, control points, the shredder and favorites.
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/tab_page.h"
#include "privacy/control_points_tab.h"
#include "privacy/favorites_tab.h"
#include "privacy/privacy_items_tab.h"
#include "privacy/privacy_page.h"
#include "privacy/shredder_page.h"
#include "res/resource.h"
#include <iterator>

namespace nv {

namespace privacy {

namespace {

// The tab control sits at (108, 8), the offset that kPlaces in the items tab is built on. Its four
// tabs are, in order, the items tab, control points, the shredder and favorites.
TabPage g_tabs{IDC_PRIVACY_TABS,
               {108, 8},
               {
                   {Lang(L"PRVCY", 74), {830, 548, true}, Lang(L"PRVCY", 123)},
                   {Lang(L"PRVCY", 75), {830, 548, true}, Lang(L"PRVCY", 124)},
                   {Lang(L"PRVCY", 76), {830, 548, true}, Lang(L"PRVCY", 126)},
                   {Lang(L"PRVCY", 77), {830, 548, true}, Lang(L"PRVCY", 128)},
               }};

// Help opens the topic of the tab shown; the favorites tab has a help button of its own.
constexpr int kHelpTopics[] = {24, 25, 26};

// On the shredder tab the help button sits low and follows extraHeight. On every other tab it sits
// in the right-hand button column, under the restart button (190 + 28 < 230), and follows
// extraWidth.
void PlaceHelp() {
    const PageHost &app = Host();
    if (g_tabs.shownTab == kShredderTab)
        PlaceControl(IDC_PRIVACY_HELP, 788, 506 + app.extraHeight, 130, 28);
    else
        PlaceControl(IDC_PRIVACY_HELP, 798 + app.extraWidth, 230, 120, 28);
}

void Create() {
    CreateTabPage(g_tabs);
    CreateItemsTab(g_tabs.tabs[kItemsTab].controls);
    CreateControlPointsTab(g_tabs.tabs[kControlPointsTab].controls);
    CreateShredderTab(g_tabs.tabs[kShredderTab].controls);
    CreateFavoritesTab(g_tabs.tabs[kFavoritesTab].controls);
    // The help button joins only as many tabs as kHelpTopics has topics, so it stays hidden on the
    // favorites tab.
    for (size_t tab = 0; tab < std::size(kHelpTopics); ++tab)
        g_tabs.tabs[tab].controls.push_back(IDC_PRIVACY_HELP);
    PlaceHelp();
}

void Command(WORD id, WORD code) {
    // Without the bounds check, the favorites tab or a page with no tab shown would read past
    // kHelpTopics. In those cases the help id falls through to the other handlers.
    if (id == IDC_PRIVACY_HELP && g_tabs.shownTab >= 0 && g_tabs.shownTab < static_cast<int>(std::size(kHelpTopics))) {
        OpenHelp(Host().mainWindow, kHelpTopics[g_tabs.shownTab]);
        return;
    }
    // The items tab, control points and favorites are tried in order; whatever none of them
    // handles goes to the shredder.
    if (ItemsCommand(id, code) || ControlPointsCommand(id) || FavoritesCommand(id)) return;
    ShredderCommand(id, code);
}

void Status() {
    WriteTabStatus(g_tabs);
    switch (g_tabs.shownTab) {
    case kControlPointsTab: ControlPointsStatus(); break;
    case kShredderTab: ShredderStatus(); break;
    case kFavoritesTab: FavoritesStatus(); break;
    default: break;
    }
}

// The help button is placed again after the tabs switch, because its spot depends on the tab
// shown. Favorites are reloaded every time that tab is shown.
void ShowTab(bool show) {
    ShowTabPage(g_tabs, show);
    PlaceHelp();
    if (show && g_tabs.shownTab == kFavoritesTab) ReloadFavorites();
    if (show) Status();
}

void Layout() {
    LayoutTabPage(g_tabs);
    LayoutItemsTab();
    LayoutControlPointsTab();
    LayoutShredderTab();
    LayoutFavoritesTab();
    PlaceHelp();
}

LRESULT Notify(NMHDR *header) {
    // A change of tab runs the same path as showing the page, which places the help button and
    // refreshes the status.
    if (IsTabChange(g_tabs, header)) ShowTab(true);
    // A double-click on a favorite opens it.
    if (header->idFrom == IDC_FAV_LIST && header->code == LVN_ITEMACTIVATE) {
        FavoritesCommand(IDC_FAV_OPEN);
        return 0;
    }
    // Notifications reach the shredder only when the items tab does not claim them.
    if (!ItemsNotify(header)) ShredderNotify(header);
    return 0;
}

} // namespace

bool ShowingShredderTab() {
    return Host().currentPage == PrivacyPage && g_tabs.shownTab == kShredderTab;
}

} // namespace privacy

// The operations table is built once and the same one is returned to every caller.
const PageOps &PrivacyPageOps() {
    static const PageOps ops{privacy::Create, privacy::Command, privacy::ShowTab,
                             privacy::Status, privacy::Layout,  privacy::Notify};
    return ops;
}

} // namespace nv
