// The Startup Control page: five tabs for the startup list, the extended autostart view, processes,
// services and options. The options tab holds the list of the sixteen locations (ticked ones are read into
// the startup list; SULOCATIONS keeps the ticks) and the service filter (OPTIONS/Services).
#include "app/page_host.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/tab_page.h"
#include "startup/startup_page.h"
#include "res/resource.h"
#include "startup/startup_entries.h"
#include "startup/startup_page_parts.h"
#include "platform/shell_link.h"
#include <commctrl.h>

namespace nv {

namespace startup {

namespace {

// The five tabs in the order of the Tab enum (list, autostart, processes, services, options), so
// g_tabs.tabs[ListTab] and the other enum values index the right tab; the list and autostart tabs
// share status text 160, and only the options tab has a different first size value.
TabPage g_tabs{IDC_STARTUP_TABS,
               {108, 8},
               {
                   {Lang(L"STRT", 82), {719, 548, true}, Lang(L"STRT", 160)},
                   {Lang(L"STRT", 190), {719, 548, true}, Lang(L"STRT", 160)},
                   {Lang(L"STRT", 83), {719, 548, true}, Lang(L"STRT", 161)},
                   {Lang(L"STRT", 84), {719, 548, true}, Lang(L"STRT", 162)},
                   {Lang(L"STRT", 85), {830, 548, true}, Lang(L"STRT", 163)},
               }};

// ListView_SetCheckState raises LVN_ITEMCHANGED while the list is being filled; without this flag
// OnLocationChanged would write all sixteen keys from a half-filled list and store the rows not
// yet inserted as unticked.
bool g_fillingLocations = false; // tick changes while the list is filled are not stored

// ---- the options tab ----------------------------------------------------------------------------------

void CreateOptions() {
    CreateGroupBox(IDC_STARTUP_LOCATIONS_GROUP, LanguageText(L"STRT", 89).c_str());
    CreateGroupBox(IDC_STARTUP_FILTER_GROUP, LanguageText(L"STRT", 90).c_str());
    // The locations list has a check box per row and two columns, name and description, whose
    // headers are STRT texts 18 and 47.
    HWND list = CreateReportList(IDC_STARTUP_LOCATIONS, LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, L"STRT", {{18, 320}, {47, 300}});
    if (list) {
        // A row's image index is location.icon, so the sixteen locations share the fourteen icons
        // of MakeLocationImages.
        ListView_SetImageList(list, MakeLocationImages(0), LVSIL_SMALL);
        g_fillingLocations = true;
        for (int i = 0; i < kStartupLocationCount; ++i) {
            const StartupLocation &location = StartupLocations()[i];
            // The texts are kept in locals because item.pszText and ListView_SetItemText take
            // pointers into them.
            std::wstring name = LocationName(i), description = LanguageText(L"STRT", location.descriptionKey);
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            item.pszText = name.data();
            item.iImage = location.icon;
            const int row = ListView_InsertItem(list, &item);
            // Row i is meant to be location i: OnLocationChanged writes key i from row i's check
            // state.
            if (row < 0) continue;
            ListView_SetItemText(list, row, 1, description.data());
            ListView_SetCheckState(list, row, LocationTicked(i));
        }
        g_fillingLocations = false;
    }
    const PageHost &app = Host();
    // The stored filter number picks the radio to check; a number outside the radio range leaves
    // none checked.
    const int filter = ReadSettingInt(L"OPTIONS", L"Services", 0);
    for (int id = IDC_STARTUP_FILTER_FIRST; id <= IDC_STARTUP_FILTER_LAST; ++id) {
        const int number = id - IDC_STARTUP_FILTER_FIRST;
        HWND radio =
            CreateWindowExW(0, WC_BUTTONW, LanguageText(L"STRT", 77 + number).c_str(),
                            WS_CHILD | WS_TABSTOP | BS_AUTORADIOBUTTON | (number == 0 ? WS_GROUP : 0), 0, 0, 0, 0,
                            app.mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app.instance, nullptr);
        if (!radio) continue;
        SendMessageW(radio, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
        SendMessageW(radio, BM_SETCHECK, number == filter ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void LayoutOptions() {
    // The locations group takes all the extra height, so the filter group moves down by h and
    // keeps its height of 160; the radios are 26 apart, e.g. the second at 430 + h.
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_STARTUP_LOCATIONS_GROUP, 116, 36, 703 + w, 340 + h);
    PlaceControl(IDC_STARTUP_LOCATIONS, 126, 56, 683 + w, 310 + h);
    PlaceControl(IDC_STARTUP_FILTER_GROUP, 116, 384 + h, 703 + w, 160);
    for (int id = IDC_STARTUP_FILTER_FIRST; id <= IDC_STARTUP_FILTER_LAST; ++id)
        PlaceControl(id, 132, 404 + h + (id - IDC_STARTUP_FILTER_FIRST) * 26, 600 + w, 22);
}

// Any tick change writes all sixteen keys from the list.
void OnLocationChanged(const NMLISTVIEW *change) {
    // Every tick change rewrites all sixteen keys, e.g. unticking row 3 writes "3" = 0 and writes
    // the other fifteen unchanged.
    if (g_fillingLocations || Host().currentPage != StartupPage || !TickChange(*change)) return;
    HWND list = StartupControl(IDC_STARTUP_LOCATIONS);
    for (int i = 0; i < kStartupLocationCount; ++i)
        WriteSettingInt(kLocationSection, std::to_wstring(i).c_str(), ListView_GetCheckState(list, i) ? 1 : 0);
}

// ---- the page's operations ----------------------------------------------------------------------------

void Status() {
    // The tab's own status text comes first; each tab except options then adds its counts.
    WriteTabStatus(g_tabs);
    if (g_tabs.shownTab == ListTab) StartupCountStatus();
    if (g_tabs.shownTab == AutostartTab) AutostartCountStatus();
    if (g_tabs.shownTab == ProcessesTab) ProcessesStatus();
    if (g_tabs.shownTab == ServicesTab) ServicesStatus();
}

// Processes and services start loading before the status is written; the autostart load starts
// after it.
void ShowTab(bool show) {
    ShowTabPage(g_tabs, show);
    if (show && g_tabs.shownTab == ProcessesTab) LoadProcessesOnce();
    if (show && g_tabs.shownTab == ServicesTab) LoadServicesOnce();
    if (show) Status();
    if (show && g_tabs.shownTab == AutostartTab) LoadAutostartOnce();
}

void Create() {
    // The controls of every tab are created first; each tab's list of control ids is then filled
    // so ShowTabPage can show and hide them by id.
    CreateTabPage(g_tabs);
    CreateStartupList();
    CreateOptions();
    CreateAutostartTab();
    g_tabs.tabs[AutostartTab].controls = AutostartControls();
    // The processes and services tabs fill their control lists through the reference.
    CreateProcessesTab(g_tabs.tabs[ProcessesTab].controls);
    CreateServicesTab(g_tabs.tabs[ServicesTab].controls);
    g_tabs.tabs[ListTab].controls = {IDC_STARTUP_LIST_GROUP, IDC_STARTUP_LIST, IDC_STARTUP_REFRESH, IDC_STARTUP_APPLY,
                                     IDC_STARTUP_ADD,        IDC_STARTUP_EDIT, IDC_STARTUP_DELETE,  IDC_STARTUP_HELP};
    g_tabs.tabs[OptionsTab].controls = {IDC_STARTUP_LOCATIONS_GROUP, IDC_STARTUP_LOCATIONS, IDC_STARTUP_FILTER_GROUP};
    for (int id = IDC_STARTUP_FILTER_FIRST; id <= IDC_STARTUP_FILTER_LAST; ++id)
        g_tabs.tabs[OptionsTab].controls.push_back(id);
}

void Layout() {
    LayoutTabPage(g_tabs);
    LayoutStartupList();
    LayoutOptions();
    LayoutAutostartTab();
    LayoutProcessesTab();
    LayoutServicesTab();
}

void Command(WORD id, WORD code) {
    // A filter click is stored at once under OPTIONS/Services as the radio's number from 0.
    if (id >= IDC_STARTUP_FILTER_FIRST && id <= IDC_STARTUP_FILTER_LAST) {
        if (code == BN_CLICKED) WriteSettingInt(L"OPTIONS", L"Services", id - IDC_STARTUP_FILTER_FIRST);
        return;
    }
    // The autostart, processes and services handlers are asked in that order, and the first that
    // accepts the id ends the search; anything left goes to the startup list.
    if (AutostartCommand(id) || ProcessesCommand(id) || ServicesCommand(id)) return;
    StartupListCommand(id);
}

LRESULT Notify(NMHDR *header) {
    // A tab change shows the newly selected tab and its status.
    if (IsTabChange(g_tabs, header)) {
        ShowTab(true);
        return 0;
    }
    // Notifications from the locations list stop here, whatever their code.
    if (header->idFrom == IDC_STARTUP_LOCATIONS) {
        if (header->code == LVN_ITEMCHANGED) OnLocationChanged(reinterpret_cast<NMLISTVIEW *>(header));
        return 0;
    }
    // Processes have no notification handler; the result is 0 in every case.
    if (AutostartNotify(header) || ServicesNotify(header)) return 0;
    StartupListNotify(header);
    return 0;
}

bool ContextMenu(HWND control, POINT screen) {
    // The first handler that accepts the control shows its menu; the rest are not asked.
    return AutostartContextMenu(control, screen) || ProcessesContextMenu(control, screen) ||
           ServicesContextMenu(control, screen) || StartupListContextMenu(control, screen);
}

void Entered() {
    // Entering the page loads the startup list, whichever tab is shown.
    LoadStartupListOnce();
}

} // namespace

HWND StartupControl(int id) {
    // The page's controls are children of the main window and are found by id.
    return GetDlgItem(Host().mainWindow, id);
}

bool ShowingStartupTab(int tab) {
    // False whenever another page is current, even if g_tabs still records the tab.
    return Host().currentPage == StartupPage && g_tabs.shownTab == tab;
}

HIMAGELIST MakeLocationImages(int grow) {
    // Fourteen icons in resource order from IDI_STARTUP_LOCATION_FIRST, with `grow` spare slots.
    return SmallIconList(IDI_STARTUP_LOCATION_FIRST, 14, grow, IDI_NORVANE_SMALL);
}

bool LocationTicked(int location) {
    // The key is the location index in decimal, e.g. location 12 reads SULOCATIONS "12"; a missing
    // key reads 0.
    return ReadSettingInt(kLocationSection, std::to_wstring(location).c_str(), 0) != 0;
}

std::wstring LocationName(int location) {
    // An index outside 0 to 15 gives an empty name.
    if (location < 0 || location >= kStartupLocationCount) return L"";
    return LanguageText(L"STRT", StartupLocations()[location].nameKey);
}

} // namespace startup

std::vector<StartupEntry> ListStartupEntries() {
    // The scope is held for the whole loop, while every ticked location is read.
    ShellLinkScope com; // the Startup folders' shortcuts are read through the shell
    std::vector<StartupEntry> entries;
    for (int location = 0; location < kStartupLocationCount; ++location) {
        // The ticks are read from the settings on every call, not from the list on the page.
        if (!startup::LocationTicked(location)) continue;
        for (StartupEntry &entry : ReadPlace(PlaceOf(location)))
            entries.push_back(std::move(entry));
    }
    return entries;
}

StartupEntryCounts CountStartupEntries() {
    StartupEntryCounts counts;
    // Disabled counts the entries read from a twin place, whose enabled is false.
    for (const StartupEntry &entry : ListStartupEntries()) {
        ++counts.entries;
        if (!entry.enabled) ++counts.disabled;
    }
    return counts;
}

const PageOps &StartupPageOps() {
    // The functions must stand in the order of PageOps's fields; the table is built once.
    static const PageOps ops{startup::Create, startup::Command, startup::ShowTab,     startup::Status,
                             startup::Layout, startup::Notify,  startup::ContextMenu, startup::Entered};
    return ops;
}

} // namespace nv
