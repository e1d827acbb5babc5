// The driver packages list (grouped by device class) and the Control Panel applets list: each filled by a
// worker when its view is first shown and on refresh (only the newest run fills it). The applets' ticks are
// written by the page's Apply; the driver commands act at once.
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/file_removal.h"
#include "platform/launch.h"
#include "res/resource.h"
#include "tweaks/drivers.h"
#include "tweaks/family_views.h"
#include "tweaks/tweaks_page.h"
#include <commctrl.h>

namespace nv {

namespace {

// Section of the language file where every text, title and column header of both views is looked
// up by number.
constexpr wchar_t kSection[] = L"TWEAK";

// Messages that the workers post to the list they were started for. Only ListProc, the subclass
// that MakeList puts on every list, handles them.
enum : UINT {
    kDriverRowsMessage = kTweakListsMessageFirst + 8, // wParam: run; lParam: DriverBatch
    kAppletRowsMessage,                               // wParam: run; lParam: AppletBatch
};

struct DriverBatch {
    std::vector<DriverRow> rows;
};
struct AppletBatch {
    std::vector<AppletRow> rows;
};

// Shared by both views and by every handler here. Each list item's key is an index into drivers or
// applets, so a vector may only be replaced together with a refill of its list. driversRun and
// appletsRun count the refreshes; only a batch that carries the latest count is shown.
struct DriversViewState {
    std::vector<DriverRow> drivers;
    std::vector<AppletRow> applets;
    unsigned driversRun = 0, appletsRun = 0;
    std::wstring infFolder;
    AppletStores stores;
    std::vector<std::wstring> appletFolders;
    bool configured = false;
};

// Built on first use. The places get their defaults once, and SetDriverPlaces also comes through
// here, so its places are never overwritten by the defaults afterwards.
DriversViewState &State() {
    static DriversViewState state;
    if (!state.configured) {
        state.configured = true;
        state.infFolder = InfFolder();
        state.stores = DefaultAppletStores();
        state.appletFolders = AppletFolders();
    }
    return state;
}

HWND List(int id) {
    return MainControl(id);
}

// The group of a class text: the same text (case included) is the same group.
int GroupId(const std::wstring &text) {
    unsigned hash = 5381;
    for (wchar_t c : text)
        hash = hash * 33 + c;
    return static_cast<int>(hash & 0x7FFFFFFF);
}

// Only while `view` is the page's current view is the count written to status pane 1. This keeps a
// worker that finishes in the background from overwriting another view's status.
void ShowCount(TweakView view, int key, int list) {
    if (CurrentTweakView() != view || !List(list)) return;
    SetStatusText(1, FormatText(LanguageText(kSection, key),
                                {FormatArg(static_cast<long long>(ListView_GetItemCount(List(list))))})
                         .c_str());
}

void SetCell(HWND list, int item, int column, const std::wstring &text) {
    ListView_SetItemText(list, item, column, const_cast<wchar_t *>(text.c_str()));
}

// Rebuilds from State().drivers after removing every item and group. A group is added the first
// time a class text appears. Each item is appended with its row index as key, and then columns 1
// to 7 are filled in the order the columns were created.
void FillDrivers() {
    HWND list = List(IDC_TWEAK_DRIVERS_LIST);
    ListView_DeleteAllItems(list);
    ListView_RemoveAllGroups(list);
    for (size_t i = 0; i < State().drivers.size(); ++i) {
        const DriverRow &row = State().drivers[i];
        const int group = GroupId(row.infClass);
        if (!ListView_HasGroup(list, group)) {
            // pszHeader is not const, so the header is copied into a local string that lives until
            // the group is inserted.
            std::wstring header = row.infClass;
            LVGROUP info{sizeof(info)};
            info.mask = LVGF_HEADER | LVGF_GROUPID;
            info.pszHeader = header.data();
            info.iGroupId = group;
            ListView_InsertGroup(list, -1, &info);
        }
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_GROUPID;
        item.iItem = ListView_GetItemCount(list);
        item.pszText = const_cast<wchar_t *>(row.name.c_str());
        item.iGroupId = group;
        // The key, not the position, ties an item to its row. SelectedKeyedRow and ItemOfKey rely
        // on it.
        const int at = AppendKeyedItem(list, item, static_cast<LPARAM>(i));
        const std::wstring *cells[] = {&row.infClass, &row.catalog, &row.provider,   &row.date,
                                       &row.version,  &row.path,    &row.description};
        for (int column = 1; column <= 7; ++column)
            SetCell(list, at, column, *cells[column - 1]);
    }
    ShowCount(TweakView::Drivers, 247, IDC_TWEAK_DRIVERS_LIST);
}

// Same scheme as FillDrivers, without groups. A tick means the applet loads, so it is set for
// every row that no store hides.
void FillApplets() {
    HWND list = List(IDC_TWEAK_APPLETS_LIST);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < State().applets.size(); ++i) {
        const AppletRow &row = State().applets[i];
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = ListView_GetItemCount(list);
        item.pszText = const_cast<wchar_t *>(row.name.c_str());
        const int at = AppendKeyedItem(list, item, static_cast<LPARAM>(i));
        SetCell(list, at, 1, row.description);
        SetCell(list, at, 2, row.path);
        ListView_SetCheckState(list, at, !row.hidden);
    }
    ShowCount(TweakView::ControlPanel, 251, IDC_TWEAK_APPLETS_LIST);
}

// A batch is always taken, so its memory is freed even when it is stale. It replaces the rows only
// when its run number equals the current one. Example: Refresh clicked twice starts runs 1 and 2.
// If run 1's batch arrives after that, driversRun is 2 and the batch is dropped.
LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    DriversViewState &state = State();
    if (message == kDriverRowsMessage) {
        std::unique_ptr<DriverBatch> batch = TakePayload<DriverBatch>(lParam);
        if (batch && wParam == state.driversRun) {
            state.drivers = std::move(batch->rows);
            FillDrivers();
        }
        return 0;
    }
    if (message == kAppletRowsMessage) {
        std::unique_ptr<AppletBatch> batch = TakePayload<AppletBatch>(lParam);
        if (batch && wParam == state.appletsRun) {
            state.applets = std::move(batch->rows);
            FillApplets();
        }
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void RefreshDrivers() {
    HWND list = List(IDC_TWEAK_DRIVERS_LIST);
    if (!list) return;
    // The worker gets copies of the list handle, run number and folder, so it never touches the
    // shared state. Any exception drops the batch, and the list keeps its rows.
    const unsigned run = ++State().driversRun;
    StartWorker(
        [](WorkerScope, HWND target, unsigned runNumber, std::wstring folder) {
            try {
                auto batch = std::make_unique<DriverBatch>();
                batch->rows = ListDrivers(folder, HKEY_LOCAL_MACHINE);
                PostPayload(target, kDriverRowsMessage, runNumber, std::move(batch));
            } catch (...) {
            }
        },
        list, run, State().infFolder);
}

void RefreshApplets() {
    HWND list = List(IDC_TWEAK_APPLETS_LIST);
    if (!list) return;
    const unsigned run = ++State().appletsRun;
    StartWorker(
        [](WorkerScope, HWND target, unsigned runNumber, AppletStores stores, std::vector<std::wstring> folders) {
            try {
                auto batch = std::make_unique<AppletBatch>();
                batch->rows = ListApplets(stores, folders);
                PostPayload(target, kAppletRowsMessage, runNumber, std::move(batch));
            } catch (...) {
            }
        },
        list, run, State().stores, State().appletFolders);
}

// The row of the selected item found by its key, or null when there is none.
const DriverRow *SelectedDriver() {
    return SelectedKeyedRow(List(IDC_TWEAK_DRIVERS_LIST), State().drivers);
}

void Warn(int key) {
    Ask(Host().mainWindow, LanguageText(kSection, key), LanguageText(kSection, 1), MB_OK | MB_ICONWARNING);
}

bool AskAbout(int key, const std::wstring &name) {
    return Ask(Host().mainWindow, FormatText(LanguageText(kSection, key), {FormatArg(name)}),
               LanguageText(kSection, 234), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Sends the file to the Recycle Bin. A file that is already gone counts as done; any other outcome
// is reported with its path.
void RecycleFile(const std::wstring &path) {
    const RemoveResult removed = RemoveListedFile(path, RemoveMode::RecycleBin, L"");
    if (removed.outcome != RemoveOutcome::Removed && removed.outcome != RemoveOutcome::NotFound)
        Ask(Host().mainWindow, FormatText(LanguageText(kSection, 353), {FormatArg(path)}), LanguageText(kSection, 234),
            MB_OK | MB_ICONWARNING);
}

void DeleteInf() {
    const DriverRow *row = SelectedDriver();
    if (!row || row->path.empty()) return Warn(232);
    if (!AskAbout(352, row->name)) return;
    RecycleFile(row->path);
    // Relisting makes the row of a recycled file disappear.
    RefreshDrivers();
}

// pnputil in a console the user closes; its name is quoted for cmd, and a name that quoting cannot hold
// is refused.
void RemovePackage() {
    const DriverRow *row = SelectedDriver();
    if (!row || row->path.empty()) return Warn(232);
    // Checked before the confirmation, so the user is never asked about a name that cannot be put
    // on the command line.
    const std::optional<std::wstring> quoted = QuoteCmdArgument(row->name);
    if (!quoted) {
        Ask(Host().mainWindow, FormatText(LanguageText(kSection, 354), {FormatArg(row->name)}),
            LanguageText(kSection, 234), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!AskAbout(350, row->name)) return;
    LaunchRequest request;
    request.verb = L"open";
    request.file = SystemProgramPath(L"cmd.exe");
    // /K keeps the console open after pnputil -d ends, so the user reads its output and closes it.
    request.parameters = L"/T:97 /K " + SystemProgramPath(L"pnputil.exe") + L" -d " + *quoted;
    request.owner = Host().mainWindow;
    request.extended = true;
    LaunchResult started = Launch(request);
    // Waits for that console while still handling messages, so the relist below sees the result.
    // When no process came back, the list is refreshed at once.
    if (started.process) WaitForProcessHandlingMessages(started.process.get(), Host().mainWindow);
    RefreshDrivers();
}

void OpenInf() {
    const DriverRow *row = SelectedDriver();
    if (!row) return Warn(0);
    // The path is quoted so spaces survive. Unlike the removal commands, this needs only a
    // selection, not a path.
    RunProgram(SystemProgramPath(L"notepad.exe"), QuoteArgument(row->path), L"open", L"");
}

void MarkOlder() {
    HWND list = List(IDC_TWEAK_DRIVERS_LIST);
    // Item -1 clears every selection first. Then each row index from OlderDriverRows is mapped
    // back to its item, and a row with no item (below zero) is skipped.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (size_t index : OlderDriverRows(State().drivers)) {
        const int item = ItemOfKey(list, static_cast<LPARAM>(index));
        if (item >= 0) ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

const AppletRow *SelectedApplet() {
    return SelectedKeyedRow(List(IDC_TWEAK_APPLETS_LIST), State().applets);
}

void OpenApplet() {
    const AppletRow *row = SelectedApplet();
    if (!row) return Warn(231);
    RunProgram(row->path, L"", L"open", L"");
}

void DeleteApplet() {
    const AppletRow *row = SelectedApplet();
    if (!row || row->path.empty()) return Warn(232);
    if (!AskAbout(352, row->name)) return;
    RecycleFile(row->path);
    RefreshApplets();
}

// The subclass is what receives the worker batches. The id goes into `controls` so the page shows
// and hides the list with its view.
HWND MakeList(int id, DWORD style, DWORD extended, std::initializer_list<ListColumn> columns,
              std::vector<int> &controls) {
    HWND list = CreateReportList(id, LVS_SHOWSELALWAYS | style, LVS_EX_FULLROWSELECT | extended, kSection, columns);
    SetWindowSubclass(list, ListProc, 0, 0);
    controls.push_back(id);
    return list;
}

void Text(int id, int key, std::vector<int> &controls) {
    CreatePageControl(WC_STATICW, LanguageText(kSection, key), SS_LEFT, id);
    controls.push_back(id);
}

} // namespace

// Any view other than Drivers builds the applets view. The drivers list gets eight columns (the
// name plus the seven cells that FillDrivers sets) and group view. Both branches start their first
// refresh as soon as the controls exist.
void CreateDriversView(TweakView view, std::vector<int> &controls) {
    if (view == TweakView::Drivers) {
        HWND list = MakeList(
            IDC_TWEAK_DRIVERS_LIST, 0, 0,
            {{128, 130}, {129, 130}, {319, 130}, {130, 200}, {355, 100}, {299, 100}, {131, 180}, {356, 180}}, controls);
        ListView_EnableGroupView(list, TRUE);
        Text(IDC_TWEAK_DRIVERS_TEXT, 132, controls);
        CreatePageButtons(kSection, {{IDC_TWEAK_DRIVERS_DELETE, 77, 133, false},
                                     {IDC_TWEAK_DRIVERS_REMOVE, 282, 351, false},
                                     {IDC_TWEAK_DRIVERS_OPEN, 134, 135, false},
                                     {IDC_TWEAK_DRIVERS_OLDER, 320, 321, false},
                                     {IDC_TWEAK_DRIVERS_REFRESH, 86, 87, false}});
        controls.insert(controls.end(), {IDC_TWEAK_DRIVERS_DELETE, IDC_TWEAK_DRIVERS_REMOVE, IDC_TWEAK_DRIVERS_OPEN,
                                         IDC_TWEAK_DRIVERS_OLDER, IDC_TWEAK_DRIVERS_REFRESH});
        RefreshDrivers();
        return;
    }
    // Single selection, with check boxes that hold the shown or hidden choice that Apply reads.
    MakeList(IDC_TWEAK_APPLETS_LIST, LVS_SINGLESEL, LVS_EX_CHECKBOXES, {{220, 160}, {221, 220}, {222, 260}}, controls);
    Text(IDC_TWEAK_APPLETS_TEXT, 223, controls);
    CreatePageButtons(kSection, {{IDC_TWEAK_APPLETS_APPLY, 224, 225, false},
                                 {IDC_TWEAK_APPLETS_OPEN, 226, 227, false},
                                 {IDC_TWEAK_APPLETS_DELETE, 77, 228, false},
                                 {IDC_TWEAK_APPLETS_REFRESH, 86, 87, false}});
    controls.insert(controls.end(), {IDC_TWEAK_APPLETS_APPLY, IDC_TWEAK_APPLETS_OPEN, IDC_TWEAK_APPLETS_DELETE,
                                     IDC_TWEAK_APPLETS_REFRESH});
    RefreshApplets();
}

// The list grows by the host's extra width and height, and the text and buttons move down by the
// extra height. Buttons are 104 wide at a 110 step, so the third starts at x = 140 + 2 * 110 =
// 360.
void LayoutDriversView(TweakView view) {
    const int w = Host().extraWidth, h = Host().extraHeight;
    const bool drivers = view == TweakView::Drivers;
    const int list = drivers ? IDC_TWEAK_DRIVERS_LIST : IDC_TWEAK_APPLETS_LIST;
    PlaceControl(list, 140, 76, 545 + w, 330 + h);
    PlaceControl(drivers ? IDC_TWEAK_DRIVERS_TEXT : IDC_TWEAK_APPLETS_TEXT, 140, 414 + h, 545 + w, 44);
    const std::vector<int> buttons =
        drivers ? std::vector<int>{IDC_TWEAK_DRIVERS_DELETE, IDC_TWEAK_DRIVERS_REMOVE, IDC_TWEAK_DRIVERS_OPEN,
                                   IDC_TWEAK_DRIVERS_OLDER, IDC_TWEAK_DRIVERS_REFRESH}
                : std::vector<int>{IDC_TWEAK_APPLETS_APPLY, IDC_TWEAK_APPLETS_OPEN, IDC_TWEAK_APPLETS_DELETE,
                                   IDC_TWEAK_APPLETS_REFRESH};
    for (size_t i = 0; i < buttons.size(); ++i)
        PlaceControl(buttons[i], 140 + static_cast<int>(i) * 110, 466 + h, 104, 32);
}

void DriversViewShown(TweakView view) {
    if (view == TweakView::Drivers) ShowCount(view, 247, IDC_TWEAK_DRIVERS_LIST);
    if (view == TweakView::ControlPanel) ShowCount(view, 251, IDC_TWEAK_APPLETS_LIST);
}

bool DriversCommand(WORD id, WORD code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_TWEAK_DRIVERS_DELETE: DeleteInf(); return true;
    case IDC_TWEAK_DRIVERS_REMOVE: RemovePackage(); return true;
    case IDC_TWEAK_DRIVERS_OPEN: OpenInf(); return true;
    case IDC_TWEAK_DRIVERS_OLDER: MarkOlder(); return true;
    case IDC_TWEAK_DRIVERS_REFRESH: RefreshDrivers(); return true;
    case IDC_TWEAK_APPLETS_APPLY:
        // Sent to the page as a click on its own Apply button, so the ticks go through the page's
        // Apply rather than a separate writer.
        SendMessageW(Host().mainWindow, WM_COMMAND, MAKEWPARAM(IDC_TWEAK_APPLY, BN_CLICKED), 0);
        return true;
    case IDC_TWEAK_APPLETS_OPEN: OpenApplet(); return true;
    case IDC_TWEAK_APPLETS_DELETE: DeleteApplet(); return true;
    case IDC_TWEAK_APPLETS_REFRESH: RefreshApplets(); return true;
    default: return false;
    }
}

bool DriversNotify(NMHDR *header) {
    if (header->code != NM_DBLCLK) return false;
    if (header->idFrom == IDC_TWEAK_DRIVERS_LIST)
        OpenInf();
    else if (header->idFrom == IDC_TWEAK_APPLETS_LIST)
        OpenApplet();
    else
        return false;
    return true;
}

// Starts from each row's stored flag, so a row without a list item keeps its flag. Each item then
// sets its row's flag from its tick, with unticked meaning hidden. Keys outside the rows are
// ignored.
TweakApplyReport ApplyControlPanelView(const TweakApplyOptions &options) {
    HWND list = List(IDC_TWEAK_APPLETS_LIST);
    std::vector<bool> hidden;
    for (const AppletRow &row : State().applets)
        hidden.push_back(row.hidden);
    for (int item = 0; list && item < ListView_GetItemCount(list); ++item) {
        const std::optional<LPARAM> key = ItemKey(list, item);
        if (key && *key >= 0 && static_cast<size_t>(*key) < hidden.size())
            hidden[static_cast<size_t>(*key)] = !ListView_GetCheckState(list, item);
    }
    return WriteHiddenApplets(State().stores, State().applets, hidden, options);
}

// Because it goes through State(), the defaults are set before these places replace them. The next
// refresh reads from the new places.
void SetDriverPlaces(const std::wstring &infFolder, const AppletStores &stores,
                     const std::vector<std::wstring> &appletFolders) {
    DriversViewState &state = State();
    state.infFolder = infFolder;
    state.stores = stores;
    state.appletFolders = appletFolders;
}

} // namespace nv
