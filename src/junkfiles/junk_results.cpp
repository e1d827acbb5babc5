// The results list of the Junk Files page and the workers behind it: the scan, which appends rows in
// batches, and remove all / remove selected, which report what became of every item. The list is a
// virtual list view over the page's own rows; the workers reach it only through messages posted to it,
// so the user-interface thread never waits for a worker.
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/removal_lock.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "junkfiles/junk_page_parts.h"
#include "junkfiles/junk_results.h"
#include "ui/list_sort.h"
#include "junkfiles/junk_scan_page.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "res/resource.h"
#include "ui/menu_banner.h"
#include <commctrl.h>
#include <algorithm>
#include <shellapi.h>
#include <cstdio>
#include <memory>
#include <thread>
#include <unordered_set>
#include <utility>

namespace nv::junk {

namespace {

// Messages the workers post to the results list; wParam carries the run they belong to.
enum : UINT {
    kBeginMessage = kJunkMessageFirst, // lParam: progress range
    kRowsMessage,                      // lParam: std::vector<ResultRow> *
    kStatusMessage,                    // lParam: std::wstring * (the path being examined)
    kStepMessage,
    kOutOfMemoryMessage,
    kScanEndMessage, // lParam: JunkScanTotals * (null when the worker failed)
    kRemovedMessage, // lParam: std::vector<Outcome> *
    kRemoveEndMessage,
};

constexpr ULONGLONG kStatusEveryMs = 100;
constexpr size_t kOutcomeBatch = 64;
constexpr ULONGLONG kOutcomeEveryMs = 50;

using Outcome = std::pair<ULONGLONG, RemoveOutcome>; // row id, what became of its item

struct ResultsState {
    std::vector<ResultRow> rows;
    std::vector<ULONGLONG> ids; // beside rows: a row keeps its id while rows before it go
    ULONGLONG nextId = 1;
    unsigned run = 0;  // messages of older runs are dropped
    bool busy = false; // a worker was started and its end message has not been handled
    bool removingAll = false;
    size_t notRemoved = 0;
    std::vector<JunkRule> scanExclusions; // the exclusions the rows were found with
    HIMAGELIST images = nullptr;
};
ResultsState g;
ScanRunner g_runner;

HWND ResultsList() {
    return PageControl(IDC_JUNK_RESULTS);
}

HWND ProgressBar() {
    return PageControl(IDC_JUNK_PROGRESS);
}

// ---- the scan worker ----

void ScanWorker(WorkerScope, HWND list, unsigned run, const JunkScanRequest &request, const ScanRunner &runner) {
    std::unique_ptr<JunkScanTotals> totals;
    bool lost = false;
    try {
        ULONGLONG lastStatus = 0;
        JunkScanSink sink;
        sink.begin = [&](int range) { PostMessageW(list, kBeginMessage, run, range); };
        sink.rows = [&](std::vector<ResultRow> &&rows) {
            if (!PostPayload(list, kRowsMessage, run, std::make_unique<std::vector<ResultRow>>(std::move(rows))))
                lost = true;
        };
        // The path being examined changes per folder: the user sees a few of them a second, not all.
        sink.status = [&](const std::wstring &path) {
            const ULONGLONG now = GetTickCount64();
            if (now - lastStatus < kStatusEveryMs) return;
            lastStatus = now;
            PostPayload(list, kStatusMessage, run, std::make_unique<std::wstring>(path));
        };
        sink.step = [&] { PostMessageW(list, kStepMessage, run, 0); };
        sink.outOfMemory = [&] { PostMessageW(list, kOutOfMemoryMessage, run, 0); };
        totals = std::make_unique<JunkScanTotals>(runner ? runner(request, FileScanState(), sink)
                                                         : RunJunkScan(request, FileScanState(), sink));
    } catch (...) {
        totals.reset();
    }
    // Rows that never reached the list make the run a failed one: the list would not show what was found.
    if (totals && lost) totals->failed = true;
    FileScanState().store(ScanStates::Idle);
    if (PostEnd(list, kScanEndMessage, run, reinterpret_cast<LPARAM>(totals.get()))) totals.release();
}

// ---- the removal worker ----

struct RemovalJob {
    std::vector<ULONGLONG> ids;
    std::vector<ResultRow> rows;
    RemoveMode mode = RemoveMode::RecycleBin;
    std::wstring moveFolder;
    std::vector<JunkRule> exclusions;
};

void RemovalWorker(WorkerScope, HWND list, unsigned run, const RemovalJob &job) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool failed = false;
    try {
        const RemovalLock lock(RemovalLock::Wait::UntilFree); // a console run removing now finishes first
        const ExclusionSet exclusions(job.exclusions);
        auto batch = std::make_unique<std::vector<Outcome>>();
        ULONGLONG lastPost = GetTickCount64();
        RemoveJunkRows(job.rows, job.mode, job.moveFolder, exclusions, [&](size_t index, RemoveOutcome outcome) {
            batch->emplace_back(job.ids[index], outcome);
            if (batch->size() >= kOutcomeBatch || GetTickCount64() - lastPost >= kOutcomeEveryMs) {
                if (!PostPayload(list, kRemovedMessage, run, std::move(batch))) failed = true;
                batch = std::make_unique<std::vector<Outcome>>();
                lastPost = GetTickCount64();
            }
        });
        if (!batch->empty() && !PostPayload(list, kRemovedMessage, run, std::move(batch))) failed = true;
    } catch (...) {
        failed = true;
    }
    if (SUCCEEDED(com)) CoUninitialize();
    PostEnd(list, kRemoveEndMessage, run, failed ? 1 : 0);
}

// ---- what the messages do on the user-interface thread ----

void SelectFirstRow(HWND list) {
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (g.rows.empty()) return;
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, 0, FALSE);
}

