// The installed-software list: filled by a worker that reaches it only through messages posted to the
// list (rows in batches, each program's icon loaded once per fill), one fill at a time with one more
// queued when asked for meanwhile; uninstall, delete ticked entries with undo, refresh, find, the Control
// Panel's programs list, Registry Editor and help.
#include "app/installed_view.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/find_dialog.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/undo_store.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/file_info.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "res/resource.h"
#include "ui/list_sort.h"
#include "app/installed_software.h"
#include <memory>

namespace nv::uninst {

namespace {

// These are private messages that the fill worker posts to the list and ListProc handles. Each one
// carries the fill's run number, and ListProc drops any whose run is no longer g.run, so after a
// refresh or a new main window an older fill's late messages change nothing.
enum : UINT {
    kRangeMessage = kInstalledMessageFirst, // wParam: run, lParam: the number of entries of both keys
    kRowsMessage,                           // lParam: FillBatch *
    kFilledMessage,                         // wParam: run
};

constexpr int kHelpTopic = 15;
// The batch size handed to ListUninstallEntries; each batch costs one posted message and one
// redraw pause in AddRows.
constexpr size_t kBatchRows = 32;
// The buttons disabled while a fill runs; Programs, Open and Help stay usable.
constexpr int kFillButtons[] = {IDC_INSTALLED_UNINSTALL, IDC_INSTALLED_DELETE, IDC_INSTALLED_REFRESH,
                                IDC_INSTALLED_FIND};
constexpr int kViewControls[] = {IDC_INSTALLED_GROUP,    IDC_INSTALLED_LIST,    IDC_INSTALLED_UNINSTALL,
                                 IDC_INSTALLED_DELETE,   IDC_INSTALLED_REFRESH, IDC_INSTALLED_FIND,
                                 IDC_INSTALLED_PROGRAMS, IDC_INSTALLED_OPEN,    IDC_INSTALLED_HELP};
constexpr wchar_t kOptionSection[] = L"SROPTIONS";
constexpr wchar_t kFileExclusionSection[] = L"EXCLUDEREGISTRYLNK";

// One batch of rows, carried from the worker to the UI thread as a posted payload. Its destructor
// destroys each icon it still holds. AddRows nulls an icon once the cache has taken it, so only
// the icons left behind are destroyed.
struct FillBatch {
    unsigned run = 0;
    std::vector<ListedEntry> rows;
    // Becomes the progress bar's position, against the range set by kRangeMessage.
    int position = 0;       // entries handled so far
    bool sortAfter = false; // a source key could not be opened: the rows so far are sorted by name
    ~FillBatch() {
        for (ListedEntry &row : rows)
            if (row.icon) DestroyIcon(row.icon);
    }
};

// The worker thread reads only g.state, through the stop check in FillWorker. All other fields are
// changed by the commands and message handlers in this file.
struct ViewState {
    bool created = false;
    bool busy = false;         // a fill runs
    bool queued = false;       // one more fill follows it
    bool filledOnce = false;   // the first showing started a fill
    bool uninstalling = false; // an uninstaller runs and is waited for
    int shownBy = -1;          // the page showing the view, -1: none
    // Incremented by each started fill and by each CreateInstalledView; messages and batches
    // tagged with an older value are ignored.
    unsigned run = 0;
    // Counts OnFilled calls, including those for a worker that failed to start.
    int fillsEnded = 0;
    ScanState state{ScanStates::Idle};
    HIMAGELIST images = nullptr;
    // Maps program file paths to indexes in g.images. It is rebuilt with each new image list, so
    // its indexes always refer to the list the control currently holds.
    FileIconCache icons;
};
ViewState g;

HWND List() {
    return MainControl(IDC_INSTALLED_LIST);
}

// The view counts as current only while the page that last showed it is the host's current page;
// the status text and the progress bar appear only then.
bool Current() {
    return g.shownBy >= 0 && Host().currentPage == g.shownBy;
}

// Reads a subitem's text into a fixed 2048-character buffer, so longer texts come back cut. Column
// 0 holds the name and column 6 the key text that Uninstall, DeleteTicked and OpenInRegistryEditor
// work on.
std::wstring Cell(HWND list, int item, int column) {
    wchar_t text[2048] = L"";
    ListView_GetItemText(list, item, column, text, 2048);
    return text;
}

void ShowCount() {
    if (!Current()) return;
    if (g.busy)
        SetStatusText(1, ReadLanguageText(L"REG", 181));
    else
        SetStatusText(1,
                      FormatText(LanguageText(L"REG", 118), {std::to_wstring(ListView_GetItemCount(List()))}).c_str());
}

// The bar is visible only while a fill runs and the view is current.
void ShowProgress() {
    if (HWND bar = MainControl(IDC_INSTALLED_PROGRESS)) ShowWindow(bar, g.busy && Current() ? SW_SHOWNA : SW_HIDE);
}

void EnableButtons() {
    for (int id : kFillButtons)
        EnableWindow(MainControl(id), !g.busy);
}

void Warn(int textKey, int captionKey) {
    Ask(Host().mainWindow, LanguageText(L"REG", textKey), LanguageText(L"REG", captionKey), MB_OK | MB_ICONWARNING);
}

// ---- filling ----------------------------------------------------------------------------------------

struct FillRequest {
    HWND list = nullptr;
    unsigned run = 0;
    std::vector<RuleRow> fileExclusions;
};

// Runs on a worker thread. It posts the total entry count first, so the bar's range is set before
// any rows arrive, then lists the entries, posting each batch as it comes, and stops early once
// g.state turns StopRequested. kFilledMessage is posted after the try block, so even a fill that
// throws clears g.busy on the UI thread.
void FillWorker(WorkerScope, FillRequest request) {
    ShellLinkScope com; // the shell's icons need COM on this thread
    try {
        PostPatiently(request.list, kRangeMessage, request.run, CountUninstallEntries(SystemUninstallSources()));
        const ExclusionSet exclusions(request.fileExclusions);
        ListUninstallEntries(
            SystemUninstallSources(), exclusions,
            [&](std::vector<ListedEntry> &&rows, int position, bool sortAfter) {
                auto batch = std::make_unique<FillBatch>();
                batch->run = request.run;
                batch->rows = std::move(rows);
                batch->position = position;
                batch->sortAfter = sortAfter;
                PostPayload(request.list, kRowsMessage, 0, std::move(batch));
            },
            [] { return g.state.load() == ScanStates::StopRequested; }, kBatchRows);
    } catch (...) {
        // The rows found so far are shown; the fill ends as usual.
    }
    PostEnd(request.list, kFilledMessage, request.run, 0);
}

// Each fill gets a new image list whose index 0 is the generic row icon, falling back to the
// system application icon. Rows without a cached program icon use index 0. The icon is loaded with
// LR_SHARED, so it is not destroyed here.
HIMAGELIST FreshImages() {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 64);
    HICON icon = static_cast<HICON>(
        LoadImageW(Host().instance, MAKEINTRESOURCEW(IDI_INSTALLED_ROW), IMAGE_ICON, 16, 16, LR_SHARED));
    if (images) ImageList_AddIcon(images, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
    return images;
}

void OnFilled();

// Asking while a fill runs only marks one more fill to follow, however often it is asked.
// filledOnce is set either way, so a later first showing does not start another fill.
void StartFill() {
    HWND list = List();
    if (!list) return;
    g.filledOnce = true;
    if (g.busy) {
        g.queued = true;
        return;
    }
    // The run is bumped before anything else, so messages from the previous fill are dropped from
    // here on.
    ++g.run;
    g.busy = true;
    g.state.store(ScanStates::Running);
    EnableButtons();
    ListView_DeleteAllItems(list);
    // The new image list is attached before the old one is destroyed, so the control never holds a
    // destroyed list.
    HIMAGELIST images = FreshImages();
    ListView_SetImageList(list, images, LVSIL_SMALL);
    if (g.images) ImageList_Destroy(g.images);
    g.images = images;
    g.icons = FileIconCache(images);
    HWND bar = MainControl(IDC_INSTALLED_PROGRESS);
    // The range stays 0 to 0 until kRangeMessage brings the entry count.
    SendMessageW(bar, PBM_SETRANGE32, 0, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    ShowProgress();
    ShowCount();
    FillRequest request{list, g.run, ReadPlainRuleSection(kFileExclusionSection)};
    // If the worker cannot start, the fill ends at once, so busy is cleared and any queued fill
    // runs.
    if (!StartWorker(FillWorker, std::move(request))) OnFilled();
}

// Appends a batch at the list's end with redraw off. A program file not yet seen in this fill is
// added to the cache, which takes the batch's icon; nulling it keeps ~FillBatch from destroying
// it. A later row with the same file reuses that index, and its own icon is destroyed with the
// batch.
void AddRows(HWND list, FillBatch &batch) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (ListedEntry &fill : batch.rows) {
        UninstallEntryRow &row = fill.row;
        int image = 0;
        if (!row.programFile.empty()) {
            int known = -1;
            if (!g.icons.Find(row.programFile, known)) {
                known = g.icons.Add(row.programFile, fill.icon);
                fill.icon = nullptr;
            }
            if (known >= 0) image = known;
        }
        LVITEMW item{LVIF_TEXT | LVIF_IMAGE};
        item.iItem = ListView_GetItemCount(list);
        item.pszText = row.name.data();
        item.iImage = image;
        const int at = ListView_InsertItem(list, &item);
        // A row the list refused is skipped and its subitems are not set.
        if (at < 0) continue;
        std::wstring state = LanguageText(L"REG", StateTextKey(row.state)), time = KeyTimeText(row.lastWrite);
        ListView_SetItemText(list, at, 1, row.keyName.data());
        ListView_SetItemText(list, at, 2, state.data());
        ListView_SetItemText(list, at, 3, time.data());
        ListView_SetItemText(list, at, 4, row.description.data());
        ListView_SetItemText(list, at, 5, row.company.data());
        ListView_SetItemText(list, at, 6, row.keyText.data());
    }
    // sortAfter re-sorts everything shown so far by name, in column 0.
    if (batch.sortAfter) SortListAscending(list, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // position is the number of entries handled so far; for example, 64 against a range of 200
    // fills about a third of the bar.
    SendMessageW(MainControl(IDC_INSTALLED_PROGRESS), PBM_SETPOS, batch.position, 0);
}

// Ends a fill on the UI thread. A queued fill starts at once and keeps the buttons disabled and
// the bar shown; the return skips re-enabling them in between.
void OnFilled() {
    g.busy = false;
    g.state.store(ScanStates::Idle);
    ++g.fillsEnded;
    InvalidateRect(List(), nullptr, TRUE);
    if (g.queued) {
        g.queued = false;
        StartFill();
        return;
    }
    EnableButtons();
    ShowProgress();
    ShowCount();
}

// The list's subclass procedure, which receives the worker's messages. The payload is taken before
// the run check, so a batch from an older run is taken and then dropped here. Exceptions are
// caught so that none leaves the window procedure.
LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    try {
        switch (message) {
        case kRangeMessage:
            // lParam is the entry count from CountUninstallEntries.
            if (wParam == g.run) SendMessageW(MainControl(IDC_INSTALLED_PROGRESS), PBM_SETRANGE32, 0, lParam);
            return 0;
        case kRowsMessage:
            if (auto batch = TakePayload<FillBatch>(lParam); batch && batch->run == g.run) AddRows(list, *batch);
            return 0;
        case kFilledMessage:
            if (wParam == g.run) OnFilled();
            return 0;
        default: break;
        }
    } catch (...) {
        return 0;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

// ---- commands ---------------------------------------------------------------------------------------

int SelectedItem() {
    HWND list = List();
    return list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
}

bool Confirm() {
    return ReadSettingInt(kOptionSection, L"Confirm", 1) != 0;
}

// Launches the selected entry's uninstall command, waits for the process with the main window
// minimized, then refills the list. Nothing happens while a fill or another uninstall runs.
void Uninstall() {
    if (g.busy || g.uninstalling) return;
    HWND list = List();
    const int item = SelectedItem();
    // Without a selection nothing is started: the first row is no choice of the user's.
    const std::wstring keyText = item >= 0 ? Cell(list, item, 6) : std::wstring();
    if (keyText.empty()) return Warn(136, 5);
    // The key text from column 6 is turned into a path under HKEY_LOCAL_MACHINE by EntryKeyPath.
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, EntryKeyPath(keyText), KEY_READ | kView64);
    if (!key) {
        // The entry went since the list was read (its program was removed meanwhile, say).
        Warn(32400, 139);
        StartFill();
        return;
    }
    const EntryValue uninstall = ReadEntryValue(key.get(), L"UninstallString");
    const EntryValue quiet = ReadEntryValue(key.get(), L"QuietUninstallString");
    // The key is closed before the confirmation and the launch, so it is not held during the wait.
    key.reset();
    // ChosenCommand picks one of the two values; no choice, or a value that is not text, gives a
    // warning.
    const EntryValue *command = ChosenCommand(uninstall, quiet);
    if (!command || !command->isText) return Warn(140, 139);
    if (Confirm() && Ask(Host().mainWindow, LanguageText(L"REG", 137) + Cell(list, item, 0) + L"\"?",
                         LanguageText(L"REG", 1), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const UninstallLaunch split = SplitUninstallCommand(command->text);
    LaunchRequest request;
    request.file = split.program;
    request.parameters = split.arguments;
    request.owner = Host().mainWindow;
    request.direct = true;
    // An empty program after splitting counts as a failed launch and gives the same warning.
    LaunchResult started = split.program.empty() ? LaunchResult{} : Launch(request);
    if (!started.started()) return Warn(138, 139);
    // uninstalling stays true for the whole wait, so Uninstall and DeleteTicked return at once if
    // they are clicked meanwhile.
    g.uninstalling = true;
    ShowWindow(Host().mainWindow, SW_MINIMIZE);
    // An uninstaller may broadcast a setting change and wait for every window to answer: the wait keeps
    // handling messages, with the window disabled meanwhile.
    if (started.process) WaitForProcessHandlingMessages(started.process.get(), Host().mainWindow);
    g.uninstalling = false;
    // The list is refilled whether or not a process handle was there to wait on.
    StartFill();
    ShowWindow(Host().mainWindow, SW_RESTORE);
}

// Removes the registry entries of all ticked rows into a new undo set, and takes each row whose
// entry went off the list.
void DeleteTicked() {
    if (g.busy || g.uninstalling) return;
    HWND list = List();
    UndoSet set = NewUndoSet(L"Uninstall");
    std::vector<int> items;
    std::vector<std::wstring> keyTexts;
    // Walks from the last item down, so items holds indexes in descending order. Deleting in that
    // order later leaves the lower, still pending indexes valid: with rows 2 and 5 ticked, row 5
    // is deleted first and row 2 keeps its place.
    for (int item = ListView_GetItemCount(list) - 1; item >= 0; --item)
        if (ListView_GetCheckState(list, item)) items.push_back(item);
    const int ticked = static_cast<int>(items.size());
    if (ticked == 0) {
        Warn(134, 135);
        // The undo sets are announced even when nothing was ticked, because one was created above.
        regclean::UndoSetsChanged();
        ShowCount();
        return;
    }
    if (Confirm() && Ask(Host().mainWindow, FormatText(LanguageText(L"REG", 133), {std::to_wstring(ticked)}),
                         LanguageText(L"REG", 1), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ShowCount();
        return;
    }
    for (int item : items) {
        std::wstring keyText = Cell(list, item, 6);
        // Collection stops at the first key text without a backslash, and the ticked rows after it
        // are not passed on.
        if (keyText.find(L'\\') == std::wstring::npos) break;
        keyTexts.push_back(std::move(keyText));
    }
    // Outcomes are matched to items by position: items[i] is the row of keyTexts[i].
    const std::vector<UndoOutcome> outcomes = RemoveUninstallEntries(keyTexts, ticked, set);
    // A row leaves the list only when its entry is gone; the others stay ticked, and the message says why.
    std::vector<UndoOutcome> kept;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (EntryRemoved(outcomes[i]))
            ListView_DeleteItem(list, items[i]);
        else
            kept.push_back(outcomes[i]);
    }
    regclean::UndoSetsChanged();
    ShowCount();
    if (const std::wstring text = KeptEntriesText(kept, 0, set.undoFolder); !text.empty())
        Ask(Host().mainWindow, text, LanguageText(L"REG", 1), MB_OK | MB_ICONWARNING);
}

// Opens Registry Editor at the row's key, or with an empty key when no row is given.
void OpenInRegistryEditor(int item) {
    OpenRegistryEditorAt(item >= 0 ? Cell(List(), item, 6) : std::wstring());
}

} // namespace

void CreateInstalledView(std::vector<int> &tabControls) {
    tabControls.insert(tabControls.end(), std::begin(kViewControls), std::end(kViewControls));
    // When the view already exists in this window, only its ids are added.
    if (g.created && List()) return;
    // The worker state is registered once, although the view may be created again.
    if (!g.created) RegisterWorkerState(g.state);
    // A new main window (tests make several in one process) starts the view afresh; its old list took
    // its image list with it.
    g.created = true;
    g.busy = g.queued = g.filledOnce = g.uninstalling = false;
    g.shownBy = -1;
    // Bumping the run makes messages from a fill of the old window be ignored.
    ++g.run;
    g.images = nullptr;
    g.icons = FileIconCache();
    CreateGroupBox(IDC_INSTALLED_GROUP, ReadLanguageText(L"REG", 110));
    CreatePageButtons(L"REG", {{IDC_INSTALLED_UNINSTALL, 63, 64, false},
                               {IDC_INSTALLED_DELETE, 43, 55, false},
                               {IDC_INSTALLED_REFRESH, 56, 57, false},
                               {IDC_INSTALLED_FIND, 58, 59, false},
                               {IDC_INSTALLED_PROGRAMS, 65, 66, false},
                               {IDC_INSTALLED_OPEN, 45, 46, false},
                               {IDC_INSTALLED_HELP, 47, 48, false}});
    SetButtonIcon(MainControl(IDC_INSTALLED_UNINSTALL), IDI_INSTALLED_UNINSTALL, 16);
    SetButtonIcon(MainControl(IDC_INSTALLED_REFRESH), IDI_STARTUP_REFRESH, 16);
    // The progress bar is created hidden, with no size, and appears only when ShowProgress shows
    // it.
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, Host().mainWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INSTALLED_PROGRESS)), Host().instance, nullptr);
    if (HWND list = CreateReportList(IDC_INSTALLED_LIST, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                     LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"REG",
                                     {{61, 500}, {60, 345}, {62, 230}, {54, 130}, {14, 250}, {52, 250}})) {
        // Column 6, the entry's key text, is added after the six language columns; Cell reads it
        // by index 6.
        std::wstring header = LanguageText(L"TWEAK", 73);
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT};
        column.fmt = LVCFMT_LEFT;
        column.cx = 1000;
        column.pszText = header.data();
        ListView_InsertColumn(list, 6, &column);
        // The subclass routes the worker's posted messages to ListProc.
        SetWindowSubclass(list, ListProc, 1, 0);
    }
}

