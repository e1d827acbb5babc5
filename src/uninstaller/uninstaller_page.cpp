// The Uninstaller page: four tabs for the install monitor, the monitored installations, what the monitor
// watches and the uninstall entries (the installed-software view it shares with the Registry Cleaner). The
// installations tab holds a second tab control below its record list (which keeps that tab short), one sub-tab per kind
// of change.
#include "app/tab_page.h"
#include "uninstaller/uninstaller_page.h"
#include "res/resource.h"
#include "app/installed_view.h"
#include "uninstaller/monitor_scope_tab.h"

namespace nv {

namespace {

constexpr int kInstallationsTab = 1;
constexpr int kScopeTab = 2;
constexpr int kInstalledTab = 3;

TabPage g_tabs{IDC_UNINSTALL_TABS,
               {108, 8},
               {
                   {Lang(L"CLEANUN", 52), {719, 548, true}, Lang(L"CLEANUN", 105)},
                   {Lang(L"CLEANUN", 53), {830, 232}, Lang(L"CLEANUN", 106)},
                   {Lang(L"CLEANUN", 54), {830, 548, true}, Lang(L"CLEANUN", 107)},
                   {Lang(L"REG", 104), {830, 548, true}, Lang(L"REG", 167)},
               }};

// The start-up file captions are not language texts; their trailing blanks widen the tabs.
TabPage g_changeTabs{IDC_UNINSTALL_CHANGE_TABS,
                     {108, 244},
                     {
                         {Lang(L"CLEANUN", 44), {830, 312, true}},
                         {Lang(L"CLEANUN", 45), {830, 312, true}},
                         {Fixed(L"Win.ini   "), {830, 312, true}},
                         {Fixed(L"System.ini "), {830, 312, true}},
                         {Fixed(L"Autoexec.bat "), {830, 312, true}},
                         {Fixed(L"Config.sys "), {830, 312, true}},
                     }};

void Create() {
    CreateTabPage(g_tabs);
    CreateTabPage(g_changeTabs);
    uninst::CreateScopeTab(g_tabs.tabs[kScopeTab].controls);
    uninst::CreateInstalledView(g_tabs.tabs[kInstalledTab].controls);
}

void Command(WORD id, WORD code) {
    if (g_tabs.shownTab == kScopeTab) uninst::ScopeTabCommand(id, code);
    if (g_tabs.shownTab == kInstalledTab) uninst::InstalledViewCommand(id, code);
}

void Status() {
    WriteTabStatus(g_tabs);
    if (g_tabs.shownTab == kInstalledTab) uninst::InstalledViewStatus();
}

void ShowTab(bool show) {
    ShowTabPage(g_tabs, show);
    ShowTabPage(g_changeTabs, show && g_tabs.shownTab == kInstallationsTab);
    uninst::InstalledViewShown(UninstallerPage, show && g_tabs.shownTab == kInstalledTab);
    if (show) Status();
}

void Layout() {
    LayoutTabPage(g_tabs);
    LayoutTabPage(g_changeTabs);
    uninst::LayoutScopeTab();
    uninst::LayoutInstalledView();
}

LRESULT Notify(NMHDR *header) {
    if (IsTabChange(g_tabs, header) || IsTabChange(g_changeTabs, header)) {
        ShowTab(true);
        return 0;
    }
    LRESULT result = 0;
    if (uninst::ScopeTabNotify(header, result)) return result;
    uninst::InstalledViewNotify(header, result);
    return result;
}

bool ContextMenu(HWND control, POINT screen) {
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    return uninst::InstalledViewContextMenu(control, screen);
}

} // namespace

const PageOps &UninstallerPageOps() {
    static const PageOps ops{Create, Command, ShowTab, Status, Layout, Notify, ContextMenu};
    return ops;
}

} // namespace nv