// An empty list is disabled with its columns at their first widths; a list with rows offers its buttons.
void SettleList(HWND list) {
    EnableResultButtons(!g.rows.empty());
    EnableWindow(list, !g.rows.empty());
    if (g.rows.empty())
        ResetResultColumns();
    else
        SelectFirstRow(list);
}

ULONGLONG TotalBytes() {
    ULONGLONG total = 0;
    for (const ResultRow &row : g.rows)
        total += row.isFolder ? 0 : row.size;
    return total;
}

// The list shows every row taken so far and follows the last one.
void ShowRowCount(HWND list) {
    if (ListView_GetItemCount(list) == static_cast<int>(g.rows.size())) return;
    ListView_SetItemCountEx(list, static_cast<int>(g.rows.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    ListView_EnsureVisible(list, static_cast<int>(g.rows.size()) - 1, FALSE);
}

void OnRows(HWND list, std::vector<ResultRow> &rows) {
    for (ResultRow &row : rows) {
        g.rows.push_back(std::move(row));
        g.ids.push_back(g.nextId++);
    }
    // While further rows wait in the queue the list is left alone: it grows and scrolls once for all of
    // them, when the last batch has been taken.
    MSG waiting;
    if (PeekMessageW(&waiting, list, kRowsMessage, kRowsMessage, PM_NOREMOVE)) return;
    ShowRowCount(list);
}

void OnScanEnd(HWND list, const JunkScanTotals *totals) {
    ShowRowCount(list);
    g.busy = false;
    ShowScanProgress(false);
    const bool stopped = totals && totals->stopped;
    if (!totals || totals->failed) {
        SetScanStatus(LanguageText(L"FILE", 119));
        if (!g.rows.empty()) SetFocus(list);
    } else if (g.rows.empty()) {
        SetScanStatus(LanguageText(L"FILE", 92));
    } else {
        SetScanStatus(FormatText(LanguageText(L"FILE", stopped ? 95 : 91),
                                 {std::wstring(FormatSize(TotalBytes())), static_cast<long long>(g.rows.size())}));
        SetFocus(list);
    }
    SettleList(list);
    SetScanStatus0(LanguageText(L"FILE", 93));
    SyncScanButtons();
}

void OnRemoved(HWND list, const std::vector<Outcome> &outcomes) {
    std::unordered_set<ULONGLONG> gone;
    for (const auto &[id, outcome] : outcomes) {
        // An item that was already gone leaves the list too; anything still on the disk keeps its row.
        if (outcome == RemoveOutcome::Removed || outcome == RemoveOutcome::NotFound)
            gone.insert(id);
        else
            ++g.notRemoved;
    }
    if (g.removingAll) SendMessageW(ProgressBar(), PBM_DELTAPOS, outcomes.size(), 0);
    if (gone.empty()) return;
    size_t kept = 0;
    for (size_t i = 0; i < g.rows.size(); ++i) {
        if (gone.count(g.ids[i])) continue;
        if (kept != i) {
            g.rows[kept] = std::move(g.rows[i]);
            g.ids[kept] = g.ids[i];
        }
        ++kept;
    }
    g.rows.resize(kept);
    g.ids.resize(kept);
    // Row numbers have moved: the list's own selection no longer points at the same rows.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(list, static_cast<int>(kept), LVSICF_NOSCROLL);
}

void OnRemoveEnd(HWND list, bool failed) {
    ShowScanProgress(false);
    SettleList(list);
    // Free space has changed. The state is still Removing, so the refill stores no tick.
    RefreshDriveLists();
    g.busy = false;
    FileScanState().store(ScanStates::Idle);
    SetScanStatus0(LanguageText(L"FILE", 93));
    if (failed)
        SetScanStatus(LanguageText(L"FILE", 120));
    else
        SetScanStatus(g.notRemoved ? FormatText(LanguageText(L"FILE", 117), {static_cast<long long>(g.notRemoved)})
                                   : LanguageText(L"FILE", 98));
    SyncScanButtons();
}

LRESULT CALLBACK ResultsProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message < kBeginMessage || message > kRemoveEndMessage) return DefSubclassProc(list, message, wParam, lParam);
    const bool current = wParam == g.run;
    try {
        switch (message) {
        case kBeginMessage:
            if (!current) break;
            SendMessageW(ProgressBar(), PBM_SETRANGE32, 0, lParam);
            SendMessageW(ProgressBar(), PBM_SETSTEP, 1, 0);
            SendMessageW(ProgressBar(), PBM_SETPOS, 0, 0);
            ShowScanProgress(true);
            break;
        case kRowsMessage:
            if (auto rows = TakePayload<std::vector<ResultRow>>(lParam); rows && current) OnRows(list, *rows);
            break;
        case kStatusMessage:
            if (auto path = TakePayload<std::wstring>(lParam); path && current)
                SetScanStatus(FormatText(LanguageText(L"FILE", 94), {*path}));
            break;
        case kStepMessage:
            if (current) SendMessageW(ProgressBar(), PBM_STEPIT, 0, 0);
            break;
        case kOutOfMemoryMessage:
            if (current) Ask(Host().mainWindow, L"No free memory.", L"Error 23", MB_OK | MB_ICONERROR);
            break;
        case kScanEndMessage:
            if (auto totals = TakePayload<JunkScanTotals>(lParam); current) OnScanEnd(list, totals.get());
            break;
        case kRemovedMessage:
            if (auto outcomes = TakePayload<std::vector<Outcome>>(lParam); outcomes && current)
                OnRemoved(list, *outcomes);
            break;
        case kRemoveEndMessage:
            if (current) OnRemoveEnd(list, lParam != 0);
            break;
        }
    } catch (...) {
        // Out of memory while taking rows: what arrived stays listed.
    }
    return 0;
}

