// The scan tab of the Junk Files page: the drive list, Scan and Stop, the result buttons and the progress
// bar. The results list and the workers that fill and empty it are in junk_results.cpp.
#include "junkfiles/junk_scan_page.h"
#include "app/page_host.h"
#include "app/drive_list.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "junkfiles/junk_page_parts.h"
#include "junkfiles/junk_results.h"
#include "res/resource.h"
#include <commctrl.h>
#include <windowsx.h>

namespace nv::junk {

namespace {

// The last text of status part 1 is kept here so that Status can put it back whenever a tab other
// than the shortcut tab is shown. SetScanStatus stores it even while the page is hidden.
struct ScanTabState {
    std::wstring status1;       // the junk-file side's last text of status part 1
    bool fillingDrives = false; // tick changes of a refill are never stored
};
ScanTabState g;

// Makes a single-selection report list with check boxes and the drive icons. Its last two columns
// are right-aligned. It returns null, and sets no image list, when the list cannot be made.
HWND MakeDriveList() {
    HWND list = CreateReportList(IDC_JUNK_DRIVES, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"FILE",
                                 {{1, 90}, {2, 130}, {3, 200}, {4, 102, LVCFMT_RIGHT}, {5, 102, LVCFMT_RIGHT}});
    if (!list) return nullptr;
    ListView_SetImageList(list, DriveImages(), LVSIL_SMALL);
    return list;
}

// The flag is up only for the length of both fills. OnDriveItemChanged therefore ignores every
// tick that a fill sets, so stored choices stay as they were.
void FillDriveLists() {
    g.fillingDrives = true;
    if (HWND list = PageControl(IDC_JUNK_DRIVES)) FillDriveList(list, kScanDriveSection, true);
    // The uninstaller's install-monitor drive list is filled in the same pass, where that page has one.
    if (HWND list = PageControl(IDC_UNINSTALL_DRIVES)) FillDriveList(list, kUninstallDriveSection, false);
    g.fillingDrives = false;
}

// Gives 0 when the list does not exist. Otherwise it gives DriveLetterOf for the selected row,
// which is -1 when nothing is selected. Callers treat 0 as no drive.
wchar_t SelectedDrive() {
    HWND list = PageControl(IDC_JUNK_DRIVES);
    return list ? DriveLetterOf(list, ListView_GetNextItem(list, -1, LVNI_SELECTED)) : 0;
}

// Turns the drive letter into a root path, so drive D becomes "D:\". Nothing runs when no drive is
// selected.
void RunOnSelectedDrive(const wchar_t *verb) {
    if (const wchar_t letter = SelectedDrive()) RunProgram(std::wstring(1, letter) + L":\\", L"", verb, L"");
}

// TickChange gives no value for item changes that are not a tick, such as a change of selection or
// focus.
void OnDriveItemChanged(const NMLISTVIEW *change) {
    const std::optional<bool> ticked = TickChange(*change);
    if (!ticked) return;
    // Workers refill the list while they run: only a tick the user gives to an idle page is the choice.
    if (g.fillingDrives || !JunkWorkersIdle() || Host().currentPage != JunkFilesPage) return;
    // Rows without a drive letter are not stored.
    if (const wchar_t letter = DriveLetterOf(change->hdr.hwndFrom, change->iItem))
        StoreDriveTick(kScanDriveSection, letter, *ticked);
}

// A scan starts only when the file scan is idle and no scan or removal worker is still ending.
void StartScan() {
    if (FileScanState().load() != ScanStates::Idle || ScanPageBusy()) return;
    StartScanWorker(StoredJunkScanRequest(TickedDriveRoots()));
}

void StopScan() {
    // The exchange moves only Running to StopRequested. A stop that comes after the scan has
    // ended, or during a removal, leaves the state as it is. SyncScanButtons then shows Scan again
    // at once.
    int running = ScanStates::Running;
    FileScanState().compare_exchange_strong(running, ScanStates::StopRequested);
    SyncScanButtons();
}

void ShowDriveMenu(POINT screen) {
    ShowListMenu({{IDM_JUNK_DRIVE_EXPLORE, L"FILE", 114},
                  {IDM_JUNK_DRIVE_PROPERTIES, L"FILE", 115},
                  {0, nullptr, 0},
                  {IDM_JUNK_DRIVE_REFRESH, L"FILE", 108}},
                 L"Drives", screen);
}

// ---- the part's operations ----

void Create() {
    const PageHost &app = Host();
    // A newly created page starts with an empty part-1 status.
    g.status1.clear();
    CreateGroupBox(IDC_JUNK_SCAN_GROUP, ReadLanguageText(L"FILE", 59));
    CreatePageButtons(L"FILE", {{IDC_JUNK_SCAN, 6, 0, false},
                                {IDC_JUNK_STOP, 8, 0, false},
                                {IDC_JUNK_REMOVE_ALL, 10, 11, true},
                                {IDC_JUNK_REMOVE_SELECTED, 12, 13, true},
                                {IDC_JUNK_RESULT_MENU, 14, 15, true},
                                {IDC_JUNK_HELP, 16, 17, false}});
    // The bar has no WS_VISIBLE and no size. Layout gives it a place, and ShowScanProgress shows
    // or hides it.
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, app.mainWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_JUNK_PROGRESS)), app.instance, nullptr);
    MakeDriveList();
    CreateResultsList();
    FillDriveLists();

    constexpr int kResultButtons[] = {IDC_JUNK_REMOVE_ALL, IDC_JUNK_REMOVE_SELECTED, IDC_JUNK_RESULT_MENU,
                                      IDC_JUNK_HELP};
    AddTabControls(ScanTab, {IDC_JUNK_SCAN_GROUP, IDC_JUNK_SCAN, IDC_JUNK_STOP, IDC_JUNK_DRIVES});
    // Every tab from ScanTab through OptionsTab gets the result buttons and the progress bar. All
    // of them except OptionsTab also get the results list.
    for (int tab = ScanTab; tab <= OptionsTab; ++tab) {
        for (int id : kResultButtons)
            AddTabControls(tab, {id});
        AddTabControls(tab, {IDC_JUNK_PROGRESS});
        if (tab != OptionsTab) AddTabControls(tab, {IDC_JUNK_RESULTS});
    }
    // The shortcut tab searches the same drives.
    AddTabControls(ShortcutsTab, {IDC_JUNK_DRIVES});
}

