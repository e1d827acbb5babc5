// The scan tab of the Registry Cleaner page. The results list is a virtual list view over the page's own
// findings; the scan worker reaches it only through messages posted to it, so the user-interface thread
// never waits for the worker.
#include "registrycleaner/registry_scan_page.h"
#include "app/page_host.h"
#include "app/removal_lock.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/rule_list.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/registry.h"
#include "registrycleaner/registry_fix.h"
#include "app/undo_store.h"
#include "res/resource.h"
#include <commctrl.h>
#include <memory>
#include <thread>

namespace nv::regclean {

namespace {

// Messages the scan worker posts to the results list; wParam carries the run they belong to.
enum : UINT {
    // ResultsProc passes on everything outside kBeginMessage through kFixEndMessage, so any new
    // worker message must sit between these two for the subclass to see it.
    kBeginMessage = kRegistryMessageFirst, // lParam: progress range
    kStageMessage,                         // lParam: REG key of the stage text
    kRowsMessage,                          // lParam: std::vector<RegistryFinding> *
    kOutOfMemoryMessage,                   // lParam: error number
    kEndMessage,                           // lParam: RegistryScanTotals * (null when the worker failed)
    kFixStepMessage,                       // one finding of a fix run handled
    kFixEndMessage,                        // lParam: FixRun *
};

// What a fix run hands back: the list rows it worked on and the outcome of each, in the same order.
struct FixRun {
    // Indexes into g.findings as they were when the fix started; OnFixEnd pairs rows[i] with
    // outcomes[i].
    std::vector<size_t> rows;
    // Assigned only if FixRegistryFindings returns, so it stays empty when the fix throws;
    // ReportKeptEntries counts the rows without an outcome as unhandled.
    std::vector<UndoOutcome> outcomes;
    // Copied from the undo set at the start so the kept-entries message can name the folder.
    std::wstring undoFolder;
    // Chooses the closing status text: a fixed text for Fix All, or the count of findings left for
    // Fix Selected.
    bool all = false;
};

// The methods list: name and description texts of each row, in the order of the families.
constexpr int kMethodTexts[MethodCount][2] = {{15, 16}, {17, 18},   {19, 20},   {21, 22},   {23, 24},
                                              {25, 26}, {173, 174}, {27, 28},   {29, 30},   {31, 32},
                                              {33, 34}, {175, 176}, {177, 178}, {179, 180}, {35, 36}};
// Both lists share one image list built from this many consecutive icon resources: method rows use
// their row index, results use finding.family.
constexpr int kFamilyIcons = 20;
// Base widths of the three result columns; ResetColumns adds a third of the host's extra width to
// each.
constexpr int kResultWidths[] = {380, 145, 145};

// Touched only on the user-interface thread; the workers get the list handle, run number and their
// input by value, and share only g_state.
struct ScanTab {
    std::vector<RegistryFinding> findings;
    std::wstring status1;
    // Raised on each scan start and on tab creation; a message whose wParam differs belongs to an
    // older run.
    unsigned run = 0;
    // Stays true after Stop until the worker's end message is handled, which keeps Scan disabled
    // meanwhile.
    bool busy = false;
    bool fillingMethods = false; // tick changes while the list is filled are not the user's
    HIMAGELIST images = nullptr;
    // Copied into each scan request; null means the system's locations.
    const RegistryLocations *locations = nullptr;
};
ScanTab g;
// The one value shared across threads: it is passed by reference to RunRegistryScan, StopScan
// moves Running to StopRequested, and the user-interface thread sets the other states.
ScanState g_state{ScanStates::Idle};

HWND Results() {
    return MainControl(IDC_REG_RESULTS);
}

HWND Progress() {
    return MainControl(IDC_REG_PROGRESS);
}

void SetStatus1(const std::wstring &text) {
    // The text is kept even while another tab shows, so ScanTabStatus can restore it when the scan
    // tab returns.
    g.status1 = text;
    if (ShowingScanTab()) SetStatusText(1, text.c_str());
}

void ShowProgress(bool show) {
    // Shown only when asked and the scan tab is on screen; SW_SHOWNA leaves activation where it
    // is.
    if (HWND bar = Progress()) ShowWindow(bar, show && ShowingScanTab() ? SW_SHOWNA : SW_HIDE);
}

// Scan while idle, Stop while a scan runs; Scan stays disabled until a stopped worker has ended.
void SyncButtons() {
    // Enabling happens even with the tab hidden, while showing and hiding wait for ScanTabStatus
    // to call this again.
    EnableWindow(MainControl(IDC_REG_SCAN), !g.busy);
    if (!ShowingScanTab()) return;
    // Removing and StopRequested count as not running, so during a fix or a pending stop Scan is
    // shown, disabled by busy.
    const bool showScan = g_state.load() != ScanStates::Running;
    ShowWindow(MainControl(IDC_REG_SCAN), showScan ? SW_SHOWNA : SW_HIDE);
    ShowWindow(MainControl(IDC_REG_STOP), showScan ? SW_HIDE : SW_SHOWNA);
}

void ResetColumns() {
    HWND list = Results();
    // For example, an extraWidth of 90 gives columns of 410, 175 and 175.
    for (int i = 0; i < 3; ++i)
        ListView_SetColumnWidth(list, i, kResultWidths[i] + Host().extraWidth / 3);
}

// ---- the worker ----

void ScanWorker(HWND list, unsigned run, const RegistryScanRequest &request) {
    // Left null when anything throws, which the end message turns into a failed run for OnEnd.
    std::unique_ptr<RegistryScanTotals> totals;
    try {
        RegistryScanSink sink;
        // The sink lambdas capture by reference; they are only called from inside RunRegistryScan,
        // while this frame is alive.
        sink.begin = [&](int range) { PostMessageW(list, kBeginMessage, run, range); };
        sink.stage = [&](int key) { PostMessageW(list, kStageMessage, run, key); };
        sink.findings = [&](std::vector<RegistryFinding> &&rows) {
            // Each batch travels as an owned heap vector that the list's handler takes back
            // whether or not the run is current.
            PostPayload(list, kRowsMessage, run, std::make_unique<std::vector<RegistryFinding>>(std::move(rows)));
        };
        sink.outOfMemory = [&](int number) { PostMessageW(list, kOutOfMemoryMessage, run, number); };
        // Receives g_state, the only way StopScan reaches this thread.
        totals = std::make_unique<RegistryScanTotals>(RunRegistryScan(request, g_state, sink));
    } catch (...) {
        totals.reset();
    }
    // Posted on both the normal and the failed path, so the user-interface thread can leave its
    // busy state for this run.
    PostPayload(list, kEndMessage, run, std::move(totals));
}

// ---- what the messages do on the user-interface thread ----

void OnRows(HWND list, std::vector<RegistryFinding> &rows) {
    for (RegistryFinding &row : rows)
        g.findings.push_back(std::move(row));
    // LVSICF_NOINVALIDATEALL and LVSICF_NOSCROLL keep rows already shown from being repainted or
    // scrolled; EnsureVisible then follows the newest row.
    ListView_SetItemCountEx(list, static_cast<int>(g.findings.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    ListView_EnsureVisible(list, static_cast<int>(g.findings.size()) - 1, FALSE);
}

void OnEnd(HWND list, const RegistryScanTotals *totals) {
    g.busy = false;
    SendMessageW(Progress(), PBM_STEPIT, 0, 0);
    ShowProgress(false);
    // A null totals, from a worker that threw, is reported with the same text as a stop.
    const bool stopped = !totals || totals->stopped;
    SetStatus1(FormatText(LanguageText(L"REG", stopped ? 145 : 142), {std::to_wstring(g.findings.size())}));
    if (ShowingScanTab()) SetStatusText(0, ReadLanguageText(L"REG", 143));
    // An empty result disables the list and restores column widths; otherwise both fix buttons
    // become usable.
    if (g.findings.empty()) {
        EnableWindow(list, FALSE);
        ResetColumns();
    } else {
        EnableWindow(MainControl(IDC_REG_FIX_ALL), TRUE);
        EnableWindow(MainControl(IDC_REG_FIX_SELECTED), TRUE);
    }
    g_state.store(ScanStates::Idle);
    SyncButtons();
}

// ---- fixing ----

void FixWorker(WorkerScope, HWND list, unsigned run, std::unique_ptr<FixRun> fix, std::vector<RegistryFinding> findings,
               bool withUndo, UndoSet set) {
    try {
        const RemovalLock lock(RemovalLock::Wait::UntilFree); // a console run removing now finishes first
        // One step message per handled finding advances the bar that StartFix sized to the number
        // of findings.
        fix->outcomes =
            FixRegistryFindings(findings, withUndo, set, [&] { PostMessageW(list, kFixStepMessage, run, 0); });
    } catch (...) {
        // What was not handled stays listed.
    }
    // Ownership passes to the message only when PostEnd reports success; otherwise the unique_ptr
    // frees the FixRun here.
    if (PostEnd(list, kFixEndMessage, run, reinterpret_cast<LPARAM>(fix.get()))) fix.release();
}

// Tells once per run why entries were kept.
void ReportKeptEntries(const FixRun &fix) {
    // For example, 5 rows with 3 outcomes gives 2 unhandled; the min keeps the subtraction from
    // wrapping if outcomes ever outnumber rows.
    const size_t unhandled = fix.rows.size() - std::min(fix.rows.size(), fix.outcomes.size());
    const std::wstring text = KeptEntriesText(fix.outcomes, unhandled, fix.undoFolder);
    // An empty text means there is nothing to report, so no box appears.
    if (!text.empty()) Ask(Host().mainWindow, text, LanguageText(L"REG", 1), MB_OK | MB_ICONWARNING);
}

void OnFixEnd(HWND list, const FixRun &fix) {
    // Rows whose entry is gone leave the list; the others stay for another try.
    std::vector<bool> gone(g.findings.size(), false);
    // Only entries whose outcome counts as removed are marked, and row indexes outside the current
    // findings are skipped.
    for (size_t i = 0; i < fix.rows.size() && i < fix.outcomes.size(); ++i)
        if (fix.rows[i] < gone.size() && EntryRemoved(fix.outcomes[i])) gone[fix.rows[i]] = true;
    std::vector<RegistryFinding> kept;
    // Survivors keep their relative order: findings 0 to 4 with rows 1 and 3 removed leave 0, 2
    // and 4.
    for (size_t row = 0; row < g.findings.size(); ++row)
        if (!gone[row]) kept.push_back(std::move(g.findings[row]));
    g.findings = std::move(kept);
    // Selection is cleared on every item (-1) because row indexes have shifted.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    // Flags of 0, unlike in OnRows, let the list invalidate and scroll to fit the new count.
    ListView_SetItemCountEx(list, static_cast<int>(g.findings.size()), 0);
    InvalidateRect(list, nullptr, TRUE);
    ShowProgress(false);
    g.busy = false;
    UndoSetsChanged();
    const bool remain = !g.findings.empty();
    EnableWindow(MainControl(IDC_REG_FIX_ALL), remain);
    EnableWindow(MainControl(IDC_REG_FIX_SELECTED), remain);
    // Re-enabled here because StartFix disabled it for the run.
    EnableWindow(MainControl(IDC_REG_OPEN_REGEDIT), TRUE);
    if (!remain) {
        EnableWindow(list, FALSE);
        ResetColumns();
    }
    g_state.store(ScanStates::Idle);
    SyncButtons();
    SetStatus1(fix.all ? LanguageText(L"REG", 148)
                       : FormatText(LanguageText(L"REG", 152), {std::to_wstring(g.findings.size())}));
    if (ShowingScanTab()) SetStatusText(0, ReadLanguageText(L"REG", 143));
    // Runs after the list, buttons and status texts are in their final state.
    ReportKeptEntries(fix);
}

LRESULT CALLBACK ResultsProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message < kBeginMessage || message > kFixEndMessage) return DefSubclassProc(list, message, wParam, lParam);
    // Stale messages still reach the switch so that payload-carrying ones are taken out of lParam;
    // the rest are ignored.
    const bool current = wParam == g.run;
    try {
        switch (message) {
        case kBeginMessage:
            if (!current) break;
            // The range is 0 to the worker's lParam, and each stage message then steps the bar by
            // one.
            SendMessageW(Progress(), PBM_SETRANGE32, 0, lParam);
            SendMessageW(Progress(), PBM_SETSTEP, 1, 0);
            SendMessageW(Progress(), PBM_SETPOS, 0, 0);
            if (ShowingScanTab()) SetStatusText(0, L"");
            ShowProgress(true);
            break;
        case kStageMessage:
            if (!current) break;
            SetStatus1(LanguageText(L"REG", 141) + LanguageText(L"REG", static_cast<int>(lParam)));
            SendMessageW(Progress(), PBM_STEPIT, 0, 0);
            break;
        case kRowsMessage:
            // The payload is taken before the run check, so a stale batch is released rather than
            // left behind.
            if (auto rows = TakePayload<std::vector<RegistryFinding>>(lParam); rows && current) OnRows(list, *rows);
            break;
        case kOutOfMemoryMessage:
            if (current)
                MessageBoxW(Host().mainWindow, L"No free memory.",
                            (L"Error " + std::to_wstring(static_cast<int>(lParam))).c_str(), MB_OK | MB_ICONERROR);
            break;
        case kEndMessage:
            // OnEnd gets null when the worker failed; the taken totals live only until this
            // statement ends.
            if (auto totals = TakePayload<RegistryScanTotals>(lParam); current) OnEnd(list, totals.get());
            break;
        case kFixStepMessage:
            if (!current) break;
            // Shown again in case the user came back to the scan tab during the fix.
            ShowProgress(true);
            SendMessageW(Progress(), PBM_STEPIT, 0, 0);
            break;
        case kFixEndMessage:
            if (auto fix = TakePayload<FixRun>(lParam); fix && current) OnFixEnd(list, *fix);
            break;
        }
    } catch (...) {
        // Out of memory while taking rows: what arrived stays listed.
    }
    // Zero for every private message, handled or stale.
    return 0;
}

// ---- commands ----

std::vector<bool> TickedMethods() {
    // Everything stays unticked when the methods list does not exist.
    std::vector<bool> ticked(MethodCount, false);
    HWND list = MainControl(IDC_REG_METHODS);
    for (int row = 0; row < MethodCount && list; ++row)
        ticked[row] = ListView_GetCheckState(list, row) != 0;
    return ticked;
}

void StartScan() {
    HWND list = Results();
    // Ignored unless idle and not busy, so a second click, or one during a pending stop or a fix,
    // does nothing.
    if (!list || g.busy || g_state.load() != ScanStates::Idle) return;
    RegistryScanRequest request = StoredRegistryScanRequest();
    const std::vector<bool> ticked = TickedMethods();
    // Stored options come first; the ticks on screen then override the method choices.
    for (int i = 0; i < MethodCount; ++i)
        request.methods[i] = ticked[i];
    request.locations = g.locations;

    // A new run number turns any late messages of the previous run stale.
    ++g.run;
    g.findings.clear();
    // The count drops to zero together with the findings so the virtual list never asks for a row
    // that is gone.
    ListView_SetItemCountEx(list, 0, 0);
    EnableWindow(list, TRUE);
    EnableWindow(MainControl(IDC_REG_FIX_ALL), FALSE);
    EnableWindow(MainControl(IDC_REG_FIX_SELECTED), FALSE);
    g_state.store(ScanStates::Running);
    g.busy = true;
    SyncButtons();
    try {
        // The request is moved into the thread and list and run are copied, so the worker reads
        // nothing from g.
        std::thread([list, run = g.run](RegistryScanRequest work) { ScanWorker(list, run, work); }, std::move(request))
            .detach();
    } catch (...) {
        // If the thread cannot start, state and busy roll back so Scan works again; the list stays
        // enabled and empty.
        g_state.store(ScanStates::Idle);
        g.busy = false;
        SyncButtons();
    }
}

std::vector<size_t> SelectedRows() {
    std::vector<size_t> rows;
    HWND list = Results();
    // Walks the selected items; any index at or past the findings size is dropped.
    for (int row = list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1; row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED))
        if (static_cast<size_t>(row) < g.findings.size()) rows.push_back(static_cast<size_t>(row));
    return rows;
}

void StartFix(bool all) {
    HWND list = Results();
    // Fixing needs an idle, non-busy tab with something listed.
    if (!list || g.busy || g_state.load() != ScanStates::Idle || g.findings.empty()) return;
    auto fix = std::make_unique<FixRun>();
    fix->all = all;
    if (all) {
        for (size_t row = 0; row < g.findings.size(); ++row)
            fix->rows.push_back(row);
    } else {
        fix->rows = SelectedRows();
        // Fix Selected without a selection warns and returns before any state changes.
        if (fix->rows.empty()) {
            Ask(Host().mainWindow, LanguageText(L"REG", 149), LanguageText(L"REG", 150), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    // Asks first unless the Confirm setting is 0; a missing setting counts as 1.
    if (ReadSettingInt(kOptionSection, L"Confirm", 1) != 0 &&
        Ask(Host().mainWindow, LanguageText(L"REG", all ? 146 : 151), LanguageText(L"REG", 1),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    UndoSet set = NewUndoSet(L"Invalid");
    fix->undoFolder = set.undoFolder;
    std::vector<RegistryFinding> findings;
    // The worker gets copies, so g.findings stays free for the list to draw during the run.
    for (size_t row : fix->rows)
        findings.push_back(g.findings[row]);

    // Removing: a scan cannot start until the run has ended.
    g_state.store(ScanStates::Removing);
    g.busy = true;
    SetStatus1(LanguageText(L"REG", 147));
    EnableWindow(MainControl(IDC_REG_FIX_ALL), FALSE);
    EnableWindow(MainControl(IDC_REG_FIX_SELECTED), FALSE);
    EnableWindow(MainControl(IDC_REG_OPEN_REGEDIT), FALSE);
    SyncButtons();
    if (all) ListView_EnsureVisible(list, 0, FALSE);
    // One unit of range per finding, matching one kFixStepMessage each.
    SendMessageW(Progress(), PBM_SETRANGE32, 0, static_cast<LPARAM>(findings.size()));
    SendMessageW(Progress(), PBM_SETSTEP, 1, 0);
    SendMessageW(Progress(), PBM_SETPOS, 0, 0);
    ShowProgress(true);
    if (!StartWorker(FixWorker, list, g.run, std::move(fix), std::move(findings), UndoEnabled(), std::move(set))) {
        // When the worker cannot start, an empty FixRun ends the run at once: nothing is removed
        // and busy and Idle are restored.
        FixRun nothing;
        OnFixEnd(list, nothing);
    }
}

void StopScan() {
    int running = ScanStates::Running;
    // Only Running becomes StopRequested; in Idle or Removing the exchange fails and nothing
    // changes, so a fix cannot be stopped this way.
    g_state.compare_exchange_strong(running, ScanStates::StopRequested);
    SyncButtons();
}

int SelectedRow() {
    HWND list = Results();
    const int row = list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
    // -1 when nothing is selected or the selection lies past the findings.
    return row >= 0 && static_cast<size_t>(row) < g.findings.size() ? row : -1;
}

void OpenSelectedInRegistryEditor() {
    const int row = SelectedRow();
    // With no selected finding the editor opens at an empty key.
    OpenRegistryEditorAt(row < 0 ? std::wstring() : ShortToFullKeyText(g.findings[row].key));
}

// The key of the selected finding goes to the end of the key exclusion list, ticked.
// ---- the lists ----

void FillMethods(HWND list) {
    // Set while filling so the item-changed notifications from inserting and ticking rows are not
    // saved as the user's choice.
    g.fillingMethods = true;
    ListView_DeleteAllItems(list);
    for (int row = 0; row < MethodCount; ++row) {
        std::wstring name = LanguageText(L"REG", kMethodTexts[row][0]);
        LVITEMW item{LVIF_TEXT | LVIF_IMAGE};
        item.iItem = row;
        item.pszText = name.data();
        // Row i uses image i, so the methods keep the same order as the family icons.
        item.iImage = row;
        // A failed insert skips the description and tick of that row.
        if (ListView_InsertItem(list, &item) < 0) continue;
        std::wstring description = LanguageText(L"REG", kMethodTexts[row][1]);
        ListView_SetItemText(list, row, 1, description.data());
        // Ticks come from settings keyed by row number and default to ticked.
        ListView_SetCheckState(list, row, ReadSettingInt(kMethodSection, std::to_wstring(row).c_str(), 1) != 0);
    }
    g.fillingMethods = false;
}

void OnMethodChanged(const NMLISTVIEW *change) {
    const std::optional<bool> ticked = TickChange(*change);
    // Changes that are not tick changes, and rows past the methods, are ignored.
    if (!ticked || change->iItem >= MethodCount) return;
    // Only a tick given while the scanner is idle is the user's lasting choice.
    if (g.fillingMethods || g.busy || g_state.load() != ScanStates::Idle || Host().currentPage != RegistryPage) return;
    // Saved under the row number, the key FillMethods reads back.
    WriteSettingText(kMethodSection, std::to_wstring(change->iItem).c_str(), *ticked ? L"1" : L"0");
}

std::wstring CellText(const RegistryFinding &finding, int column) {
    switch (column) {
    case 0: return finding.key;
    // A whole-key finding shows a shared text instead of a value name.
    case 1: return finding.wholeKey ? LanguageText(L"REG", 144) : finding.value;
    // The same text appears in the data column only when a whole-key finding has no data.
    default: return finding.wholeKey && finding.data.empty() ? LanguageText(L"REG", 144) : finding.data;
    }
}

void FillDisplayInfo(NMLVDISPINFOW *info) {
    LVITEMW &item = info->item;
    // Requests for rows outside the findings are left unanswered.
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= g.findings.size()) return;
    const RegistryFinding &finding = g.findings[item.iItem];
    if (item.mask & LVIF_IMAGE) item.iImage = finding.family;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    // lstrcpynW cuts the text to the buffer the list supplied, terminator included.
    lstrcpynW(item.pszText, CellText(finding, item.iSubItem).c_str(), item.cchTextMax);
}

HIMAGELIST FamilyImages() {
    // Created once and reused by both lists.
    if (g.images) return g.images;
    g.images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, kFamilyIcons, 0);
    for (int i = 0; i < kFamilyIcons; ++i) {
        HICON icon = static_cast<HICON>(
            LoadImageW(Host().instance, MAKEINTRESOURCEW(IDI_REG_FAMILY_FIRST + i), IMAGE_ICON, 16, 16, LR_SHARED));
        // A missing icon falls back to the stock application icon, so each later index still lines
        // up with its family.
        ImageList_AddIcon(g.images, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
    }
    return g.images;
}

} // namespace

void CreateScanTab(std::vector<int> &tabControls) {
    const PageHost &app = Host();
    g.findings.clear();
    g.status1.clear();
    g.busy = false;
    // Raising run here makes messages from workers of an earlier tab stale.
    ++g.run;
    g_state.store(ScanStates::Idle);
    CreateGroupBox(IDC_REG_SCAN_GROUP, ReadLanguageText(L"REG", 108));
    CreatePageButtons(L"REG", {{IDC_REG_SCAN, 37, 38, false},
                               {IDC_REG_STOP, 39, 40, false},
                               {IDC_REG_FIX_ALL, 41, 42, true},
                               {IDC_REG_FIX_SELECTED, 43, 44, true},
                               {IDC_REG_OPEN_REGEDIT, 45, 46, false},
                               {IDC_REG_SCAN_HELP, 47, 48, false}});
    // Created without WS_VISIBLE, so it stays hidden until ShowProgress shows it.
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, app.mainWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_REG_PROGRESS)), app.instance, nullptr);
    if (HWND methods = CreateReportList(IDC_REG_METHODS, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                        LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"REG",
                                        {{13, 270}, {14, 354}})) {
        ListView_SetImageList(methods, FamilyImages(), LVSIL_SMALL);
        FillMethods(methods);
    }
    // Owner-data and disabled at first: rows are drawn from g.findings through LVN_GETDISPINFOW.
    if (HWND results = CreateReportList(IDC_REG_RESULTS, WS_DISABLED | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                                        LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"REG",
                                        {{49, kResultWidths[0]}, {50, kResultWidths[1]}, {51, kResultWidths[2]}})) {
        ListView_SetImageList(results, FamilyImages(), LVSIL_SMALL);
        // The subclass is what lets worker messages posted to the list reach ResultsProc.
        SetWindowSubclass(results, ResultsProc, 1, 0);
    }
    // The progress bar is not in this list; ShowProgress alone decides whether it is visible.
    tabControls.insert(tabControls.end(),
                       {IDC_REG_SCAN_GROUP, IDC_REG_METHODS, IDC_REG_SCAN, IDC_REG_STOP, IDC_REG_FIX_ALL,
                        IDC_REG_FIX_SELECTED, IDC_REG_OPEN_REGEDIT, IDC_REG_SCAN_HELP, IDC_REG_RESULTS});
}

void LayoutScanTab() {
    LayoutScanFrame(IDC_REG_SCAN_GROUP, IDC_REG_METHODS, IDC_REG_SCAN, IDC_REG_STOP,
                    {IDC_REG_FIX_ALL, IDC_REG_FIX_SELECTED, IDC_REG_OPEN_REGEDIT, IDC_REG_SCAN_HELP});
    const int w = Host().extraWidth;
    PlaceControl(IDC_REG_RESULTS, 108, 312, 719 + w, 248 + Host().extraHeight);
}

void ScanTabStatus() {
    // Off the tab only the bar is hidden; the status texts are left to whatever tab is shown.
    if (!ShowingScanTab()) {
        ShowProgress(false);
        return;
    }
    SetStatusText(1, g.status1.c_str());
    ShowProgress(g.busy);
    SyncButtons();
}

bool ScanTabCommand(WORD id, WORD code) {
    // Button clicks and code 0 are accepted, so menu commands such as the context menu's reach the
    // same handlers.
    if (code != BN_CLICKED && code != 0) return false;
    switch (id) {
    case IDC_REG_SCAN: StartScan(); return true;
    case IDC_REG_STOP: StopScan(); return true;
    case IDC_REG_FIX_ALL: StartFix(true); return true;
    case IDC_REG_FIX_SELECTED: StartFix(false); return true;
    case IDC_REG_OPEN_REGEDIT: OpenSelectedInRegistryEditor(); return true;
    case IDC_REG_SCAN_HELP: OpenHelp(Host().mainWindow, 12); return true;
    default: return false;
    }
}

bool ScanTabNotify(NMHDR *header, LRESULT &result) {
    result = 0;
    if (header->idFrom == IDC_REG_METHODS) {
        // Notifications from the methods list are always claimed, though only item changes are
        // acted on.
        if (header->code == LVN_ITEMCHANGED) OnMethodChanged(reinterpret_cast<NMLISTVIEW *>(header));
        return true;
    }
    if (header->idFrom != IDC_REG_RESULTS) return false;
    if (header->code == LVN_GETDISPINFOW) FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW *>(header));
    if (header->code == LVN_ITEMACTIVATE) OpenSelectedInRegistryEditor();
    return true;
}

bool ScanTabContextMenu(HWND control, POINT screen) {
    if (control != Results()) return false;
    // A position of -1,-1 means the menu came from the keyboard, so the cursor position is used
    // instead.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    // Without a selected finding no menu appears, yet the event still counts as handled.
    if (SelectedRow() < 0) return true;
    ShowListMenu({{IDC_REG_OPEN_REGEDIT, L"REG", 46},
                  {IDC_REG_FIX_SELECTED, L"REG", 44},
                  {0, nullptr, 0},
                  {IDM_REG_ADD_EXCLUSION, L"REG", 182}},
                 L"Keys", screen);
    return true;
}

ScanState &RegistryScanState() {
    return g_state;
}

const std::vector<RegistryFinding> &Findings() {
    return g.findings;
}

bool ScanTabBusy() {
    return g.busy;
}

const std::wstring &ScanStatusText() {
    return g.status1;
}

void SetScanLocations(const RegistryLocations *locations) {
    // Read at each StartScan, so the caller must keep the pointed-to locations alive while scans
    // can start.
    g.locations = locations;
}

} // namespace nv::regclean