// ---- what the list shows ----

std::wstring CellText(const ResultRow &row, int column) {
    switch (column) {
    case 0: return row.label;
    case 1: return row.isFolder ? L"Directory" : FormatSize(row.size);
    case 2: return ListDateText(row.lastWrite, ListDate::YearFirst);
    default: return row.path;
    }
}

void FillDisplayInfo(NMLVDISPINFOW *info) {
    LVITEMW &item = info->item;
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= g.rows.size()) return;
    const ResultRow &row = g.rows[item.iItem];
    if (item.mask & LVIF_IMAGE) item.iImage = row.isFolder ? 1 : 0;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    lstrcpynW(item.pszText, CellText(row, item.iSubItem).c_str(), item.cchTextMax);
}

// A column click sorts the rows themselves (the list only shows them); never while a worker uses them.
void SortRows(int column) {
    const bool descending = TakeSortDirectionDescending();
    if (g.busy || g.rows.size() < 2) return;
    std::vector<std::wstring> texts;
    texts.reserve(g.rows.size());
    for (const ResultRow &row : g.rows)
        texts.push_back(CellText(row, column));
    const std::vector<size_t> order = SortedRowOrder(texts, descending);
    std::vector<ResultRow> rows;
    std::vector<ULONGLONG> ids;
    rows.reserve(order.size());
    ids.reserve(order.size());
    for (size_t i : order) {
        rows.push_back(std::move(g.rows[i]));
        ids.push_back(g.ids[i]);
    }
    g.rows = std::move(rows);
    g.ids = std::move(ids);
    HWND list = ResultsList();
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    InvalidateRect(list, nullptr, FALSE);
}