void Layout() {
    LayoutScanFrame(IDC_JUNK_SCAN_GROUP, IDC_JUNK_DRIVES, IDC_JUNK_SCAN, IDC_JUNK_STOP,
                    {IDC_JUNK_REMOVE_ALL, IDC_JUNK_REMOVE_SELECTED, IDC_JUNK_RESULT_MENU, IDC_JUNK_HELP});
    LayoutResultsList();
}

// The shortcut tab hides this tab's progress bar. It enables the drive list only when the shortcut
// scan searches drives rather than shell folders. Other tabs get the stored status back, and the
// bar stays shown while the file scan is not idle.
void Status(int tab) {
    if (tab == ShortcutsTab) {
        ShowScanProgress(false);
        // On the shortcut tab the drives count only while the shortcut scan searches drives.
        EnableWindow(PageControl(IDC_JUNK_DRIVES), !ReadJunkFilesOptions().shortcutDesktop);
        return;
    }
    SetStatusText(1, g.status1.c_str());
    ShowScanProgress(FileScanState().load() != ScanStates::Idle);
    EnableWindow(PageControl(IDC_JUNK_DRIVES), TRUE);
    SyncScanButtons();
}

bool Command(WORD id, WORD code) {
    // A menu item's WM_COMMAND carries code 0, which is the same as BN_CLICKED. Because of this,
    // the IDM_ drive menu items below pass this check.
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_JUNK_SCAN: StartScan(); return true;
    case IDC_JUNK_STOP: StopScan(); return true;
    case IDC_JUNK_REMOVE_ALL: StartRemoval(true); return true;
    case IDC_JUNK_REMOVE_SELECTED: StartRemoval(false); return true;
    case IDC_JUNK_RESULT_MENU: {
        POINT at{};
        GetCursorPos(&at);
        ShowResultsMenu(at, false);
        return true;
    }
    // The shortcut tab opens help topic 11, and every other tab opens topic 10.
    case IDC_JUNK_HELP: OpenHelp(Host().mainWindow, JunkTabs().shownTab == ShortcutsTab ? 11 : 10); return true;
    case IDM_JUNK_DRIVE_PROPERTIES: RunOnSelectedDrive(L"properties"); return true;
    case IDM_JUNK_DRIVE_EXPLORE: RunOnSelectedDrive(L"explore"); return true;
    case IDM_JUNK_DRIVE_REFRESH: RefreshDriveLists(); return true;
    default: return ResultsCommand(id);
    }
}

