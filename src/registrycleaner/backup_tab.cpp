// The backup tab of the Registry Cleaner page: the list of full registry backups and the list of undo sets,
// with their buttons, double-clicks and context menus. What the commands do to the files is in
// undo_store.cpp; this side asks, reports and keeps the lists in step with the folders.
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/launch.h"
#include "registrycleaner/registry_page_parts.h"
#include "registrycleaner/registry_scan_page.h"
#include "app/undo_store.h"
#include "res/resource.h"
#include "app/installed_view.h"
#include <commctrl.h>

namespace nv::regclean {

namespace {

constexpr int kRestoreBarWidth = 306;

HWND Backups() {
    return MainControl(IDC_REG_BACKUPS);
}

HWND UndoSets() {
    return MainControl(IDC_REG_UNDO_SETS);
}

int Message(int textKey, int captionKey, UINT type) {
    return Ask(Host().mainWindow, LanguageText(L"REG", textKey), LanguageText(L"REG", captionKey), type);
}

// The caption key 5 here is the same one ReportKept and the failed-restore warning use, so every
// warning on this tab carries one caption.
void Warn(int textKey) {
    Message(textKey, 5, MB_OK | MB_ICONWARNING);
}

// Column 0 holds the stored item's name as FillList puts it there; a name longer than MAX_PATH
// characters comes back cut to fit the buffer.
std::wstring RowName(HWND list, int row) {
    wchar_t name[MAX_PATH + 1] = L"";
    ListView_GetItemText(list, row, 0, name, MAX_PATH + 1);
    return name;
}

// Only the first selected row counts; a null list or no selection gives an empty string, which
// every caller takes as "nothing selected" and answers with a warning.
std::wstring FirstSelected(HWND list) {
    const int row = list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
    return row < 0 ? std::wstring() : RowName(list, row);
}

// Walks the rows with ListView_GetNextItem from -1, so the names come in list order: every row
// with LVNI_ALL, the selected ones otherwise; empty for a null list.
std::vector<std::wstring> Rows(HWND list, bool selectedOnly) {
    std::vector<std::wstring> names;
    if (!list) return names;
    for (int row = ListView_GetNextItem(list, -1, selectedOnly ? LVNI_SELECTED : LVNI_ALL); row >= 0;
         row = ListView_GetNextItem(list, row, selectedOnly ? LVNI_SELECTED : LVNI_ALL))
        names.push_back(RowName(list, row));
    return names;
}

// Redraw is off while the list is rebuilt, so it repaints once at the end; each row goes to the
// end of the list, and a row whose insert fails gets no date or size.
void FillList(HWND list, const std::vector<StoredItem> &items) {
    if (!list) return;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (const StoredItem &stored : items) {
        std::wstring name = stored.name;
        LVITEMW item{LVIF_TEXT};
        item.iItem = ListView_GetItemCount(list);
        // LVITEMW and ListView_SetItemText take non-const pointers, so each text is first copied
        // into a local string.
        item.pszText = name.data();
        const int at = ListView_InsertItem(list, &item);
        if (at < 0) continue;
        // Column 1 is the last write time, written day first; column 2 is the formatted size.
        // These match the columns CreateStoreList makes.
        std::wstring date = ListDateText(stored.lastWrite, ListDate::DayFirst);
        std::wstring size = FormatSize(stored.size);
        ListView_SetItemText(list, at, 1, date.data());
        ListView_SetItemText(list, at, 2, size.data());
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// The names that could not be removed, in one message.
void ReportKept(const std::vector<std::wstring> &kept) {
    if (kept.empty()) return;
    // Each name is put on its own line after a newline, so the names start below the sentence of
    // text REG/202.
    std::wstring names;
    for (const std::wstring &name : kept)
        names += L"\n" + name;
    Ask(Host().mainWindow, FormatText(LanguageText(L"REG", 202), {names}), LanguageText(L"REG", 5),
        MB_OK | MB_ICONWARNING);
}

// ---- backups ----

void BackUpNowCommand() {
    if (Message(0, 1, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    const BackupOutcome outcome = BackUpNow(Host().mainWindow);
    // The list is filled again before either message, so a file that was written already shows
    // when the result is reported.
    RefreshBackupList();
    if (outcome.written)
        Ask(Host().mainWindow,
            FormatText(LanguageText(L"REG", 2), {outcome.fileName + L" \"HKEY_LOCAL_MACHINE\\SOFTWARE\""}),
            LanguageText(L"REG", 3), MB_OK | MB_ICONINFORMATION);
    else
        Ask(Host().mainWindow, FormatText(LanguageText(L"REG", 200), {outcome.fileName}), LanguageText(L"REG", 3),
            MB_OK | MB_ICONERROR);
}

void RestoreBackupCommand() {
    const std::wstring name = FirstSelected(Backups());
    if (name.empty()) return Warn(4);
    // Only the first selected backup is restored. A failure names it in a warning, and the three
    // lists are refreshed whether or not the restore worked.
    if (!RestoreBackup(name, Host().mainWindow))
        Ask(Host().mainWindow, FormatText(LanguageText(L"REG", 205), {name}), LanguageText(L"REG", 5),
            MB_OK | MB_ICONWARNING);
    RefreshBackupList();
    // The restored keys may hold other vendors and products, and other uninstall entries.
    RefreshSoftwareList();
    uninst::RefreshInstalledList();
}

void DeleteBackupsCommand() {
    const std::vector<std::wstring> names = Rows(Backups(), true);
    // Every selected backup is handed over at once; ConfirmedRemoval asks first only while the
    // Confirm option is on.
    if (names.empty()) return Warn(6);
    if (!ConfirmedRemoval(7)) return;
    const std::vector<std::wstring> kept = DeleteBackups(names);
    RefreshBackupList();
    // The report comes after the refresh, so the list already shows the files that were kept.
    ReportKept(kept);
}

void ViewBackupCommand() {
    const std::wstring name = FirstSelected(Backups());
    if (name.empty()) return Warn(123);
    // The path is quoted because the backup folder or the file name may hold spaces.
    RunProgram(SystemProgramPath(L"notepad.exe"), QuoteArgument(BackupFolderPath() + L"\\" + name), L"", L"");
}

// ---- undo sets ----

// A progress bar over the status bar while a set is imported.
class RestoreBar {
public:
    // Without a status bar the rectangle stays zero and the bar is 0 high. The constructor takes
    // one step at once, so the bar shows some progress before the first file.
    explicit RestoreBar(int range) {
        const PageHost &app = Host();
        RECT status{};
        if (app.statusBar) GetClientRect(app.statusBar, &status);
        bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, kRestoreBarWidth,
                               status.bottom - status.top, app.statusBar, nullptr, app.instance, nullptr);
        SendMessageW(bar_, PBM_SETRANGE32, 0, range);
        SendMessageW(bar_, PBM_SETSTEP, 1, 0);
        Step();
    }
    ~RestoreBar() {
        // The bar is destroyed with the object, so it disappears when the scope that holds it
        // ends; a failed creation leaves bar_ null and nothing to destroy.
        if (bar_) DestroyWindow(bar_);
    }
    RestoreBar(const RestoreBar &) = delete;
    RestoreBar &operator=(const RestoreBar &) = delete;
    void Step() { SendMessageW(bar_, PBM_STEPIT, 0, 0); }

private:
    HWND bar_ = nullptr;
};

// Restores the first selected undo set after a question that names it.
void UndoCommand() {
    const std::wstring name = FirstSelected(UndoSets());
    if (name.empty()) return Warn(124);
    if (Ask(Host().mainWindow, LanguageText(L"REG", 125) + name + L"?", LanguageText(L"REG", 1),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RestoreOutcome outcome;
    {
        // The range is the set's file count plus one, for the step the constructor takes: with 3
        // files the range is 4 and the bar stands at 1 of 4 before the first file.
        RestoreBar bar(static_cast<int>(UndoSetFiles(name).size()) + 1);
        outcome = RestoreUndoSet(name, Host().mainWindow, [&bar] { bar.Step(); });
    }
    // The installed list is rebuilt after every import, before any message.
    uninst::RefreshInstalledList();
    // No files at all gives text 204. A run with no failures gives text 126. Otherwise text 201
    // gets the failed count, the total and the failed names one to a line: 2 of 5 failed give 2, 5
    // and "\nA\nB".
    if (outcome.files == 0) {
        Message(204, 127, MB_OK | MB_ICONWARNING);
    } else if (outcome.failed.empty()) {
        Message(126, 127, MB_OK | MB_ICONWARNING);
    } else {
        std::wstring names;
        for (const std::wstring &file : outcome.failed)
            names += L"\n" + file;
        Ask(Host().mainWindow,
            FormatText(LanguageText(L"REG", 201),
                       {static_cast<long long>(outcome.failed.size()), static_cast<long long>(outcome.files), names}),
            LanguageText(L"REG", 127), MB_OK | MB_ICONERROR);
    }
}

void DeleteAllSetsCommand() {
    // The names come from the list, not from the folder, so the list has to be current; an empty
    // list has its own message keys 8 and 9.
    const std::vector<std::wstring> names = Rows(UndoSets(), false);
    if (names.empty()) {
        Message(8, 9, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!ConfirmedRemoval(10)) return;
    // DeleteUndoSets gets true here and false for the selected sets in DeleteSetsCommand.
    const std::vector<std::wstring> kept = DeleteUndoSets(names, true);
    RefreshUndoList();
    ReportKept(kept);
}

void DeleteSetsCommand() {
    const std::vector<std::wstring> names = Rows(UndoSets(), true);
    if (names.empty()) return Warn(11);
    if (!ConfirmedRemoval(10)) return;
    const std::vector<std::wstring> kept = DeleteUndoSets(names, false);
    RefreshUndoList();
    ReportKept(kept);
}

void ExploreSetCommand() {
    const std::wstring name = FirstSelected(UndoSets());
    if (name.empty()) return Warn(128);
    // The set is opened with the "explore" verb on its folder under the undo folder.
    RunProgram(UndoFolderPath() + L"\\" + name, L"", L"explore", L"");
}

// Both store lists get the same three columns: the name 410 wide, the date 100 wide and the size
// 100 wide, right aligned. These are columns 0, 1 and 2 of FillList.
HWND CreateStoreList(int id) {
    return CreateReportList(id, LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"REG",
                            {{78, 410}, {79, 100}, {80, 100, LVCFMT_RIGHT}});
}

} // namespace

bool ConfirmedRemoval(int questionKey) {
    // A missing Confirm value reads as 1, so the question is asked unless the value is stored as
    // 0.
    if (ReadSettingInt(kOptionSection, L"Confirm", 1) == 0) return true;
    return Message(questionKey, 1, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void RefreshBackupList() {
    FillList(Backups(), ListBackups());
}

void RefreshUndoList() {
    FillList(UndoSets(), ListUndoSets());
}

void UndoSetsChanged() {
    // The list is filled only when its control exists, so this can be called before the tab has
    // been created.
    if (UndoSets()) RefreshUndoList();
}

void CreateBackupTab(std::vector<int> &tabControls) {
    CreateGroupBox(IDC_REG_BACKUP_GROUP, ReadLanguageText(L"REG", 112));
    CreateGroupBox(IDC_REG_UNDO_GROUP, ReadLanguageText(L"REG", 113));
    CreatePageButtons(L"REG", {{IDC_REG_BACKUP_NOW, 81, 82, false},
                               {IDC_REG_RESTORE_BACKUP, 83, 84, false},
                               {IDC_REG_DELETE_BACKUPS, 85, 86, false},
                               {IDC_REG_VIEW_BACKUP, 87, 88, false},
                               {IDC_REG_UNDO, 83, 89, false},
                               {IDC_REG_DELETE_ALL_SETS, 90, 91, false},
                               {IDC_REG_DELETE_SETS, 85, 92, false},
                               {IDC_REG_EXPLORE_SET, 87, 93, false},
                               {IDC_REG_BACKUP_HELP, 47, 48, false}});
    // Both lists are filled right after they are made. Every control id is then added to
    // tabControls, and the tab page shows and hides the controls by that list.
    CreateStoreList(IDC_REG_BACKUPS);
    CreateStoreList(IDC_REG_UNDO_SETS);
    RefreshBackupList();
    RefreshUndoList();
    tabControls.insert(tabControls.end(), {IDC_REG_BACKUP_GROUP, IDC_REG_UNDO_GROUP, IDC_REG_BACKUPS, IDC_REG_UNDO_SETS,
                                           IDC_REG_BACKUP_NOW, IDC_REG_RESTORE_BACKUP, IDC_REG_DELETE_BACKUPS,
                                           IDC_REG_VIEW_BACKUP, IDC_REG_UNDO, IDC_REG_DELETE_ALL_SETS,
                                           IDC_REG_DELETE_SETS, IDC_REG_EXPLORE_SET, IDC_REG_BACKUP_HELP});
}

void LayoutBackupTab() {
    // The extra width widens the groups and the lists and moves the buttons right. The extra
    // height goes only to the undo group, its list and the help button. The buttons are 34 apart:
    // the fourth backup button is at 56 + 3 * 34 = 158.
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_REG_BACKUP_GROUP, 116, 36, 814 + w, 224);
    PlaceControl(IDC_REG_BACKUPS, 126, 56, 680 + w, 194);
    PlaceControl(IDC_REG_UNDO_GROUP, 116, 268, 814 + w, 236 + h);
    PlaceControl(IDC_REG_UNDO_SETS, 126, 288, 680 + w, 206 + h);
    const int backupButtons[] = {IDC_REG_BACKUP_NOW, IDC_REG_RESTORE_BACKUP, IDC_REG_DELETE_BACKUPS,
                                 IDC_REG_VIEW_BACKUP};
    const int undoButtons[] = {IDC_REG_UNDO, IDC_REG_DELETE_ALL_SETS, IDC_REG_DELETE_SETS, IDC_REG_EXPLORE_SET};
    for (int i = 0; i < 4; ++i) {
        PlaceControl(backupButtons[i], 816 + w, 56 + 34 * i, 104, 28);
        PlaceControl(undoButtons[i], 816 + w, 288 + 34 * i, 104, 28);
    }
    PlaceControl(IDC_REG_BACKUP_HELP, 816 + w, 514 + h, 104, 28);
}

bool BackupTabCommand(WORD id) {
    switch (id) {
    case IDC_REG_BACKUP_NOW: BackUpNowCommand(); return true;
    case IDC_REG_RESTORE_BACKUP: RestoreBackupCommand(); return true;
    case IDC_REG_DELETE_BACKUPS: DeleteBackupsCommand(); return true;
    case IDC_REG_VIEW_BACKUP: ViewBackupCommand(); return true;
    case IDC_REG_UNDO: UndoCommand(); return true;
    case IDC_REG_DELETE_ALL_SETS: DeleteAllSetsCommand(); return true;
    case IDC_REG_DELETE_SETS: DeleteSetsCommand(); return true;
    case IDC_REG_EXPLORE_SET: ExploreSetCommand(); return true;
    case IDC_REG_BACKUP_HELP: OpenHelp(Host().mainWindow, 12); return true;
    // The two refresh ids come from the context menus of the lists.
    case IDM_REG_REFRESH_BACKUPS: RefreshBackupList(); return true;
    case IDM_REG_REFRESH_UNDO: RefreshUndoList(); return true;
    default: return false;
    }
}

bool BackupTabNotify(NMHDR *header, LRESULT &result) {
    result = 0;
    // Every notification from the two lists is claimed with a result of 0, even those not acted
    // on, so no later handler in the page's chain sees them.
    if (header->idFrom != IDC_REG_BACKUPS && header->idFrom != IDC_REG_UNDO_SETS) return false;
    // An activated row opens the backup in Notepad, or the undo set's folder in Explorer.
    if (header->code == LVN_ITEMACTIVATE) {
        if (header->idFrom == IDC_REG_BACKUPS)
            ViewBackupCommand();
        else
            ExploreSetCommand();
    }
    return true;
}

bool BackupTabContextMenu(HWND control, POINT screen) {
    const bool backups = control == Backups();
    if (!backups && control != UndoSets()) return false;
    // With nothing selected no menu opens, but true still marks the message as handled.
    if (ListView_GetNextItem(control, -1, LVNI_SELECTED) < 0) return true;
    if (backups)
        ShowListMenu({{IDC_REG_RESTORE_BACKUP, L"REG", 83},
                      {IDC_REG_DELETE_BACKUPS, L"REG", 85},
                      {IDC_REG_VIEW_BACKUP, L"REG", 87},
                      {0, nullptr, 0},
                      {IDM_REG_REFRESH_BACKUPS, L"REG", 57}},
                     L"Backup", screen);
    else
        ShowListMenu({{IDC_REG_UNDO, L"REG", 83},
                      {IDC_REG_DELETE_SETS, L"REG", 85},
                      {IDC_REG_EXPLORE_SET, L"REG", 87},
                      {0, nullptr, 0},
                      {IDM_REG_REFRESH_UNDO, L"REG", 57}},
                     L"Undo", screen);
    return true;
}

} // namespace nv::regclean