// Width and height grow with the host's extra size. The six buttons are 112 wide at 118-pixel
// steps, which leaves 6-pixel gaps from x 116 to 818. Help is aligned to the right: 826 + w + 104
// = 930 + w, the group's right edge (116 + 814 + w).
void LayoutInstalledView() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_INSTALLED_GROUP, 116, 36, 814 + w, 468 + h);
    PlaceControl(IDC_INSTALLED_LIST, 126, 56, 794 + w, 438 + h);
    int x = 116;
    for (int id : {IDC_INSTALLED_UNINSTALL, IDC_INSTALLED_DELETE, IDC_INSTALLED_REFRESH, IDC_INSTALLED_FIND,
                   IDC_INSTALLED_PROGRAMS, IDC_INSTALLED_OPEN}) {
        PlaceControl(id, x, 512 + h, 112, 28);
        x += 118;
    }
    PlaceControl(IDC_INSTALLED_HELP, 826 + w, 512 + h, 104, 28);
}

// Hiding clears shownBy only when the hiding page is the one that shows the view, so a page that
// has taken it over keeps it. The first showing starts the first fill.
void InstalledViewShown(int page, bool shown) {
    if (shown)
        g.shownBy = page;
    else if (g.shownBy == page)
        g.shownBy = -1;
    ShowProgress();
    if (!shown) return;
    if (!g.filledOnce) StartFill();
    ShowCount();
}

