// The extended autostart tab of the Startup Control page: every autostart group in one grouped list, read
// by a worker group by group, each program's version strings read and icon loaded once. A tick change moves
// the entry between its place and the place's twin at once; delete removes it with an undo entry. Each row
// keeps the place it was listed from, so a move or deletion never depends on what a column shows.
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "app/undo_store.h"
#include "res/resource.h"
#include "startup/autostart.h"
#include "startup/startup_page_parts.h"
#include "ui/button_ex.h"
#include <commctrl.h>
#include <memory>
#include <unordered_set>

namespace nv::startup {

namespace {

// Both messages go to the list's subclass procedure on the UI thread. The worker posts
// kRowsMessage once for each group it reads, then posts kReadEndMessage once after its loop,
// whether the loop finished, was stopped or hit a failed post.
enum : UINT {
    kRowsMessage = kAutostartMessageFirst, // lParam: RowBatch, one per group
    kReadEndMessage,                       // wParam: the generation the worker read
};

// These buttons are disabled for the whole of a read and enabled again when it ends. Properties
// and web search stay usable throughout.
constexpr int kButtons[] = {IDC_AUTOSTART_REFRESH, IDC_AUTOSTART_DELETE, IDC_AUTOSTART_HIDE_MICROSOFT};

// Holds one group's rows plus the icons of files first met during this run. The destructor
// destroys every icon the batch still owns, so a batch that is dropped as stale or never delivered
// frees its icons. OnRows nulls each icon it hands to the cache so that icon survives.
struct RowBatch {
    unsigned generation = 0;
    std::vector<AutostartRow> rows;
    std::vector<std::pair<std::wstring, HICON>> icons; // programs met for the first time in this run
    ~RowBatch() {
        for (auto &[file, icon] : icons)
            if (icon) DestroyIcon(icon);
    }
};

// The tab's state, used from the UI thread. Only `reading` is also polled by the worker, through
// AutostartState.
struct TabState {
    std::vector<AutostartRow> rows; // indexed by each list item's lParam
    unsigned generation = 0;        // counts refreshes; rows of an older one are dropped
    bool loaded = false;            // read once in this run
    bool filling = false;           // rows are being added or their ticks put back: no user's changes
    ScanState reading{ScanStates::Idle};
    FileIconCache icons;
};
TabState g;

HWND List() {
    return StartupControl(IDC_AUTOSTART_LIST);
}

// Finds the row through the item's lParam key rather than its position, so deleted or reordered
// items never point at another row. Callers treat a null result as no row.
AutostartRow *RowOf(int item) {
    return KeyedRow(List(), g.rows, item);
}

int SelectedItem() {
    return ListView_GetNextItem(List(), -1, LVNI_SELECTED);
}

// Sets a row's tick without it counting as the user's change.
void PutTick(int item, bool ticked) {
    // AutostartNotify ignores LVN_ITEMCHANGED while `filling` is set, so the notification this
    // call raises is not taken as the user's tick.
    g.filling = true;
    ListView_SetCheckState(List(), item, ticked);
    g.filling = false;
}

// Column 4 is the place column. It is rewritten after a move because on Done the row's key then
// names the twin.
void ShowPlace(int item, const AutostartRow &row) {
    std::wstring place = AutostartPlaceText(row);
    ListView_SetItemText(List(), item, 4, place.data());
}

void AddRow(const AutostartRow &row) {
    HWND list = List();
    // The key is the row's index in g.rows, taken before the push. Rows are only cleared by
    // Refresh, never erased one by one, so every key stays valid after items are deleted.
    const LPARAM id = static_cast<LPARAM>(g.rows.size());
    g.rows.push_back(row);
    // Registry names may hold NULs: the list shows them up to the first.
    std::wstring name = row.name.c_str(), description = row.description.c_str(), company = row.company.c_str(),
                 command = row.command.c_str();
    int image = 0;
    // A file with no cached icon falls back to image 0, the default row image.
    if (!row.file.empty() && !g.icons.Find(row.file, image)) image = 0;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_GROUPID;
    item.pszText = name.data();
    // A negative index coming from the cache is also shown as image 0.
    item.iImage = image < 0 ? 0 : image;
    // The group id is the group number, matching the groups 0 to 68 inserted in
    // CreateAutostartTab.
    item.iGroupId = row.group;
    const int index = AppendKeyedItem(list, item, id);
    // If no item was added, the row stays in g.rows but is unreachable from the list.
    if (index < 0) return;
    ListView_SetItemText(list, index, 1, description.data());
    ListView_SetItemText(list, index, 2, company.data());
    ListView_SetItemText(list, index, 3, command.data());
    ShowPlace(index, row);
    // This tick does not count as a change because OnRows, the only caller, sets `filling` around
    // AddRow.
    ListView_SetCheckState(list, index, row.enabled);
}

// ---- reading --------------------------------------------------------------------------------------------

void ReadWorker(WorkerScope, HWND list, unsigned generation) {
    ShellLinkScope com; // the shell's icons need COM on this thread
    AutostartReader reader;
    // Keys are upper-cased file paths, so "C:\A.exe" and "c:\a.exe" share a single icon load
    // across all groups of the run.
    std::unordered_set<std::wstring> iconsLoaded;
    for (int group = 0; group < kAutostartGroupCount; ++group) {
        // A stop request is checked between groups, so a group already being read finishes first.
        if (AutostartState().load() == ScanStates::StopRequested) break;
        auto batch = std::make_unique<RowBatch>();
        batch->generation = generation;
        batch->rows = reader.ReadGroup(group);
        for (const AutostartRow &row : batch->rows) {
            if (row.file.empty()) continue;
            std::wstring key = row.file;
            CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
            if (iconsLoaded.insert(key).second) batch->icons.emplace_back(row.file, LoadSmallFileIcon(row.file));
        }
        // If posting fails, reading stops. The batch's destructor takes care of any icons still
        // inside it.
        if (!PostPayload(list, kRowsMessage, 0, std::move(batch))) break;
    }
    // The end message is posted on every path out of the loop, so the tab always returns to Idle.
    PostEnd(list, kReadEndMessage, generation, 0);
}

void EnableButtons(bool enable) {
    for (int id : kButtons)
        EnableWindow(StartupControl(id), enable);
}

void Refresh() {
    // Only one read runs at a time; a refresh while Running or StopRequested is ignored.
    if (g.reading.load() != ScanStates::Idle) return;
    const bool shown = ShowingStartupTab(AutostartTab);
    EnableButtons(false);
    HWND bar = StartupControl(IDC_AUTOSTART_PROGRESS);
    // OnRows advances the bar one step for each group's batch.
    SendMessageW(bar, PBM_SETRANGE32, 0, kAutostartGroupCount - 1);
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    // The bar and the status text are shown only while this tab is visible; the read itself runs
    // either way.
    if (shown) {
        ShowWindow(bar, SW_SHOWNA);
        SetStatusText(1, ReadLanguageText(L"REG", 181));
    }
    // Clearing the list is bracketed by `filling`, so notifications raised by the deletion are not
    // taken as the user's tick changes.
    g.filling = true;
    ListView_DeleteAllItems(List());
    g.filling = false;
    g.rows.clear();
    // The generation is bumped before the worker starts, so OnRows drops any batch still arriving
    // from an earlier run.
    ++g.generation;
    g.reading.store(ScanStates::Running);
    // If the worker cannot start, the state, buttons and bar go back to how they were before the
    // read.
    if (!StartWorker(ReadWorker, List(), g.generation)) {
        g.reading.store(ScanStates::Idle);
        EnableButtons(true);
        ShowWindow(bar, SW_HIDE);
    }
}

void OnRows(std::unique_ptr<RowBatch> batch) {
    // A null or stale batch is simply dropped, and its destructor frees its icons.
    if (!batch || batch->generation != g.generation) return;
    for (auto &[file, icon] : batch->icons) {
        g.icons.Add(file, icon);
        // Ownership of the icon has passed to the cache; nulling it stops the batch's destructor
        // from destroying it.
        icon = nullptr;
    }
    HWND list = List();
    // Redrawing is off while one group's rows are added.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    g.filling = true;
    for (const AutostartRow &row : batch->rows)
        AddRow(row);
    g.filling = false;
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    SendMessageW(StartupControl(IDC_AUTOSTART_PROGRESS), PBM_STEPIT, 0, 0);
}

void OnReadEnd() {
    // Returning to Idle lets Refresh start again.
    g.reading.store(ScanStates::Idle);
    ShowWindow(StartupControl(IDC_AUTOSTART_PROGRESS), SW_HIDE);
    EnableButtons(true);
    AutostartCountStatus();
}

// Exceptions from the handlers are swallowed so that none crosses the window procedure. Every
// other message goes to the default subclass procedure.
LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    try {
        if (message == kRowsMessage) {
            OnRows(TakePayload<RowBatch>(lParam));
            return 0;
        }
        if (message == kReadEndMessage) {
            OnReadEnd();
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// ---- the row commands -----------------------------------------------------------------------------------

void Warn(int key, const std::wstring &detail = {}) {
    // With a detail, the language text is formatted with the detail as its one argument; without
    // one, the text is shown as it is.
    const std::wstring text =
        detail.empty() ? LanguageText(L"STRT", key) : FormatText(LanguageText(L"STRT", key), {detail});
    Ask(Host().mainWindow, text, LanguageText(L"STRT", 95), MB_OK | MB_ICONWARNING);
}

// A tick the user changed: the entry moves at once; the tick then shows where the entry really is.
void OnTickChanged(int item) {
    AutostartRow *row = RowOf(item);
    if (!row) return;
    const bool ticked = ListView_GetCheckState(List(), item) != FALSE;
    // On Done, SetAutostartEnabled updates the row in place, including `enabled` and `key`.
    switch (SetAutostartEnabled(*row, ticked)) {
    case AutostartChange::Done:
    case AutostartChange::Unchanged:
    case AutostartChange::NotMovable: break;
    // Both entries are kept, and the name is shown on its own line. Missing and Failed fall to the
    // default case.
    case AutostartChange::NameTaken: Warn(191, L"\n" + std::wstring(row->name.c_str())); break;
    default: Warn(194); break;
    }
    // The tick is made to match row->enabled. For example, unticking a Startup-folder entry
    // returns NotMovable, `enabled` stays true, and the tick is put back.
    if ((ListView_GetCheckState(List(), item) != FALSE) != row->enabled) PutTick(item, row->enabled);
    ShowPlace(item, *row);
    AutostartCountStatus();
}

void DeleteSelected() {
    const int item = SelectedItem();
    const AutostartRow *row = RowOf(item);
    // Without a selection, or for a row that is neither a registry value nor a key, nothing is
    // deleted.
    if (!row || row->kind == AutostartKind::None) {
        Ask(Host().mainWindow, LanguageText(L"REG", 149), LanguageText(L"REG", 150), MB_OK | MB_ICONWARNING);
        return;
    }
    if (Ask(Host().mainWindow, FormatText(LanguageText(L"REG", 133), {std::wstring(row->name.c_str())}),
            LanguageText(L"REG", 1), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A set of its own for every deletion: a second one in the same second gets its own name.
    UndoSet set = NewUndoSet(L"Startup");
    const UndoOutcome outcome = DeleteAutostartEntry(*row, set);
    // A set that got a folder is reported through UndoSetsChanged whether or not the entry was
    // then removed.
    if (!set.folder.empty()) regclean::UndoSetsChanged();
    // Only the list item goes; the row stays in g.rows so that other items' keys keep their
    // meaning.
    if (EntryRemoved(outcome)) {
        g.filling = true;
        ListView_DeleteItem(List(), item);
        g.filling = false;
    } else {
        Warn(194);
    }
    AutostartCountStatus();
}

void HideMicrosoft() {
    HWND list = List();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    g.filling = true;
    // Walking from the last item down means a deletion never shifts an item not yet visited. The
    // entries are only hidden: the next Refresh lists them again. The company match is a
    // case-insensitive substring match.
    for (int item = ListView_GetItemCount(list) - 1; item >= 0; --item)
        if (const AutostartRow *row = RowOf(item); row && ContainsNoCase(row->company, L"Microsoft"))
            ListView_DeleteItem(list, item);
    g.filling = false;
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    AutostartCountStatus();
}

void OpenInRegistryEditor() {
    const AutostartRow *row = RowOf(SelectedItem());
    std::wstring place = row ? AutostartPlaceText(*row) : std::wstring();
    // For a value, the editor opens at the key that holds it, without the "|value" part of the
    // place text. A key row uses its place text as it is, and with no row the place is empty.
    if (row && row->kind == AutostartKind::Value) place = std::wstring(RootFullName(row->root)) + L"\\" + row->key;
    OpenRegistryEditorAt(place);
}

void ShowProperties() {
    if (const AutostartRow *row = RowOf(SelectedItem()))
        RunProgram(row->file.empty() ? ProgramFileOf(row->command) : row->file, L"", L"properties", L"");
}

void SearchTheWeb() {
    if (const AutostartRow *row = RowOf(SelectedItem()))
        RunProgram(WebSearchAddress(row->file.empty() ? row->command : row->file), L"", L"open", L"");
}

HIMAGELIST GroupImages() {
    // The group header images: CreateAutostartTab gives groups below 18 image 0 and the rest image
    // 1.
    return SmallIconList(IDI_AUTOSTART_GROUP_FIRST, 16, 0);
}

} // namespace

ScanState &AutostartState() {
    // The worker polls this state between groups for StopRequested.
    return g.reading;
}

std::vector<int> AutostartControls() {
    return {IDC_AUTOSTART_GROUP,      IDC_AUTOSTART_LIST,   IDC_AUTOSTART_REFRESH,       IDC_AUTOSTART_PROPERTIES,
            IDC_AUTOSTART_WEB_SEARCH, IDC_AUTOSTART_DELETE, IDC_AUTOSTART_HIDE_MICROSOFT};
}

void CreateAutostartTab() {
    RegisterWorkerState(g.reading);
    CreateGroupBox(IDC_AUTOSTART_GROUP, LanguageText(L"STRT", 189).c_str());
    HWND list = CreateReportList(IDC_AUTOSTART_LIST, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"STRT",
                                 {{180, 230}, {47, 230}, {168, 230}, {181, 430}, {0, 700}});
    if (list) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        std::wstring header = LanguageText(L"TWEAK", 73);
        column.pszText = header.data();
        ListView_SetColumn(list, 4, &column);
        // Image 0 is the default row image. The cache is attached to this list so that icons added
        // later land in it.
        HIMAGELIST images = SmallIconList(IDI_AUTOSTART_ROW, 1, 64);
        ListView_SetImageList(list, images, LVSIL_SMALL);
        g.icons.Attach(images);
        ListView_SetImageList(list, GroupImages(), LVSIL_GROUPHEADER);
        ListView_EnableGroupView(list, TRUE);
        // Group ids 0 to 68 are the values AddRow puts in iGroupId.
        for (int group = 0; group < kAutostartGroupCount; ++group) {
            std::wstring header = AutostartGroupHeader(group);
            LVGROUP info{};
            info.cbSize = sizeof(info);
            info.mask = LVGF_HEADER | LVGF_GROUPID | LVGF_TITLEIMAGE;
            info.pszHeader = header.data();
            info.iGroupId = group;
            info.iTitleImage = group < 18 ? 0 : 1;
            ListView_InsertGroup(list, -1, &info);
        }
        // The subclass receives the worker's posted messages, which are addressed to the list.
        SetWindowSubclass(list, ListProc, 0, 0);
    }
    CreatePageButtons(L"STRT", {{IDC_AUTOSTART_REFRESH, 4, 179, false},
                                {IDC_AUTOSTART_PROPERTIES, 183, 184, false},
                                {IDC_AUTOSTART_WEB_SEARCH, 185, 186, false},
                                {IDC_AUTOSTART_DELETE, 12, 13, false},
                                {IDC_AUTOSTART_HIDE_MICROSOFT, 187, 188, false}});
    SetButtonIcon(StartupControl(IDC_AUTOSTART_REFRESH), IDI_STARTUP_REFRESH, 16);
    SetButtonIcon(StartupControl(IDC_AUTOSTART_PROPERTIES), IDI_AUTOSTART_PROPERTIES, 16);
    // The progress bar has no WS_VISIBLE, so it stays hidden until Refresh shows it.
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, Host().mainWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_AUTOSTART_PROGRESS)), Host().instance, nullptr);
}

void LayoutAutostartTab() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_AUTOSTART_GROUP, 116, 36, 703 + w, 472 + h);
    PlaceControl(IDC_AUTOSTART_LIST, 126, 56, 683 + w, 442 + h);
    // Five buttons left to right, 118 apart: x = 116, 234, 352, 470, 588.
    int x = 116;
    for (int id : {IDC_AUTOSTART_REFRESH, IDC_AUTOSTART_PROPERTIES, IDC_AUTOSTART_WEB_SEARCH, IDC_AUTOSTART_DELETE,
                   IDC_AUTOSTART_HIDE_MICROSOFT}) {
        PlaceControl(id, x, 516 + h, 112, 30);
        x += 118;
    }
}

