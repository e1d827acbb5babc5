// The Registry Cleaner page: six tabs for the scan, software keys, uninstall entries, search, backups and
// options. The scan tab's controls and worker are in registry_scan_page.cpp, the backup and options tabs
// in backup_tab.cpp and options_tab.cpp.
#include "app/page_host.h"
#include "app/tab_page.h"
#include "registrycleaner/registry_page.h"
#include "registrycleaner/registry_page_parts.h"
#include "registrycleaner/registry_scan_page.h"
#include "res/resource.h"
#include "app/installed_view.h"

namespace nv {

namespace regclean {

namespace {

// The scan tab is short so that the results list shows below it; the other tabs fill the page.
TabPage g_tabs{IDC_REG_TABS,
               {108, 8},
               {
                   {Lang(L"REG", 102), {719, 264}, Lang(L"REG", 143)},
                   {Lang(L"REG", 103), {830, 548, true}, Lang(L"REG", 166)},
                   {Lang(L"REG", 104), {830, 548, true}, Lang(L"REG", 167)},
                   {Lang(L"REG", 105), {830, 548, true}, Lang(L"REG", 168)},
                   {Lang(L"REG", 106), {830, 548, true}, Lang(L"REG", 169), kEmptyText},
                   {Lang(L"REG", 107), {830, 548, true}, Lang(L"REG", 170), kEmptyText},
               }};

void Create() {
    CreateTabPage(g_tabs);
    CreateScanTab(g_tabs.tabs[0].controls);
    CreateSoftwareTab(g_tabs.tabs[1].controls);
    uninst::CreateInstalledView(g_tabs.tabs[2].controls);
    CreateSearchTab(g_tabs.tabs[3].controls);
    CreateBackupTab(g_tabs.tabs[4].controls);
    CreateOptionsTab(g_tabs.tabs[5].controls);
}

void Command(WORD id, WORD code) {
    // The options tab takes the scan tab's "add to the key exclusions" too: it opens the add dialog.
    if (OptionsTabCommand(id, code)) return;
    if (code == BN_CLICKED && BackupTabCommand(id)) return;
    if (SearchTabCommand(id, code) || SoftwareTabCommand(id, code)) return;
    if (g_tabs.shownTab == 2 && uninst::InstalledViewCommand(id, code)) return;
    ScanTabCommand(id, code);
}

void Status() {
    WriteTabStatus(g_tabs);
    ScanTabStatus();
    SearchTabStatus();
    SoftwareTabStatus();
    if (g_tabs.shownTab == 2) uninst::InstalledViewStatus();
}

void ShowTab(bool show) {
    ShowTabPage(g_tabs, show);
    uninst::InstalledViewShown(RegistryPage, show && g_tabs.shownTab == 2);
    if (show) Status();
}

void Layout() {
    LayoutTabPage(g_tabs);
    LayoutScanTab();
    LayoutSearchTab();
    LayoutSoftwareTab();
    uninst::LayoutInstalledView();
    LayoutBackupTab();
    LayoutOptionsTab();
}

LRESULT Notify(NMHDR *header) {
    if (IsTabChange(g_tabs, header)) {
        ShowTab(true);
        return 0;
    }
    LRESULT result = 0;
    if (!BackupTabNotify(header, result) && !OptionsTabNotify(header, result) && !SearchTabNotify(header, result) &&
        !SoftwareTabNotify(header, result) && !uninst::InstalledViewNotify(header, result))
        ScanTabNotify(header, result);
    return result;
}

bool ContextMenu(HWND control, POINT screen) {
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    return BackupTabContextMenu(control, screen) || SearchTabContextMenu(control, screen) ||
           SoftwareTabContextMenu(control, screen) || uninst::InstalledViewContextMenu(control, screen) ||
           ScanTabContextMenu(control, screen);
}

} // namespace

bool ShowingScanTab() {
    return Host().currentPage == RegistryPage && g_tabs.shownTab == 0;
}

bool ShowingSoftwareTab() {
    return Host().currentPage == RegistryPage && g_tabs.shownTab == 1;
}

bool ShowingSearchTab() {
    return Host().currentPage == RegistryPage && g_tabs.shownTab == 3;
}

} // namespace regclean

const PageOps &RegistryPageOps() {
    static const PageOps ops{regclean::Create, regclean::Command, regclean::ShowTab,    regclean::Status,
                             regclean::Layout, regclean::Notify,  regclean::ContextMenu};
    return ops;
}

} // namespace nv