void InstalledViewStatus() {
    ShowCount();
}

bool InstalledViewCommand(WORD id, WORD code) {
    // Only clicks and code 0 are handled; any other notification is left to the caller.
    if (code != BN_CLICKED && code != 0) return false;
    switch (id) {
    case IDC_INSTALLED_UNINSTALL: Uninstall(); return true;
    case IDC_INSTALLED_DELETE: DeleteTicked(); return true;
    case IDC_INSTALLED_REFRESH: StartFill(); return true;
    case IDC_INSTALLED_FIND:
        // Find is ignored while a fill is still adding rows.
        if (HWND list = List(); list && !g.busy) ShowSearchDialog(Host().mainWindow, list);
        return true;
    case IDC_INSTALLED_PROGRAMS: RunProgram(SystemProgramPath(L"appwiz.cpl"), L"", L"", L""); return true;
    case IDC_INSTALLED_OPEN: OpenInRegistryEditor(SelectedItem()); return true;
    case IDC_INSTALLED_HELP: OpenHelp(Host().mainWindow, kHelpTopic); return true;
    default: return false;
    }
}

// Takes every notification from the list and returns 0. Only item activation acts, opening the
// activated row or, failing that, the selected one.
bool InstalledViewNotify(NMHDR *header, LRESULT &result) {
    if (header->idFrom != IDC_INSTALLED_LIST) return false;
    result = 0;
    if (header->code == LVN_ITEMACTIVATE) {
        const int item = reinterpret_cast<NMITEMACTIVATE *>(header)->iItem;
        OpenInRegistryEditor(item >= 0 ? item : SelectedItem());
    }
    return true;
}

bool InstalledViewContextMenu(HWND control, POINT screen) {
    if (control != List()) return false;
    // Without a selected row the right-click is handled, but no menu appears; the menu's commands
    // use the buttons' ids.
    if (SelectedItem() < 0) return true;
    ShowListMenu({{IDC_INSTALLED_UNINSTALL, L"REG", 64},
                  {0, nullptr, 0},
                  {IDC_INSTALLED_OPEN, L"REG", 46},
                  {IDC_INSTALLED_DELETE, L"REG", 44},
                  {0, nullptr, 0},
                  {IDC_INSTALLED_REFRESH, L"REG", 57}},
                 L"Uninstall", screen);
    return true;
}

// Does nothing before the first fill, which is left to the first showing.
void RefreshInstalledList() {
    if (g.filledOnce) StartFill();
}

bool InstalledViewBusy() {
    return g.busy;
}

int InstalledFillsEnded() {
    return g.fillsEnded;
}

} // namespace nv::uninst