void LoadAutostartOnce() {
    // The first call starts a read; after that, reads start only through the refresh command.
    if (g.loaded) return;
    g.loaded = true;
    Refresh();
}

void AutostartCountStatus() {
    // Shows the ticked count and the total item count, only while this tab is visible.
    if (!ShowingStartupTab(AutostartTab)) return;
    HWND list = List();
    SetStatusText(1, FormatText(LanguageText(L"STRT", 147), {static_cast<long long>(CountTickedRows(list)),
                                                             static_cast<long long>(ListView_GetItemCount(list))})
                         .c_str());
}

bool AutostartCommand(WORD id) {
    switch (id) {
    case IDC_AUTOSTART_REFRESH: Refresh(); return true;
    case IDC_AUTOSTART_PROPERTIES: ShowProperties(); return true;
    case IDC_AUTOSTART_WEB_SEARCH: SearchTheWeb(); return true;
    case IDC_AUTOSTART_DELETE: DeleteSelected(); return true;
    case IDC_AUTOSTART_HIDE_MICROSOFT: HideMicrosoft(); return true;
    case IDM_AUTOSTART_REGEDIT: OpenInRegistryEditor(); return true;
    default: return false;
    }
}

bool AutostartNotify(NMHDR *header) {
    if (header->idFrom != IDC_AUTOSTART_LIST) return false;
    // Every notification from this list is claimed as handled; only LVN_ITEMCHANGED acts.
    if (header->code == LVN_ITEMCHANGED) {
        const auto *change = reinterpret_cast<NMLISTVIEW *>(header);
        // The list's own ticks while it is filled, and ticks put back, are not the user's.
        if (g.filling || !ShowingStartupTab(AutostartTab) || !TickChange(*change)) return true;
        OnTickChanged(change->iItem);
    }
    return true;
}

bool AutostartContextMenu(HWND control, POINT screen) {
    if (control != List()) return false;
    // A menu opened from the keyboard arrives as (-1, -1) and is placed at the cursor.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    ShowListMenu({{IDC_AUTOSTART_WEB_SEARCH, L"STRT", 166},
                  {IDC_AUTOSTART_PROPERTIES, L"STRT", 167},
                  {IDC_AUTOSTART_REFRESH, L"STRT", 179},
                  {0, nullptr, 0},
                  {IDC_AUTOSTART_DELETE, L"STRT", 12},
                  {0, nullptr, 0},
                  {IDM_AUTOSTART_REGEDIT, L"REG", 46},
                  {IDM_STARTUP_TASK_MANAGER, L"STRT", 165}},
                 L"Everything", screen);
    return true;
}

} // namespace nv::startup
