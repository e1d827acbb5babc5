// The startup list tab of the Startup Control page: every entry of the ticked locations with its tick
// (enabled or not), refresh, apply, add, edit, delete, double-click, the context menu with the web search,
// properties and Task Manager, and the version columns with each program's icon, filled by a worker.
// Each row keeps the entry it was listed from (its location, place and value), so apply moves exactly the
// rows whose tick differs from where they were found.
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
#include "platform/shell_link.h"
#include "res/resource.h"
#include "startup/startup_page_parts.h"
#include "ui/button_ex.h"
#include <commctrl.h>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace nv::startup {

namespace {

// The two messages the version worker posts to the list window. ListProc, which CreateStartupList
// installs on the list, handles them on the UI thread.
enum : UINT {
    kVersionRowsMessage = kStartupMessageFirst, // lParam: VersionBatch
    kVersionsEndMessage,                        // wParam: the generation the worker filled
};

constexpr int kHelpTopic = 16;
// These buttons are disabled while RefreshStartupList reads the locations, so no click acts on a
// half-filled list.
constexpr int kListButtons[] = {IDC_STARTUP_REFRESH, IDC_STARTUP_APPLY, IDC_STARTUP_ADD, IDC_STARTUP_EDIT,
                                IDC_STARTUP_DELETE};

// One row's version columns as the worker found them. id is the row's lParam, and icon is empty
// for every row after the first that names the same file.
struct VersionRow {
    LPARAM id = 0;
    std::wstring file, description, company;
    HICON icon = nullptr;
};
// The rows posted in one message; generation tells OnVersionRows whether they belong to the
// current list. The destructor frees every icon still held, so a batch dropped as stale frees all
// of its icons, and OnVersionRows clears row.icon for each icon it hands to the cache.
struct VersionBatch {
    unsigned generation = 0;
    std::vector<VersionRow> rows;
    ~VersionBatch() {
        for (VersionRow &row : rows)
            if (row.icon) DestroyIcon(row.icon);
    }
};
// What the worker reads. The commands are copied up to their first NUL, so the worker never
// touches g.rows, which a refresh clears on the UI thread.
struct VersionRequest {
    HWND list = nullptr;
    unsigned generation = 0;
    std::vector<std::pair<LPARAM, std::wstring>> commands;
};

// The page's state. Only the UI thread uses it, except versions, which the worker polls for a stop
// request.
struct ListState {
    std::vector<StartupEntry> rows; // indexed by each list item's lParam
    unsigned generation = 0;        // counts refreshes; version results of an older one are dropped
    bool loaded = false;            // the list was read once in this run
    bool filling = false;           // rows are being added: their ticks are no user's changes
    bool versionsFilled = false;    // the version columns were filled once: every refresh fills them again
    bool versionsPending = false;   // a refresh came while the worker ran
    ScanState versions{ScanStates::Idle};
    FileIconCache icons;
};
ListState g;

HWND List() {
    return StartupControl(IDC_STARTUP_LIST);
}

void EnableListButtons(bool enable) {
    for (int id : kListButtons)
        EnableWindow(StartupControl(id), enable);
}

int ItemOf(LPARAM id) {
    return ItemOfKey(List(), id);
}

StartupEntry *RowEntry(int item) {
    return KeyedRow(List(), g.rows, item);
}

std::vector<int> SelectedItems() {
    return PickedItems(List(), RowPick::Selected);
}

// Appends entry to g.rows and to the list. The item's lParam is the entry's index, so the first
// row of a refresh gets 0 and the second gets 1. The entry stays in g.rows even when the list
// refuses the item, so later ids still equal their index.
void AddRow(const StartupEntry &entry) {
    HWND list = List();
    const LPARAM id = static_cast<LPARAM>(g.rows.size());
    g.rows.push_back(entry);
    // A name or command may hold NULs (registry data): the list shows them up to the first.
    std::wstring name = entry.name.c_str(), command = entry.command.c_str(), location = LocationName(entry.location);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.pszText = name.data();
    // The location's icon shows until the worker finds the program's own icon.
    item.iImage = StartupLocations()[entry.location].icon;
    const int index = AppendKeyedItem(list, item, id);
    if (index < 0) return;
    ListView_SetItemText(list, index, 1, command.data());
    ListView_SetItemText(list, index, 2, location.data());
    // Setting this tick raises LVN_ITEMCHANGED. RefreshStartupList sets g.filling around the adds
    // so that StartupListNotify ignores it.
    ListView_SetCheckState(list, index, entry.enabled);
}

// ---- the version columns ------------------------------------------------------------------------------

void VersionWorker(WorkerScope, VersionRequest request) {
    ShellLinkScope com; // the shell's icons need COM on this thread
    // Many rows name the same program: its version resource is read and its icon loaded once per run.
    std::unordered_map<std::wstring, VersionStrings> versions;
    std::unordered_set<std::wstring> iconsLoaded;
    auto batch = std::make_unique<VersionBatch>();
    batch->generation = request.generation;
    for (const auto &[id, command] : request.commands) {
        // StartVersionColumns asks for a stop when a refresh comes mid-run. The rows read so far
        // are still posted, and the end message then lets the worker start again.
        if (VersionColumnsState().load() == ScanStates::StopRequested) break;
        VersionRow row;
        row.id = id;
        row.file = ProgramFileOf(command);
        if (!row.file.empty()) {
            std::wstring key = row.file;
            // The key is upper-cased so that paths differing only in case share one version read
            // and one icon.
            CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
            auto known = versions.find(key);
            if (known == versions.end()) known = versions.emplace(key, ReadVersionStrings(row.file)).first;
            row.description = known->second.description;
            row.company = known->second.company;
            // Only the first row naming a file carries its icon. Its batch is posted no later than
            // the batches of later rows, so OnVersionRows has already cached the icon when it
            // meets those rows.
            if (iconsLoaded.insert(key).second) row.icon = LoadSmallFileIcon(row.file);
        }
        batch->rows.push_back(std::move(row));
        // Every 64 rows go out in one message, so the columns fill while the worker still runs.
        // batch is replaced because PostPayload takes ownership of it.
        if (batch->rows.size() >= 64) {
            PostPayload(request.list, kVersionRowsMessage, 0, std::move(batch));
            batch = std::make_unique<VersionBatch>();
            batch->generation = request.generation;
        }
    }
    if (!batch->rows.empty()) PostPayload(request.list, kVersionRowsMessage, 0, std::move(batch));
    // Posted after a stop too, so OnVersionsEnd puts the state back to Idle.
    PostEnd(request.list, kVersionsEndMessage, request.generation, 0);
}

// Fills the version columns for the current rows on a worker. If a worker still runs, this only
// asks it to stop and marks a rerun, and OnVersionsEnd starts that rerun with the rows of that
// moment. A refresh therefore never has two workers running.
void StartVersionColumns() {
    g.versionsFilled = true;
    if (g.versions.load() != ScanStates::Idle) {
        g.versionsPending = true;
        g.versions.store(ScanStates::StopRequested);
        return;
    }
    VersionRequest request;
    request.list = List();
    request.generation = g.generation;
    for (size_t id = 0; id < g.rows.size(); ++id)
        request.commands.emplace_back(static_cast<LPARAM>(id), g.rows[id].command.c_str());
    g.versions.store(ScanStates::Running);
    // If the worker can't start, the state goes back to Idle so that the next refresh can try
    // again.
    if (!StartWorker(VersionWorker, std::move(request))) g.versions.store(ScanStates::Idle);
}

void OnVersionRows(std::unique_ptr<VersionBatch> batch) {
    // A batch from before the last refresh holds ids of rows that are gone. It is dropped here,
    // and its destructor frees its icons.
    if (!batch || batch->generation != g.generation) return;
    HWND list = List();
    for (VersionRow &row : batch->rows) {
        const int item = ItemOf(row.id);
        if (item < 0) continue;
        ListView_SetItemText(list, item, 3, row.description.data());
        ListView_SetItemText(list, item, 4, row.company.data());
        if (row.file.empty()) continue;
        int image = -1;
        // A file already in the cache reuses its image. Otherwise the row's icon moves to the
        // cache, and row.icon is cleared so the batch's destructor leaves it alone.
        if (!g.icons.Find(row.file, image)) {
            image = g.icons.Add(row.file, row.icon);
            row.icon = nullptr;
        }
        if (image >= 0) {
            LVITEMW update{};
            update.mask = LVIF_IMAGE;
            update.iItem = item;
            update.iImage = image;
            ListView_SetItem(list, &update);
        }
    }
}

// Runs when a worker's end message arrives. If a refresh came meanwhile, the worker starts again
// for the new rows.
void OnVersionsEnd() {
    g.versions.store(ScanStates::Idle);
    if (g.versionsPending) {
        g.versionsPending = false;
        StartVersionColumns();
    }
}

// Subclass procedure of the list, which receives the worker's batches and its end. An exception
// thrown while handling them is caught here and goes no further than the window procedure.
LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    try {
        if (message == kVersionRowsMessage) {
            OnVersionRows(TakePayload<VersionBatch>(lParam));
            return 0;
        }
        if (message == kVersionsEndMessage) {
            OnVersionsEnd();
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// ---- progress over the status bar ---------------------------------------------------------------------

void StartProgress(int range, bool show) {
    HWND bar = StartupControl(IDC_STARTUP_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE32, 0, range);
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    if (show) {
        ShowWindow(bar, SW_SHOWNA);
        UpdateWindow(bar);
    }
}

void StepProgress() {
    SendMessageW(StartupControl(IDC_STARTUP_PROGRESS), PBM_STEPIT, 0, 0);
}

void EndProgress() {
    ShowWindow(StartupControl(IDC_STARTUP_PROGRESS), SW_HIDE);
}

// ---- apply and delete ---------------------------------------------------------------------------------

std::wstring RowLabel(const StartupEntry &entry) {
    return std::wstring(entry.name.c_str()) + L" (" + LocationName(entry.location) + L")";
}

struct ApplyResult {
    std::vector<std::wstring> kept;   // names left in place because the other place holds the same name
    std::vector<std::wstring> linked; // names left in place because the twin folder is a link
    bool failed = false;
};

// Moves every row whose tick differs from the place it was listed from; the row then knows its new place.
ApplyResult ApplyRows() {
    ApplyResult result;
    HWND list = List();
    for (int item = 0, count = ListView_GetItemCount(list); item < count; ++item) {
        StartupEntry *listed = RowEntry(item);
        if (!listed) continue;
        StartupEntry &entry = *listed;
        const bool ticked = ListView_GetCheckState(list, item) != FALSE;
        // Rows whose tick matches their place are skipped, so a second call moves nothing twice.
        if (ticked == entry.enabled) continue;
        switch (MoveEntry(PlaceOf(entry.location), entry, ticked)) {
        // Only a finished move updates entry.enabled. A row that was kept, linked or failed still
        // names the place it was read from.
        case EntryChange::Done: entry.enabled = ticked; break;
        case EntryChange::NameTaken: result.kept.push_back(RowLabel(entry)); break;
        case EntryChange::TwinIsLink: result.linked.push_back(RowLabel(entry)); break;
        case EntryChange::Failed: result.failed = true; break;
        default: break;
        }
    }
    return result;
}

void TellApplyResult(const ApplyResult &result) {
    // Each non-empty list gets its own warning with one name per line: kept names use text 191 and
    // linked names use text 196.
    for (const auto &[names, key] : {std::pair{&result.kept, 191}, std::pair{&result.linked, 196}}) {
        if (names->empty()) continue;
        std::wstring lines;
        for (const std::wstring &name : *names)
            lines += L"\n" + name;
        Ask(Host().mainWindow, FormatText(LanguageText(L"STRT", key), {lines}), LanguageText(L"STRT", 95),
            MB_OK | MB_ICONWARNING);
    }
    if (result.failed)
        Ask(Host().mainWindow, LanguageText(L"STRT", 194), LanguageText(L"STRT", 95), MB_OK | MB_ICONWARNING);
}

void ApplyTicks() {
    // Applies only after a yes. On no, the status line shows the tick count again.
    if (Ask(Host().mainWindow, LanguageText(L"STRT", 0), LanguageText(L"STRT", 1), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
        StartupCountStatus();
        return;
    }
    ShowBusyBar();
    const ApplyResult result = ApplyRows();
    Ask(Host().mainWindow, LanguageText(L"STRT", 2), LanguageText(L"STRT", 3), MB_OK | MB_ICONWARNING);
    TellApplyResult(result);
    // Rereading rebuilds every row from where its entry now is, and it moves to a new generation.
    RefreshStartupList();
}

void DeleteSelected() {
    // The items are taken before ApplyRows runs; ApplyRows changes no list items, so these indexes
    // stay valid.
    const std::vector<int> items = SelectedItems();
    if (items.empty()) {
        Ask(Host().mainWindow, LanguageText(L"STRT", 148), LanguageText(L"STRT", 95), MB_OK | MB_ICONWARNING);
        return;
    }
    std::wstring question;
    if (items.size() == 1) {
        const StartupEntry *entry = RowEntry(items[0]);
        if (!entry) return;
        question =
            FormatText(LanguageText(L"STRT", 149), {std::wstring(entry->name.c_str()), LocationName(entry->location)});
    } else {
        question = FormatText(LanguageText(L"STRT", 150), {static_cast<long long>(items.size())});
    }
    if (Ask(Host().mainWindow, question, LanguageText(L"STRT", 1), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The ticks are applied first, so each entry is deleted from where it now is.
    ApplyResult result = ApplyRows();
    const bool several = items.size() > 1;
    // The progress bar shows only when more than one entry is deleted.
    if (several) StartProgress(static_cast<int>(items.size()), true);
    for (int item : items) {
        // Only a linked twin or a failure is reported; any other result is passed over silently.
        if (const StartupEntry *entry = RowEntry(item)) switch (DeleteEntry(PlaceOf(entry->location), *entry)) {
            case EntryChange::TwinIsLink: result.linked.push_back(RowLabel(*entry)); break;
            case EntryChange::Failed: result.failed = true; break;
            default: break;
            }
        if (several) {
            StepProgress();
            Sleep(1);
        }
    }
    if (several) EndProgress();
    TellApplyResult(result);
    RefreshStartupList();
}

// ---- the row actions ----------------------------------------------------------------------------------

const StartupEntry *SelectedEntry() {
    // Only the first selected row is returned, so edit, web search and properties act on it alone.
    const int item = ListView_GetNextItem(List(), -1, LVNI_SELECTED);
    return item >= 0 ? RowEntry(item) : nullptr;
}

void EditSelected() {
    const StartupEntry *entry = SelectedEntry();
    if (!entry) {
        Ask(Host().mainWindow, LanguageText(L"STRT", 148), LanguageText(L"STRT", 95), MB_OK | MB_ICONWARNING);
        return;
    }
    // The dialog gets a copy, so g.rows keeps the listed entry whatever the dialog changes. The
    // list is reread only when the dialog returns true.
    const StartupEntry copy = *entry;
    if (RunEntryDialog(&copy)) RefreshStartupList();
}

// Opens the folder up to the command's last backslash. For example, "C:\Tools\run.exe" -min gives
// C:\Tools once the leading quote is dropped.
void OpenRowFolder(int item) {
    const StartupEntry *entry = RowEntry(item);
    if (!entry) return;
    const std::wstring command = entry->command.c_str();
    const size_t slash = command.find_last_of(L'\\');
    if (slash == std::wstring::npos) {
        // When the command has no backslash, the properties verb is run on the command as it
        // stands.
        if (!command.empty()) RunProgram(command, L"", L"properties", L"");
        return;
    }
    std::wstring folder = command.substr(0, slash);
    // A folder that begins with % is not opened.
    if (folder.empty() || folder[0] == L'%') return;
    if (folder[0] == L'"') folder.erase(0, 1);
    RunProgram(folder, L"", L"explore", L"");
}

void SearchTheWeb() {
    if (const StartupEntry *entry = SelectedEntry())
        RunProgram(WebSearchAddress(entry->command.c_str()), L"", L"open", L"");
}

void ShowProperties() {
    if (const StartupEntry *entry = SelectedEntry())
        RunProgram(ProgramFileOf(entry->command.c_str()), L"", L"properties", L"");
}

} // namespace

// The Help button with its tooltip. It is created with no size, and the layout places it.
void CreateHelpButton(int id) {
    if (HWND help = CreateButtonEx(LanguageText(L"FILE", 16).c_str(), BxTabStop | static_cast<DWORD>(Host().buttonLook),
                                   0, 0, 0, 0, Host().mainWindow, id))
        SetButtonTooltip(help, LanguageText(L"STRT", 15).c_str());
}

ScanState &VersionColumnsState() {
    return g.versions;
}

void CreateStartupList() {
    RegisterWorkerState(g.versions);
    CreateGroupBox(IDC_STARTUP_LIST_GROUP, LanguageText(L"STRT", 86).c_str());
    HWND list = CreateReportList(IDC_STARTUP_LIST, LVS_SHOWSELALWAYS,
                                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"STRT",
                                 {{16, 190}, {17, 430}, {18, 300}, {47, 300}, {168, 300}});
    if (list) {
        // The fourteen location icons come first; the programs' own icons follow as they are found.
        HIMAGELIST images = MakeLocationImages(16);
        ListView_SetImageList(list, images, LVSIL_SMALL);
        // The icon cache shares this image list, so programs' icons are appended after the
        // location icons and rows refer to them by index.
        g.icons.Attach(images);
        // This subclass is what receives the messages the worker posts to the list.
        SetWindowSubclass(list, ListProc, 0, 0);
    }
    CreatePageButtons(L"STRT", {{IDC_STARTUP_REFRESH, 4, 5, false},
                                {IDC_STARTUP_APPLY, 6, 7, false},
                                {IDC_STARTUP_ADD, 8, 9, false},
                                {IDC_STARTUP_EDIT, 10, 11, false},
                                {IDC_STARTUP_DELETE, 12, 13, false}});
    CreateHelpButton(IDC_STARTUP_HELP);
    SetButtonIcon(StartupControl(IDC_STARTUP_REFRESH), IDI_STARTUP_REFRESH, 16);
    SetButtonIcon(StartupControl(IDC_STARTUP_APPLY), IDI_STARTUP_APPLY, 16);
    // The progress bar starts hidden (it has no WS_VISIBLE); StartProgress shows it.
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, Host().mainWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STARTUP_PROGRESS)), Host().instance, nullptr);
}

void LayoutStartupList() {
    // extraWidth and extraHeight grow the group and the list. Buttons are 112 wide at a step of
    // 118, so the fifth starts at 116 + 4 × 118 = 588, and Help follows the right edge.
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_STARTUP_LIST_GROUP, 116, 36, 703 + w, 472 + h);
    PlaceControl(IDC_STARTUP_LIST, 126, 56, 683 + w, 442 + h);
    int x = 116;
    for (int id : {IDC_STARTUP_REFRESH, IDC_STARTUP_APPLY, IDC_STARTUP_ADD, IDC_STARTUP_EDIT, IDC_STARTUP_DELETE}) {
        PlaceControl(id, x, 516 + h, 112, 30);
        x += 118;
    }
    PlaceControl(IDC_STARTUP_HELP, 707 + w, 516 + h, 112, 30);
}

// Rebuilds the list from every ticked location. The buttons are disabled and redraw is off while
// rows are added. The progress bar takes one step per location and is shown only when the list tab
// is in view.
void RefreshStartupList() {
    HWND list = List();
    const bool shown = ShowingStartupTab(ListTab);
    EnableListButtons(false);
    StartProgress(17, shown);
    if (shown) SetStatusText(1, ReadLanguageText(L"REG", 181));
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    g.filling = true;
    ListView_DeleteAllItems(list);
    g.rows.clear();
    // After this increment, version batches from the earlier list fail the generation check in
    // OnVersionRows.
    ++g.generation;
    for (int location = 0; location < kStartupLocationCount; ++location) {
        if (LocationTicked(location))
            for (const StartupEntry &entry : ReadPlace(PlaceOf(location)))
                AddRow(entry);
        StepProgress();
    }
    g.filling = false;
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // The version columns are refilled only once they were filled before; the first load starts
    // them from LoadStartupListOnce.
    if (g.versionsFilled) StartVersionColumns();
    StartupCountStatus();
    EnableListButtons(true);
    EndProgress();
}

// Puts the count of ticked rows and the count of all rows in status part 1. It does nothing while
// another tab is shown.
void StartupCountStatus() {
    if (!ShowingStartupTab(ListTab)) return;
    HWND list = List();
    SetStatusText(1, FormatText(LanguageText(L"STRT", 147), {static_cast<long long>(CountTickedRows(list)),
                                                             static_cast<long long>(ListView_GetItemCount(list))})
                         .c_str());
}

// On the first visit, reads the list and then starts the version columns; every later refresh
// refills them.
void LoadStartupListOnce() {
    if (g.loaded) return;
    g.loaded = true;
    RefreshStartupList();
    StartVersionColumns();
}

// Handles the tab's buttons and its context menu items, and returns false for any other id.
bool StartupListCommand(WORD id) {
    switch (id) {
    case IDC_STARTUP_REFRESH: RefreshStartupList(); return true;
    case IDC_STARTUP_APPLY: ApplyTicks(); return true;
    case IDC_STARTUP_ADD:
        if (RunEntryDialog(nullptr)) RefreshStartupList();
        return true;
    case IDC_STARTUP_EDIT: EditSelected(); return true;
    case IDC_STARTUP_DELETE: DeleteSelected(); return true;
    case IDC_STARTUP_HELP: OpenHelp(Host().mainWindow, kHelpTopic); return true;
    case IDM_STARTUP_WEB_SEARCH: SearchTheWeb(); return true;
    case IDM_STARTUP_PROPERTIES: ShowProperties(); return true;
    case IDM_STARTUP_TASK_MANAGER: RunProgram(SystemProgramPath(L"taskmgr.exe"), L"", L"open", L""); return true;
    default: return false;
    }
}

// Every notification from the list counts as handled. Activating a row opens its folder, and a
// tick change made outside a refill updates the count.
bool StartupListNotify(NMHDR *header) {
    if (header->idFrom != IDC_STARTUP_LIST) return false;
    if (header->code == LVN_ITEMACTIVATE) {
        const int item = reinterpret_cast<NMITEMACTIVATE *>(header)->iItem;
        if (item >= 0) OpenRowFolder(item);
    } else if (header->code == LVN_ITEMCHANGED) {
        const auto *change = reinterpret_cast<NMLISTVIEW *>(header);
        if (!g.filling && TickChange(*change)) StartupCountStatus();
    }
    return true;
}

bool StartupListContextMenu(HWND control, POINT screen) {
    if (control != List()) return false;
    // With no selected row, no menu opens, but the request still counts as handled.
    if (!SelectedEntry()) return true;
    // A menu opened from the keyboard arrives as (-1, -1), so it opens at the mouse pointer
    // instead.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    ShowListMenu({{IDM_STARTUP_WEB_SEARCH, L"STRT", 166},
                  {IDM_STARTUP_PROPERTIES, L"STRT", 167},
                  {0, nullptr, 0},
                  {IDC_STARTUP_ADD, L"STRT", 8},
                  {IDC_STARTUP_EDIT, L"STRT", 10},
                  {IDC_STARTUP_DELETE, L"STRT", 12},
                  {0, nullptr, 0},
                  {IDC_STARTUP_REFRESH, L"STRT", 5},
                  {IDM_STARTUP_TASK_MANAGER, L"STRT", 165}},
                 L"Startup", screen);
    return true;
}

} // namespace nv::startup