bool Notify(NMHDR *header, LRESULT &result) {
    // Every notification from the drive list counts as handled, even codes that are not acted on,
    // and result is left unchanged.
    if (header->idFrom == IDC_JUNK_DRIVES) {
        if (header->code == LVN_ITEMCHANGED) OnDriveItemChanged(reinterpret_cast<NMLISTVIEW *>(header));
        if (header->code == LVN_ITEMACTIVATE) RunOnSelectedDrive(L"explore");
        return true;
    }
    return ResultsNotify(header, result);
}

bool ContextMenu(HWND control, POINT screen) {
    // A position of (-1, -1) means the menu was asked for from the keyboard, so the menu opens at
    // the mouse cursor instead.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    if (control == PageControl(IDC_JUNK_DRIVES)) {
        // Without a selected drive no menu is shown, but the message still counts as handled.
        if (ListView_GetNextItem(control, -1, LVNI_SELECTED) >= 0) ShowDriveMenu(screen);
        return true;
    }
    if (control == PageControl(IDC_JUNK_RESULTS)) {
        ShowResultsMenu(screen, true);
        return true;
    }
    return false;
}

} // namespace

// ---- what the results side shares ----

HWND PageControl(int id) {
    // Gives null when the control has not been created, for example on another page.
    return GetDlgItem(Host().mainWindow, id);
}

bool ShowingTab(int tab) {
    return Host().currentPage == JunkFilesPage && JunkTabs().shownTab == tab;
}

void SetScanStatus(const std::wstring &text) {
    g.status1 = text;
    // The text is always stored. It is drawn only while the junk page shows a tab other than the
    // shortcut tab.
    if (Host().currentPage == JunkFilesPage && JunkTabs().shownTab != ShortcutsTab) SetStatusText(1, text.c_str());
}

const std::wstring &ScanStatus() {
    return g.status1;
}

// Part 0 is not stored, so Status does not bring it back when the tab is entered again.
void SetScanStatus0(const std::wstring &text) {
    if (Host().currentPage == JunkFilesPage && JunkTabs().shownTab != ShortcutsTab) SetStatusText(0, text.c_str());
}

void ShowScanProgress(bool show) {
    // For example, show=true while the shortcut tab is up still hides the bar.
    const bool visible = show && Host().currentPage == JunkFilesPage && JunkTabs().shownTab != ShortcutsTab;
    if (HWND bar = PageControl(IDC_JUNK_PROGRESS)) ShowWindow(bar, visible ? SW_SHOWNA : SW_HIDE);
}

void SyncScanButtons() {
    // Stop gives way to Scan at once; the worker ends at its next polling point.
    const bool showScan = FileScanState().load() != ScanStates::Running;
    HWND scan = PageControl(IDC_JUNK_SCAN);
    // Scan stays disabled until a stopped worker has ended, and while a removal runs.
    EnableWindow(scan, !ScanPageBusy());
    // The enabled state is updated on every tab. Visibility is changed only on the scan tab, so
    // the other tabs keep their own buttons.
    if (!ShowingTab(ScanTab)) return;
    ShowWindow(scan, showScan ? SW_SHOWNA : SW_HIDE);
    ShowWindow(PageControl(IDC_JUNK_STOP), showScan ? SW_HIDE : SW_SHOWNA);
}

void EnableResultButtons(bool enable) {
    // The help button is not in this set and keeps its enabled state.
    for (int id : {IDC_JUNK_REMOVE_ALL, IDC_JUNK_REMOVE_SELECTED, IDC_JUNK_RESULT_MENU})
        EnableWindow(PageControl(id), enable);
}

// ---- outside the tab ----

void RefreshDriveLists() {
    // The drive table is rebuilt before the lists are filled from it.
    BuildDriveTable();
    FillDriveLists();
}

// For example, with rows C, D and E and only C and E ticked, the result is {"C:", "E:"}. A missing
// list gives an empty result.
std::vector<std::wstring> TickedDriveRoots() {
    std::vector<std::wstring> roots;
    HWND list = PageControl(IDC_JUNK_DRIVES);
    if (!list) return roots;
    for (int row = 0, rows = ListView_GetItemCount(list); row < rows; ++row) {
        if (!ListView_GetCheckState(list, row)) continue;
        if (const wchar_t letter = DriveLetterOf(list, row)) roots.push_back(std::wstring(1, letter) + L":");
    }
    return roots;
}

const Part &ScanPart() {
    // The part is built once, and its operations are listed in the order that Part expects.
    static const Part part{Create, Command, Notify, ContextMenu, Layout, Status};
    return part;
}

} // namespace nv::junk
