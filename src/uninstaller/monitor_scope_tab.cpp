// The scope tab: its lists are kept in the settings file the moment they change. A baseline taken for
// another scope cannot trace an installation, so it is deleted, but only when what is watched really
// changed: help, a cancelled choice, a declined question or the lists' own fill notifications leave it.
#include "uninstaller/monitor_scope_tab.h"
#include "app/drive_list.h"
#include "app/drive_ticks.h"
#include "app/entry_dialog.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/paths.h"
#include "app/rule_list.h"
#include "app/rule_list_view.h"
#include "app/settings.h"
#include "res/resource.h"
#include "uninstaller/install_monitor.h"
#include <windowsx.h>

namespace nv::uninst {

namespace {

constexpr int kScopeHelpTopic = 9;
constexpr size_t kKeyTextLimit = 2047;

bool g_loading = false; // tick notifications while a list is filled are not the user's

void LoadLists() {
    // The flag stays set for the whole refill, so StoreTick ignores the LVN_ITEMCHANGED
    // notifications that filling the lists sends. Without it, each reloaded row would be passed
    // back through ChangeScope as if the user had ticked it.
    g_loading = true;
    if (HWND drives = MainControl(IDC_UNINSTALL_DRIVES)) FillDriveList(drives, kUninstallDriveSection, false);
    LoadPlainRuleList(MainControl(IDC_MONITOR_FOLDERS), kMonitorFolderSection);
    LoadPlainRuleList(MainControl(IDC_MONITOR_KEYS), kMonitorKeySection);
    // The system-files box is created as BS_CHECKBOX, which does not check itself, so this line
    // alone decides what it shows. It is on when the stored Check value is non-zero.
    CheckDlgButton(Host().mainWindow, IDC_MONITOR_SYSFILES,
                   ReadSettingInt(kSystemFilesSection, L"Check", 0) != 0 ? BST_CHECKED : BST_UNCHECKED);
    g_loading = false;
}

// Runs a change of the scope and deletes the baseline when the watched scope is not the same after it.
template <typename Change> void ChangeScope(Change change) {
    // The scope is read before and after the change. SameWatchedScope looks only at watched
    // drives, ticked folder and key texts and the system-files flag. So, for example, removing an
    // unticked row leaves the baseline, while unticking a ticked row deletes it.
    const MonitorScope before = ReadMonitorScope(Drives());
    change();
    if (!SameWatchedScope(before, ReadMonitorScope(Drives()))) DeleteBaseline(Paths().DataFolder);
}

void AppendRow(const wchar_t *section, const std::wstring &text) {
    // The new value is named after the count of numbered values already in the section. With three
    // values present, the new row is written under the name "3".
    const std::wstring key = std::to_wstring(NumberedValues(section).size());
    // Rows added from the tab are always stored ticked, so adding one changes the watched scope.
    WriteSettingText(section, key.c_str(), FormatPlainRuleValue({true, text}).c_str());
}

void AddFolder() {
    const std::optional<std::wstring> folder = BrowseForFolder(LanguageText(L"CLEANUN", 103));
    // A cancelled choice returns before ChangeScope, so neither the settings nor the baseline are
    // touched.
    if (!folder) return;
    ChangeScope([&] { AppendRow(kMonitorFolderSection, *folder); });
    // The list is rebuilt from the settings file, not patched, so it shows exactly what was
    // stored.
    LoadLists();
}

void AddKey() {
    const std::optional<std::wstring> text = AskEntryText({L"CLEANUN", 5, 6, 118, kKeyTextLimit}, L"");
    if (!text) return;
    ChangeScope([&] { AppendRow(kMonitorKeySection, *text); });
    LoadLists();
}

void RemoveRows(int listId, const wchar_t *section) {
    bool removed = false;
    // The comparison still runs when nothing was selected, but then the scope is unchanged and the
    // baseline stays. The list is reloaded only after an actual removal.
    ChangeScope([&] { removed = RemoveSelectedRuleRows(MainControl(listId), section); });
    if (removed) LoadLists();
}

void StoreTick(const NMLISTVIEW &change) {
    if (g_loading) return;
    // Only item changes that TickChange turns into a ticked or unticked state are stored.
    const std::optional<bool> ticked = TickChange(change);
    if (!ticked) return;
    ChangeScope([&] {
        if (change.hdr.idFrom == IDC_UNINSTALL_DRIVES) {
            // A zero letter from DriveLetterOf stores nothing.
            if (const wchar_t letter = DriveLetterOf(change.hdr.hwndFrom, change.iItem))
                StoreDriveTick(kUninstallDriveSection, letter, *ticked);
            return;
        }
        // ScopeTabNotify passes only the three list ids, so any id other than the folder list here
        // is the key list.
        const wchar_t *section = change.hdr.idFrom == IDC_MONITOR_FOLDERS ? kMonitorFolderSection : kMonitorKeySection;
        const std::optional<LPARAM> key = ItemKey(change.hdr.hwndFrom, change.iItem);
        // The item's LPARAM holds the row's number in the settings section. Items without one, or
        // with a negative one, are skipped.
        if (key && *key >= 0) StoreRuleTick(section, static_cast<int>(*key), *ticked);
    });
}

} // namespace

void CreateScopeTab(std::vector<int> &tabControls) {
    // The drive list allows a single selection. The folder and key lists allow several, so one
    // click on a remove button can drop many rows.
    HWND drives = CreateReportList(IDC_UNINSTALL_DRIVES, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, L"CLEANUN", {{117, 87}});
    if (drives) ListView_SetImageList(drives, DriveImages(), LVSIL_SMALL);
    CreateReportList(IDC_MONITOR_FOLDERS, LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, L"CLEANUN",
                     {{117, 360}});
    CreateReportList(IDC_MONITOR_KEYS, LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, L"CLEANUN",
                     {{117, 480}});
    CreatePageButtons(L"CLEANUN", {{IDC_MONITOR_ADD_FOLDER, 47, 48, false},
                                   {IDC_MONITOR_REMOVE_FOLDERS, 28, 49, false},
                                   {IDC_MONITOR_ADD_KEY, 47, 50, false},
                                   {IDC_MONITOR_REMOVE_KEYS, 28, 51, false},
                                   {IDC_MONITOR_SCOPE_HELP, 30, 31, false}});
    CreatePageControl(WC_BUTTONW, ReadLanguageText(L"CLEANUN", 46), BS_CHECKBOX | WS_TABSTOP, IDC_MONITOR_SYSFILES);
    LoadLists();
    // These ids are appended to the tab's control list, which the Uninstaller page passes in for
    // its scope tab.
    tabControls.insert(tabControls.end(), {IDC_UNINSTALL_DRIVES, IDC_MONITOR_FOLDERS, IDC_MONITOR_KEYS,
                                           IDC_MONITOR_ADD_FOLDER, IDC_MONITOR_REMOVE_FOLDERS, IDC_MONITOR_ADD_KEY,
                                           IDC_MONITOR_REMOVE_KEYS, IDC_MONITOR_SCOPE_HELP, IDC_MONITOR_SYSFILES});
}

void LayoutScopeTab() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_UNINSTALL_DRIVES, 116, 36, 120, 470 + h);
    // The extra height is shared between the two rule lists: folders get h / 2 and keys get h - h
    // / 2, so an odd height loses no pixel. With h = 5, folders are 227 tall and keys start at 273
    // with height 238, ending at 511 = 506 + 5.
    PlaceControl(IDC_MONITOR_FOLDERS, 246, 36, 570 + w, 225 + h / 2);
    PlaceControl(IDC_MONITOR_ADD_FOLDER, 826 + w, 36, 104, 28);
    PlaceControl(IDC_MONITOR_REMOVE_FOLDERS, 826 + w, 70, 104, 28);
    PlaceControl(IDC_MONITOR_KEYS, 246, 271 + h / 2, 570 + w, 235 + h - h / 2);
    PlaceControl(IDC_MONITOR_ADD_KEY, 826 + w, 271 + h / 2, 104, 28);
    PlaceControl(IDC_MONITOR_REMOVE_KEYS, 826 + w, 305 + h / 2, 104, 28);
    PlaceControl(IDC_MONITOR_SYSFILES, 116, 516 + h, 700 + w, 22);
    PlaceControl(IDC_MONITOR_SCOPE_HELP, 826 + w, 514 + h, 104, 28);
}

