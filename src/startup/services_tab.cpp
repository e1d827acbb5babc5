// The services tab of the Startup Control page: the services of the kind the options tab chose, read by a
// worker, with the details of the clicked row, and start, stop, delete, install and the start types. Each
// operation runs on a thread of its own while the window keeps handling its messages, then tells how it
// went and reads the list again.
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
#include "res/resource.h"
#include "startup/service_control.h"
#include "startup/startup_entries.h"
#include "startup/startup_page_parts.h"
#include "startup/tab_refresh.h"
#include "ui/button_ex.h"
#include "ui/list_sort.h"
#include <commctrl.h>
#include <algorithm>
#include <memory>

namespace nv::startup {

namespace {

// Posted by RefreshWorker to the list window and handled through ListProc. Each one carries the
// generation that g.refresh held when StartRefresh began the read.
enum : UINT {
    kServiceRowsMessage = kServicesMessageFirst, // wParam: generation; lParam: ServiceBatch
    kServiceProgressMessage,                     // wParam: generation; lParam: rows read
    kServicesEndMessage,                         // wParam: generation
};

constexpr int kHelpTopic = 16;
// These are the buttons handed to TabRefresh and appended to the tab's controls; the help button
// is not among them.
constexpr int kButtons[] = {IDC_SERVICES_REFRESH, IDC_SERVICES_START,     IDC_SERVICES_STOP,   IDC_SERVICES_INSTALL,
                            IDC_SERVICES_DELETE,  IDC_SERVICES_AUTOMATIC, IDC_SERVICES_MANUAL, IDC_SERVICES_DISABLED};

struct ServiceBatch {
    std::vector<ServiceRow> rows;
};
struct RefreshRequest {
    HWND list = nullptr;
    unsigned generation = 0;
    int filter = 0;
};

// Changed on the window's thread by FillList and StartRefresh; the worker reads only refresh.scan,
// through load().
struct ServicesState {
    std::vector<ServiceRow> rows; // each row's index is its list item's key
    bool loaded = false;
    std::wstring status;
    TabRefresh refresh{ServicesTab, IDC_SERVICES_PROGRESS, {std::begin(kButtons), std::end(kButtons)}};
};
ServicesState g;

HWND List() {
    return StartupControl(IDC_SERVICES_LIST);
}

// A state outside 1 to 7 gives an empty text, not a missing string.
std::wstring StateText(DWORD state) {
    const int key = ServiceStateTextKey(state);
    return key ? LanguageText(L"STRT", key) : L"";
}

std::wstring StartTypeText(DWORD startType) {
    const int key = ServiceStartTypeTextKey(startType);
    return key ? LanguageText(L"STRT", key) : L"";
}

// The details of the service the list shows at that place (-1: none).
void ShowDetails(int item) {
    std::wstring summary, description, path;
    // KeyedRow goes from the list position through the item's key to g.rows, so a position need
    // not equal the row's index. A null result, as for item -1, blanks all three fields.
    if (const ServiceRow *listed = KeyedRow(List(), g.rows, item)) {
        const ServiceRow &row = *listed;
        summary = std::to_wstring(row.processId) + L" [ " + row.name + L" ] " + row.displayName + L" " +
                  StateText(row.state) + L" " + StartTypeText(row.startType);
        description = row.description;
        path = row.binaryPath;
    }
    SetWindowTextW(StartupControl(IDC_SERVICES_SUMMARY), summary.c_str());
    SetWindowTextW(StartupControl(IDC_SERVICES_DESCRIPTION), description.c_str());
    SetWindowTextW(StartupControl(IDC_SERVICES_PATH), path.c_str());
}

void FillList(std::vector<ServiceRow> rows) {
    // Running services first: the state column, descending, as the shared sort compares it.
    std::vector<std::pair<std::wstring, ServiceRow>> keyed;
    // Each row is paired with its state text, which is both the sort key and the text written to
    // column 3.
    keyed.reserve(rows.size());
    for (ServiceRow &row : rows)
        keyed.emplace_back(StateText(row.state), std::move(row));
    // stable_sort keeps the reading order among services that share a state text.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return CompareSortTexts(a.first, b.first) > 0; });
    HWND list = List();
    // Redraw is off while the list is emptied and refilled, and is turned back on once every row
    // is in.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    g.rows.clear();
    int running = 0;
    for (auto &[state, row] : keyed) {
        if (row.state == SERVICE_RUNNING) ++running;
        std::wstring id = std::to_wstring(row.processId), type = StartTypeText(row.startType);
        LVITEMW item{};
        // No image index is set, so the zero-initialised iImage shows image 0 of the list's small
        // image list.
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.pszText = id.data();
        // The key is the index the row will take in g.rows. A row the list refuses is skipped
        // without a push, so the next row reuses that key and keys keep matching indexes.
        const int index = AppendKeyedItem(list, item, static_cast<LPARAM>(g.rows.size()));
        if (index < 0) continue;
        ListView_SetItemText(list, index, 1, row.name.data());
        ListView_SetItemText(list, index, 2, row.displayName.data());
        ListView_SetItemText(list, index, 3, state.data());
        ListView_SetItemText(list, index, 4, type.data());
        ListView_SetItemText(list, index, 5, row.description.data());
        ListView_SetItemText(list, index, 6, row.binaryPath.data());
        g.rows.push_back(std::move(row));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // FormatText fills the text's placeholders with the running count first, then the number of
    // rows listed.
    g.status = FormatText(LanguageText(L"STRT", 118),
                          {static_cast<long long>(running), static_cast<long long>(g.rows.size())});
    // Written to the status bar only while this tab shows; ServicesStatus puts it back later.
    if (ShowingStartupTab(ServicesTab)) SetStatusText(1, g.status.c_str());
    // After the sort, the first list position holds a service of the highest-sorting state.
    ShowDetails(g.rows.empty() ? -1 : 0);
}

// ---- the worker -----------------------------------------------------------------------------------------

void RefreshWorker(WorkerScope, RefreshRequest request) {
    auto batch = std::make_unique<ServiceBatch>();
    // Runs on the worker thread. The lambda touches only request, the worker's own copy, and the
    // atomic scan state in g.
    batch->rows = ReadServiceRows(request.filter, [&request](size_t done, size_t total) {
        // A progress message goes out every 16 rows, with done and total packed as two 16-bit
        // halves: row 32 of 250 posts a low word of 32 and a high word of 250.
        if (done % 16 == 0)
            PostPatiently(request.list, kServiceProgressMessage, request.generation,
                          static_cast<LPARAM>(MAKELONG(done, total)));
        // Returning false makes ReadServiceRows stop after this row.
        return g.refresh.scan.load() != ScanStates::StopRequested;
    });
    // The rows read so far are posted even after a stop request; the end message then follows.
    PostPayload(request.list, kServiceRowsMessage, request.generation, std::move(batch));
    PostEnd(request.list, kServicesEndMessage, request.generation, 0);
}

void StartRefresh() {
    // When BeginTabRefresh declines, the list, rows and details are left as they are.
    if (!BeginTabRefresh(g.refresh)) return;
    // The default filter 0 lists SERVICE_WIN32 services under title 101.
    const int filter = ReadSettingInt(L"OPTIONS", L"Services", 0);
    SetWindowTextW(StartupControl(IDC_SERVICES_GROUP), LanguageText(L"STRT", ServiceGroupTitleKey(filter)).c_str());
    // g.rows is emptied together with the list, so no list key points at a row from the earlier
    // read.
    ListView_DeleteAllItems(List());
    g.rows.clear();
    ShowDetails(-1);
    // If the worker cannot start, no end message will come, so EndTabRefresh closes the refresh
    // that BeginTabRefresh opened.
    if (!StartWorker(RefreshWorker, RefreshRequest{List(), g.refresh.generation, filter})) EndTabRefresh(g.refresh);
}

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Exceptions from the refresh handling, FillList included, are caught so that none leaves the
    // window procedure.
    try {
        const auto fill = [](ServiceBatch &payload) { FillList(std::move(payload.rows)); };
        if (HandleTabRefreshMessage<ServiceBatch>(g.refresh, kServiceRowsMessage, message, wParam, lParam, fill,
                                                  StartRefresh))
            return 0;
    } catch (...) {
        return 0;
    }
    // Messages the refresh handling does not take go on to the list's own procedure.
    return DefSubclassProc(window, message, wParam, lParam);
}

// ---- the operations -------------------------------------------------------------------------------------

const ServiceRow *SelectedRow() {
    return SelectedKeyedRow(List(), g.rows);
}

// The question is the lead text, the service name and the trail text, joined by blanks.
std::wstring Question(int leadKey, const std::wstring &name, int trailKey) {
    return LanguageText(L"STRT", leadKey) + L" " + name + L" " + LanguageText(L"STRT", trailKey);
}

void Tell(const ServiceOutcome &outcome) {
    // Text key 0 means there is nothing to tell, as after a successful start type change.
    if (!outcome.textKey) return;
    Ask(Host().mainWindow, LanguageText(L"STRT", outcome.textKey), LanguageText(L"STRT", outcome.success ? 126 : 100),
        MB_OK | MB_ICONWARNING);
}

ServiceOutcome RunOperation(const std::function<ServiceOutcome()> &operation) {
    ServiceOutcome outcome;
    // outcome is written by reference inside RunHandlingMessages and read after it returns.
    RunHandlingMessages([&] { outcome = operation(); }, Host().mainWindow);
    return outcome;
}

// Asks about the selected service, then runs the operation on its name; the list is read again afterwards.
void OnSelected(int leadKey, int trailKey, ServiceOutcome (*operation)(const std::wstring &)) {
    const ServiceRow *row = SelectedRow();
    if (!row) {
        Ask(Host().mainWindow, LanguageText(L"STRT", 119), LanguageText(L"STRT", 95), MB_OK | MB_ICONWARNING);
        return;
    }
    // The name is copied because the question and the operation let window messages through. A
    // rows message can then refill g.rows and leave row pointing at a removed element.
    const std::wstring name = row->name;
    if (Ask(Host().mainWindow, Question(leadKey, name, trailKey), LanguageText(L"STRT", 1),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Tell(RunOperation([&] { return operation(name); }));
    // The list is read again whatever the outcome, even when changed is false.
    StartRefresh();
}

void OnStartType(DWORD startType) {
    const ServiceRow *row = SelectedRow();
    if (!row) {
        Ask(Host().mainWindow, LanguageText(L"STRT", 119), LanguageText(L"STRT", 95), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::wstring name = row->name;
    if (Ask(Host().mainWindow, Question(145, name, 146), LanguageText(L"STRT", 1), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Runs directly on the window's thread, not through RunOperation.
    const ServiceOutcome outcome = SetServiceStartType(name, startType);
    Tell(outcome);
    // SetServiceStartType marks every one of its returns changed, so the list is read again after
    // each attempt.
    if (outcome.changed) StartRefresh();
}

void OnInstall() {
    // A cancelled file choice does nothing.
    const std::optional<std::wstring> path = ChooseExistingFile(LanguageText(L"STRT", 130));
    if (!path) return;
    Tell(InstallServiceProgram(*path));
    StartRefresh();
}

void SearchTheWeb() {
    // With nothing selected, no search is opened.
    if (const ServiceRow *row = SelectedRow())
        RunProgram(WebSearchTermAddress(ServiceSearchTerm(*row)), L"", L"open", L"");
}

} // namespace

ScanState &ServicesScanState() {
    return g.refresh.scan;
}

void CreateServicesTab(std::vector<int> &controls) {
    RegisterWorkerState(g.refresh.scan);
    CreateGroupBox(IDC_SERVICES_GROUP, LanguageText(L"STRT", 88).c_str());
    // There are seven columns: column 0 holds the process id, and columns 1 to 6 hold the texts
    // FillList writes.
    HWND list = CreateReportList(IDC_SERVICES_LIST, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"STRT",
                                 {{42, 60}, {43, 100}, {44, 200}, {45, 120}, {46, 120}, {47, 700}, {48, 400}});
    if (list) {
        ListView_SetImageList(list, SmallIconList(IDI_SERVICE_ROW, 1, 0), LVSIL_SMALL);
        // The subclass is where the worker's posted messages are handled; it is set only when the
        // list was created.
        SetWindowSubclass(list, ListProc, 0, 0);
    }
    // These are three read-only edits for the details; only the description wraps and scrolls
    // vertically.
    for (int id : {IDC_SERVICES_SUMMARY, IDC_SERVICES_DESCRIPTION, IDC_SERVICES_PATH})
        CreatePageControl(WC_EDITW, L"",
                          WS_BORDER | ES_READONLY | ES_AUTOHSCROLL |
                              (id == IDC_SERVICES_DESCRIPTION ? ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL : 0),
                          id);
    CreatePageButtons(L"STRT", {{IDC_SERVICES_REFRESH, 4, 30, false},
                                {IDC_SERVICES_START, 32003, 31, false},
                                {IDC_SERVICES_STOP, 32004, 32, false},
                                {IDC_SERVICES_INSTALL, 33, 34, false},
                                {IDC_SERVICES_DELETE, 12, 35, false},
                                {IDC_SERVICES_AUTOMATIC, 36, 37, false},
                                {IDC_SERVICES_MANUAL, 38, 39, false},
                                {IDC_SERVICES_DISABLED, 40, 41, false}});
    CreateHelpButton(IDC_SERVICES_HELP);
    for (auto [id, icon] : {std::pair{IDC_SERVICES_REFRESH, IDI_STARTUP_REFRESH},
                            {IDC_SERVICES_START, IDI_SERVICE_START},
                            {IDC_SERVICES_STOP, IDI_SERVICE_STOP},
                            {IDC_SERVICES_INSTALL, IDI_SERVICE_INSTALL},
                            {IDC_SERVICES_DELETE, IDI_SERVICE_DELETE}})
        SetButtonIcon(StartupControl(id), icon, 16);
    // The progress bar is created hidden and with no size, under the id given to TabRefresh.
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, Host().mainWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SERVICES_PROGRESS)), Host().instance, nullptr);
    // The tab's controls are listed in order: group, list, the three detail edits, then kButtons,
    // then help.
    controls = {IDC_SERVICES_GROUP, IDC_SERVICES_LIST, IDC_SERVICES_SUMMARY, IDC_SERVICES_DESCRIPTION,
                IDC_SERVICES_PATH};
    controls.insert(controls.end(), std::begin(kButtons), std::end(kButtons));
    controls.push_back(IDC_SERVICES_HELP);
}

void LayoutServicesTab() {
    // Extra size goes to the group and list. Controls below them move down by h, and the help
    // button moves right by w. With w 100 and h 50, the list is 783 by 346 and the first button
    // row sits at y 520.
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_SERVICES_GROUP, 116, 36, 703 + w, 326 + h);
    PlaceControl(IDC_SERVICES_LIST, 126, 56, 683 + w, 296 + h);
    PlaceControl(IDC_SERVICES_SUMMARY, 116, 368 + h, 703 + w, 22);
    PlaceControl(IDC_SERVICES_DESCRIPTION, 116, 394 + h, 703 + w, 40);
    PlaceControl(IDC_SERVICES_PATH, 116, 438 + h, 703 + w, 22);
    const struct {
        int id, x, y, width;
    } places[] = {{IDC_SERVICES_REFRESH, 116, 470, 112}, {IDC_SERVICES_START, 234, 470, 112},
                  {IDC_SERVICES_STOP, 352, 470, 112},    {IDC_SERVICES_INSTALL, 470, 470, 112},
                  {IDC_SERVICES_DELETE, 588, 470, 112},  {IDC_SERVICES_AUTOMATIC, 116, 510, 112},
                  {IDC_SERVICES_MANUAL, 234, 510, 112},  {IDC_SERVICES_DISABLED, 352, 510, 112},
                  {IDC_SERVICES_HELP, 707 + w, 510, 112}};
    for (const auto &place : places)
        PlaceControl(place.id, place.x, place.y + h, place.width, 30);
}

void RefreshServices() {
    StartRefresh();
}

void LoadServicesOnce() {
    // Only the first call reads the list; later calls leave it as it is.
    if (g.loaded) return;
    g.loaded = true;
    StartRefresh();
}

void ServicesStatus() {
    // Only when no scan runs, so the count from the last fill is not written while a read is in
    // progress.
    if (ShowingStartupTab(ServicesTab) && g.refresh.scan.load() == ScanStates::Idle) SetStatusText(1, g.status.c_str());
}

bool ServicesCommand(WORD id) {
    switch (id) {
    case IDC_SERVICES_REFRESH: StartRefresh(); return true;
    case IDC_SERVICES_START: OnSelected(120, 121, StartServiceNamed); return true;
    case IDC_SERVICES_STOP: OnSelected(122, 123, StopServiceNamed); return true;
    case IDC_SERVICES_DELETE: OnSelected(124, 125, DeleteServiceNamed); return true;
    case IDC_SERVICES_INSTALL: OnInstall(); return true;
    case IDC_SERVICES_AUTOMATIC: OnStartType(SERVICE_AUTO_START); return true;
    case IDC_SERVICES_MANUAL: OnStartType(SERVICE_DEMAND_START); return true;
    case IDC_SERVICES_DISABLED: OnStartType(SERVICE_DISABLED); return true;
    case IDC_SERVICES_HELP: OpenHelp(Host().mainWindow, kHelpTopic); return true;
    case IDM_SERVICES_WEB_SEARCH: SearchTheWeb(); return true;
    default: return false;
    }
}

bool ServicesNotify(NMHDR *header) {
    if (header->idFrom != IDC_SERVICES_LIST) return false;
    if (header->code == NM_CLICK) {
        const int item = reinterpret_cast<NMITEMACTIVATE *>(header)->iItem;
        // A click on empty space (iItem -1) leaves the details as they are.
        if (item >= 0) ShowDetails(item);
    } else if (header->code == LVN_ITEMCHANGED) {
        const auto *change = reinterpret_cast<NMLISTVIEW *>(header);
        // Only a change into the selected state shows details; losing the selection or a focus
        // change does not.
        if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
            !(change->uOldState & LVIS_SELECTED))
            ShowDetails(change->iItem);
    }
    // Every notification from the list counts as handled.
    return true;
}

bool ServicesContextMenu(HWND control, POINT screen) {
    if (control != List()) return false;
    // With nothing selected, the menu is not shown, but the event is still taken.
    if (!SelectedRow()) return true;
    // A position of (-1, -1) comes with a context menu opened from the keyboard, so the menu opens
    // at the cursor instead.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    ShowListMenu({{IDM_SERVICES_WEB_SEARCH, L"STRT", 166}}, L"Services", screen);
    return true;
}

} // namespace nv::startup