int SelectedRow() {
    HWND list = ResultsList();
    return list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
}

std::wstring SelectedPath() {
    const int row = SelectedRow();
    return row >= 0 && static_cast<size_t>(row) < g.rows.size() ? g.rows[row].path : std::wstring();
}

// A chosen folder row of a junk folder goes with the rows listed below it, chosen or not: those are what the
// folder row stands for.
std::vector<int> ChosenWithRowsBelow(const std::vector<int> &chosen) {
    std::vector<std::wstring> folders;
    for (int i : chosen)
        if (g.rows[i].isFolder && !g.rows[i].emptyFolder) folders.push_back(g.rows[i].path + L"\\");
    if (folders.empty()) return chosen;
    std::vector<bool> taken(g.rows.size());
    for (int i : chosen)
        taken[i] = true;
    std::vector<int> all = chosen;
    for (size_t i = 0; i < g.rows.size(); ++i) {
        if (taken[i]) continue;
        const std::wstring &path = g.rows[i].path;
        for (const std::wstring &folder : folders) {
            if (path.size() > folder.size() &&
                CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                     static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL) {
                all.push_back(static_cast<int>(i));
                break;
            }
        }
    }
    return all;
}

} // namespace

void CreateResultsList() {
    const PageHost &app = Host();
    g.rows.clear();
    g.ids.clear();
    g.busy = false;
    ++g.run;
    HWND list = CreateWindowExW(
        0, WC_LISTVIEWW, L"",
        WS_CHILD | WS_BORDER | WS_TABSTOP | WS_DISABLED | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0, 0, 0, 0,
        app.mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_JUNK_RESULTS)), app.instance, nullptr);
    if (!list) return;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const struct {
        const wchar_t *section;
        int key;
        int format;
    } columns[] = {{L"FILE", 2, LVCFMT_LEFT},
                   {L"FILE", 4, LVCFMT_RIGHT},
                   {L"FILE", 116, LVCFMT_RIGHT},
                   {L"TWEAK", 73, LVCFMT_LEFT}};
    for (int i = 0; i < 4; ++i) {
        std::wstring header = LanguageText(columns[i].section, columns[i].key);
        LVCOLUMNW column{LVCF_TEXT | LVCF_FMT};
        column.fmt = columns[i].format;
        column.pszText = header.data();
        ListView_InsertColumn(list, i, &column);
    }
    ResetResultColumns();
    if (!g.images) {
        g.images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
        AddShellTypeIcon(g.images, L"item", FILE_ATTRIBUTE_NORMAL);
        AddShellTypeIcon(g.images, L"item", FILE_ATTRIBUTE_DIRECTORY);
    }
    ListView_SetImageList(list, g.images, LVSIL_SMALL);
    SetWindowSubclass(list, ResultsProc, 1, 0);
}