bool ScopeTabCommand(WORD id, WORD code) {
    // Only clicks are handled. The return value tells the caller whether the id belonged to this
    // tab.
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_MONITOR_ADD_FOLDER: AddFolder(); return true;
    case IDC_MONITOR_REMOVE_FOLDERS: RemoveRows(IDC_MONITOR_FOLDERS, kMonitorFolderSection); return true;
    case IDC_MONITOR_ADD_KEY: AddKey(); return true;
    case IDC_MONITOR_REMOVE_KEYS: RemoveRows(IDC_MONITOR_KEYS, kMonitorKeySection); return true;
    case IDC_MONITOR_SYSFILES:
        ChangeScope([] {
            // The stored value is flipped, and LoadLists then redraws the box from the settings
            // file, since the box does not toggle itself.
            WriteSettingText(kSystemFilesSection, L"Check",
                             ReadSettingInt(kSystemFilesSection, L"Check", 0) != 0 ? L"0" : L"1");
        });
        LoadLists();
        return true;
    case IDC_MONITOR_SCOPE_HELP: OpenHelp(Host().mainWindow, kScopeHelpTopic); return true;
    default: return false;
    }
}

bool ScopeTabNotify(NMHDR *header, LRESULT &result) {
    // Every notification from the three lists is claimed, even ones that are not item changes, so
    // the page's Notify stops here for them.
    result = 0;
    if (header->idFrom != IDC_UNINSTALL_DRIVES && header->idFrom != IDC_MONITOR_FOLDERS &&
        header->idFrom != IDC_MONITOR_KEYS)
        return false;
    if (header->code == LVN_ITEMCHANGED) StoreTick(*reinterpret_cast<const NMLISTVIEW *>(header));
    return true;
}

} // namespace nv::uninst