void LayoutResultsList() {
    const PageHost &app = Host();
    if (HWND list = ResultsList())
        SetWindowPos(list, nullptr, 108, 312, 719 + app.extraWidth, 248 + app.extraHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void ResetResultColumns() {
    HWND list = ResultsList();
    const int widths[] = {170, 80, 115, 1024 + Host().extraWidth};
    for (int i = 0; i < 4; ++i)
        ListView_SetColumnWidth(list, i, widths[i]);
}

bool StartScanWorker(JunkScanRequest request) {
    HWND list = ResultsList();
    if (!list || g.busy || FileScanState().load() != ScanStates::Idle) return false;
    ++g.run;
    g.rows.clear();
    g.ids.clear();
    ListView_SetItemCountEx(list, 0, 0);
    EnableWindow(list, TRUE);
    EnableResultButtons(false);
    g.scanExclusions = request.exclusions;
    SetScanStatus0(L" ");
    FileScanState().store(ScanStates::Running);
    g.busy = true;
    SyncScanButtons();
    if (!StartWorker(ScanWorker, list, g.run, std::move(request), g_runner)) {
        FileScanState().store(ScanStates::Idle);
        g.busy = false;
        SyncScanButtons();
        return false;
    }
    return true;
}

void StartRemoval(bool all) {
    HWND list = ResultsList();
    if (!list || g.busy || FileScanState().load() != ScanStates::Idle || g.rows.empty()) return;
    std::vector<int> chosen;
    if (all) {
        for (int i = 0; i < static_cast<int>(g.rows.size()); ++i)
            chosen.push_back(i);
    } else {
        for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0 && i < static_cast<int>(g.rows.size());
             i = ListView_GetNextItem(list, i, LVNI_SELECTED))
            chosen.push_back(i);
    }
    if (chosen.empty()) return;
    const JunkFilesOptions options = ReadJunkFilesOptions();
    RemovalJob job;
    job.mode = RemoveModeFromSetting(options.remove);
    job.moveFolder = options.folder;
    if (!RemovalFolderReady(options)) return;
    if (options.confirm && Ask(Host().mainWindow, LanguageText(L"FILE", 96), LanguageText(L"FILE", 86),
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (g.busy || FileScanState().load() != ScanStates::Idle) return;
    for (int i : ChosenWithRowsBelow(chosen)) {
        job.ids.push_back(g.ids[i]);
        job.rows.push_back(g.rows[i]);
    }
    // Anything excluded when the rows were found, or excluded now, stays.
    job.exclusions = RemovalExclusions(g.scanExclusions);

    ++g.run;
    g.busy = true;
    g.removingAll = all;
    g.notRemoved = 0;
    FileScanState().store(ScanStates::Removing);
    SetScanStatus(LanguageText(L"FILE", 97));
    if (all) {
        EnableResultButtons(false);
        ListView_EnsureVisible(list, 0, FALSE);
        SendMessageW(ProgressBar(), PBM_SETRANGE32, 0, static_cast<LPARAM>(job.rows.size()));
        SendMessageW(ProgressBar(), PBM_SETSTEP, 1, 0);
        SendMessageW(ProgressBar(), PBM_SETPOS, 0, 0);
        ShowScanProgress(true);
    }
    SyncScanButtons();
    if (!StartWorker(RemovalWorker, list, g.run, std::move(job))) PostMessageW(list, kRemoveEndMessage, g.run, 1);
}

bool ResultsNotify(NMHDR *header, LRESULT &result) {
    if (header->idFrom != IDC_JUNK_RESULTS) return false;
    switch (header->code) {
    case LVN_GETDISPINFOW: FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW *>(header)); break;
    case LVN_ITEMACTIVATE: OpenRowPath(IDC_JUNK_RESULTS, 3); break;
    case LVN_COLUMNCLICK: SortRows(reinterpret_cast<NMLISTVIEW *>(header)->iSubItem); break;
    default: break;
    }
    result = 0;
    return true;
}

void ShowResultsMenu(POINT screen, bool contextMenu) {
    if (contextMenu && SelectedRow() < 0) return;
    std::vector<MenuEntry> entries{{IDM_JUNK_OPEN, L"CLEANUN", 114},
                                   {IDM_JUNK_OPEN_NOTEPAD, L"CLEANUN", 112},
                                   {IDM_JUNK_PROPERTIES, L"CLEANUN", 113}};
    if (contextMenu) entries.insert(entries.end(), {{0, nullptr, 0}, {IDC_JUNK_REMOVE_SELECTED, L"FILE", 13}});
    ShowListMenu(entries, contextMenu ? L"Files" : L"View", screen);
}

bool ResultsCommand(WORD id) {
    switch (id) {
    case IDM_JUNK_OPEN: OpenRowPath(IDC_JUNK_RESULTS, 3); return true;
    case IDM_JUNK_OPEN_NOTEPAD:
        if (const std::wstring path = SelectedPath(); !path.empty())
            RunProgram(SystemProgramPath(L"notepad.exe"), QuoteArgument(path), L"", L"");
        return true;
    case IDM_JUNK_PROPERTIES:
        if (const std::wstring path = SelectedPath(); !path.empty()) RunProgram(path, L"", L"properties", L"");
        return true;
    default: return false;
    }
}

// ---- outside the tab ----

const std::vector<ResultRow> &ResultRows() {
    return g.rows;
}

bool ScanPageBusy() {
    return g.busy;
}

void SetScanRunner(ScanRunner runner) {
    g_runner = std::move(runner);
}

} // namespace nv::junk
