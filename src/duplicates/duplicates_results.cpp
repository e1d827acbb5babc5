// The results list of the Duplicate finder and the workers behind it: the search, which reports its steps
// and hands over the groups at its end, and the removal of ticked or selected files, which reports what
// became of every file. The workers reach the page only through messages posted to the results list, so
// the user-interface thread never waits for a worker.
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/workers.h"
#include "duplicates/duplicates_page_parts.h"
#include "platform/files.h"
#include "res/resource.h"
#include <commctrl.h>
#include <shellapi.h>
#include <map>
#include <memory>
#include <thread>

namespace nv::dup {

namespace {

// Messages the workers post to the results list; wParam carries the run they belong to.
enum : UINT {
    kStepMessage = WM_APP + 0x180, // lParam: step (low word) ; the item count follows in kRangeMessage
    kRangeMessage,                 // lParam: item count of the step
    kProgressMessage,              // lParam: item index
    kCountedMessage,               // lParam: DuplicateSearchTotals *
    kSearchEndMessage,             // lParam: SearchOutcome * (null when the worker failed)
    kRemovedMessage,               // lParam: std::vector<std::pair<size_t, DuplicateRemoval>> *
    kRemoveEndMessage,
};

constexpr ULONGLONG kProgressEveryMs = 50;

struct SearchOutcome {
    DuplicateSearchTotals totals;
    std::vector<DuplicateGroup> groups;
};

struct Row {
    size_t group;
    DuplicateFile file;
};

struct ResultsState {
    std::vector<Row> rows; // by row id (the list item's lParam); removed rows stay here, unlisted
    std::vector<std::wstring> headers;
    unsigned run = 0;
    bool busy = false;
    size_t notRemoved = 0;
    std::wstring status1; // the results tab's status text
    HIMAGELIST images = nullptr;
    std::map<std::wstring, int> iconOfType; // file extension (upper case): image index
};
ResultsState g;
SearchRunner g_runner;

HWND List() {
    return DupControl(IDC_DUP_RESULTS);
}

// What must reach the page (the end of a run, the outcomes of a removal) waits for room in a full queue for
// as long as the list is there; step texts and progress may be dropped.
bool PostSurely(HWND list, UINT message, unsigned run, LPARAM lParam) {
    while (IsWindow(list))
        if (PostMessageW(list, message, run, lParam))
            return true;
        else
            Sleep(10);
    return false;
}

// ---- the workers ----

void SearchWorker(WorkerScope, HWND list, unsigned run, const DuplicateSearchRequest &request,
                  const SearchRunner &runner) {
    auto outcome = std::make_unique<SearchOutcome>();
    try {
        ULONGLONG lastProgress = 0;
        DuplicateSearchSink sink;
        sink.step = [&](int step, size_t items) {
            PostMessageW(list, kStepMessage, run, step);
            PostMessageW(list, kRangeMessage, run, static_cast<LPARAM>(items));
        };
        sink.progress = [&](size_t item) {
            const ULONGLONG now = GetTickCount64();
            if (now - lastProgress < kProgressEveryMs) return;
            lastProgress = now;
            PostMessageW(list, kProgressMessage, run, static_cast<LPARAM>(item));
        };
        sink.counted = [&](const DuplicateSearchTotals &totals) {
            auto copy = std::make_unique<DuplicateSearchTotals>(totals);
            if (PostMessageW(list, kCountedMessage, run, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
        };
        outcome->totals = runner ? runner(request, SearchState(), sink, outcome->groups)
                                 : RunDuplicateSearch(request, SearchState(), sink, outcome->groups);
    } catch (...) {
        outcome.reset();
    }
    SearchState().store(ScanStates::Idle);
    if (PostSurely(list, kSearchEndMessage, run, reinterpret_cast<LPARAM>(outcome.get()))) outcome.release();
}

struct RemovalJob {
    std::vector<size_t> ids;
    std::vector<DuplicateFile> files;
    std::vector<std::vector<DuplicateFile>> keptCopies; // of each file: the rows of its group that stay
    RemoveMode mode = RemoveMode::RecycleBin;
    std::wstring moveFolder;
};

void RemovalWorker(WorkerScope, HWND list, unsigned run, const RemovalJob &job) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    using Outcomes = std::vector<std::pair<size_t, DuplicateRemoval>>;
    try {
        auto batch = std::make_unique<Outcomes>();
        for (size_t i = 0; i < job.files.size(); ++i) {
            batch->emplace_back(job.ids[i],
                                RemoveDuplicateFile(job.files[i], job.mode, job.moveFolder, job.keptCopies[i]));
            if (batch->size() >= 32 || i + 1 == job.files.size()) {
                if (PostSurely(list, kRemovedMessage, run, reinterpret_cast<LPARAM>(batch.get()))) batch.release();
                batch = std::make_unique<Outcomes>();
            }
        }
    } catch (...) {
    }
    if (SUCCEEDED(com)) CoUninitialize();
    PostSurely(list, kRemoveEndMessage, run, 0);
}

// ---- what the messages do on the user-interface thread ----

int IconOf(const std::wstring &name) {
    const size_t dot = name.find_last_of(L'.');
    std::wstring type = dot == std::wstring::npos ? L"" : name.substr(dot);
    CharUpperBuffW(type.data(), static_cast<DWORD>(type.size()));
    if (auto at = g.iconOfType.find(type); at != g.iconOfType.end()) return at->second;
    const int index = ImageList_GetImageCount(g.images);
    AddShellTypeIcon(g.images, (L"x" + type).c_str(), FILE_ATTRIBUTE_NORMAL);
    g.iconOfType[type] = index;
    return index;
}

void SetResultsStatus(const std::wstring &text) {
    g.status1 = text;
    if (ShowingDupTab(ResultsTab)) SetStatusText(1, text.c_str());
}

std::wstring ListedText() {
    return FormatText(LanguageText(L"DUP", 58), {static_cast<long long>(ResultRowCount())});
}

void ClearResults() {
    ListView_DeleteAllItems(List());
    ListView_RemoveAllGroups(List());
    g.rows.clear();
    g.headers.clear();
}

void FillResults(std::vector<DuplicateGroup> &groups) {
    HWND list = List();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    int item = 0;
    for (size_t group = 0; group < groups.size(); ++group) {
        g.headers.push_back(groups[group].checksum);
        LVGROUP header{sizeof(header)};
        header.mask = LVGF_HEADER | LVGF_GROUPID;
        header.pszHeader = g.headers.back().data();
        header.iGroupId = static_cast<int>(group);
        ListView_InsertGroup(list, -1, &header);
        for (DuplicateFile &file : groups[group].members) {
            g.rows.push_back({group, std::move(file)});
            const Row &row = g.rows.back();
            std::wstring name = row.file.name;
            LVITEMW entry{LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_GROUPID};
            entry.iItem = item++;
            entry.pszText = name.data();
            entry.lParam = static_cast<LPARAM>(g.rows.size() - 1);
            entry.iImage = IconOf(row.file.name);
            entry.iGroupId = static_cast<int>(group);
            const int at = ListView_InsertItem(list, &entry);
            if (at < 0) continue;
            std::wstring texts[] = {FormatSize(row.file.size),
                                    ListDateText(row.file.lastWriteTime, ListDate::YearFirst), row.file.folder,
                                    row.file.Path()};
            for (int c = 0; c < 4; ++c)
                ListView_SetItemText(list, at, c + 1, texts[c].data());
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void ResetBars() {
    SendMessageW(DupControl(IDC_DUP_STEP_BAR), PBM_SETPOS, 0, 0);
    SendMessageW(DupControl(IDC_DUP_ITEM_BAR), PBM_SETPOS, 0, 0);
}

void SetStepText(int slot, const std::wstring &text) {
    SetWindowTextW(DupControl(IDC_DUP_STEP1 + slot), text.c_str());
}

void OnStep(int step) {
    SendMessageW(DupControl(IDC_DUP_STEP_BAR), PBM_SETPOS, step, 0);
    SendMessageW(DupControl(IDC_DUP_ITEM_BAR), PBM_SETPOS, 0, 0);
    SetDupStatus1(FormatText(LanguageText(L"DUP", 68), {static_cast<long long>(step)}));
}

void OnCounted(const DuplicateSearchTotals &totals) {
    SetStepText(0, FormatText(LanguageText(L"DUP", 54),
                              {static_cast<long long>(totals.items), static_cast<long long>(totals.duplicateSizes)}));
    SetStepText(1, FormatText(LanguageText(L"DUP", 55),
                              {static_cast<long long>(totals.candidates),
                               static_cast<long long>(totals.items - std::min(totals.items, totals.candidates))}));
}

void OnSearchEnd(SearchOutcome *outcome) {
    g.busy = false;
    ResetBars();
    const bool stopped = !outcome || outcome->totals.stopped;
    if (outcome && !stopped) {
        const DuplicateSearchTotals &totals = outcome->totals;
        FillResults(outcome->groups);
        SetStepText(2, FormatText(LanguageText(L"DUP", 56), {static_cast<long long>(totals.candidates),
                                                             static_cast<long long>(totals.unreadable)}));
        SetStepText(3, FormatText(LanguageText(L"DUP", 57),
                                  {static_cast<long long>(totals.groupedFiles),
                                   static_cast<long long>(totals.candidates -
                                                          std::min(totals.candidates, totals.groupedFiles))}));
        SetResultsStatus(FormatText(LanguageText(L"DUP", 66), {static_cast<long long>(ResultRowCount())}));
        SetDupStatus1(ListedText());
    } else {
        SetDupStatus1(FormatText(LanguageText(L"DUP", 59), {static_cast<long long>(ResultRowCount())}));
    }
    SyncDupButtons();
    if (!outcome || stopped) return;
    if (!outcome->totals.dropped.empty())
        Ask(Host().mainWindow,
            FormatText(LanguageText(L"DUP", 73), {static_cast<long long>(outcome->totals.dropped.size())}),
            LanguageText(L"DUP", 51), MB_OK | MB_ICONINFORMATION);
    if (Host().currentPage == DuplicatesPage) {
        SelectDupTab(ResultsTab);
        Ask(Host().mainWindow,
            FormatText(LanguageText(L"DUP", 70),
                       {static_cast<long long>(outcome->totals.groups), static_cast<long long>(ResultRowCount())}),
            LanguageText(L"DUP", 69), MB_OK | MB_ICONINFORMATION);
    }
}

void OnRemoved(const std::vector<std::pair<size_t, DuplicateRemoval>> &outcomes) {
    HWND list = List();
    for (const auto &[id, outcome] : outcomes) {
        if (outcome != DuplicateRemoval::Removed && outcome != DuplicateRemoval::AlreadyGone) {
            ++g.notRemoved;
            continue;
        }
        const int item = ItemOfKey(list, static_cast<LPARAM>(id));
        if (item >= 0) ListView_DeleteItem(list, item);
    }
}

void OnRemoveEnd() {
    g.busy = false;
    SearchState().store(ScanStates::Idle);
    SetResultsStatus(ListedText());
    SyncDupButtons();
    if (g.notRemoved)
        Ask(Host().mainWindow, FormatText(LanguageText(L"DUP", 71), {static_cast<long long>(g.notRemoved)}),
            LanguageText(L"DUP", 51), MB_OK | MB_ICONWARNING);
}

LRESULT CALLBACK ResultsProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message < kStepMessage || message > kRemoveEndMessage) return DefSubclassProc(list, message, wParam, lParam);
    const bool current = wParam == g.run;
    try {
        switch (message) {
        case kStepMessage:
            if (current) OnStep(static_cast<int>(lParam));
            break;
        case kRangeMessage:
            if (current) SendMessageW(DupControl(IDC_DUP_ITEM_BAR), PBM_SETRANGE32, 0, lParam);
            break;
        case kProgressMessage:
            if (current) SendMessageW(DupControl(IDC_DUP_ITEM_BAR), PBM_SETPOS, lParam, 0);
            break;
        case kCountedMessage: {
            std::unique_ptr<DuplicateSearchTotals> totals(reinterpret_cast<DuplicateSearchTotals *>(lParam));
            if (current && totals) OnCounted(*totals);
            break;
        }
        case kSearchEndMessage: {
            std::unique_ptr<SearchOutcome> outcome(reinterpret_cast<SearchOutcome *>(lParam));
            if (current) OnSearchEnd(outcome.get());
            break;
        }
        case kRemovedMessage: {
            std::unique_ptr<std::vector<std::pair<size_t, DuplicateRemoval>>> outcomes(
                reinterpret_cast<std::vector<std::pair<size_t, DuplicateRemoval>> *>(lParam));
            if (current && outcomes) OnRemoved(*outcomes);
            break;
        }
        case kRemoveEndMessage:
            if (current) OnRemoveEnd();
            break;
        }
    } catch (...) {
    }
    return 0;
}

int SelectedItem() {
    return ListView_GetNextItem(List(), -1, LVNI_SELECTED);
}

const Row *RowOfItem(int item) {
    return KeyedRow(List(), g.rows, item);
}

// The selected row, or the first when none is selected (the Menu button's entries).
const Row *ChosenRow(bool firstWhenNone) {
    const int item = SelectedItem();
    return RowOfItem(item < 0 && firstWhenNone ? 0 : item);
}

} // namespace

void CreateResults() {
    const PageHost &app = Host();
    g = ResultsState{};
    HWND list = CreateWindowExW(
        0, WC_LISTVIEWW, L"", WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, 0, 0,
        0, 0, app.mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_DUP_RESULTS)), app.instance, nullptr);
    if (!list) return;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    ListView_EnableGroupView(list, TRUE);
    const struct {
        int key, width, format;
    } columns[] = {{26, 150, LVCFMT_LEFT},
                   {31, 80, LVCFMT_RIGHT},
                   {32, 120, LVCFMT_LEFT},
                   {28, 230, LVCFMT_LEFT},
                   {33, 430, LVCFMT_LEFT}};
    for (int i = 0; i < 5; ++i) {
        std::wstring header = LanguageText(L"DUP", columns[i].key);
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT};
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        column.pszText = header.data();
        ListView_InsertColumn(list, i, &column);
    }
    g.images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8);
    ListView_SetImageList(list, g.images, LVSIL_SMALL);
    SetWindowSubclass(list, ResultsProc, 1, 0);
}

void LayoutResults() {
    const PageHost &app = Host();
    SetWindowPos(DupControl(IDC_DUP_RESULTS_GROUP), nullptr, 116, 36, 580 + app.extraWidth, 512 + app.extraHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(List(), nullptr, 124, 54, 564 + app.extraWidth, 486 + app.extraHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void StartSearch(DuplicateSearchRequest request) {
    HWND list = List();
    if (!list || g.busy || SearchState().load() != ScanStates::Idle) return;
    ++g.run;
    ClearResults();
    for (int i = 0; i < 4; ++i)
        SetStepText(i, LanguageText(L"DUP", 22 + i));
    ResetBars();
    g.status1 = ListedText();
    SearchState().store(ScanStates::Running);
    g.busy = true;
    SyncDupButtons();
    if (!StartWorker(SearchWorker, list, g.run, std::move(request), g_runner)) {
        SearchState().store(ScanStates::Idle);
        g.busy = false;
        SyncDupButtons();
    }
}

void StopSearch() {
    int running = ScanStates::Running;
    SearchState().compare_exchange_strong(running, ScanStates::StopRequested);
    SyncDupButtons();
}

void RemoveResults(bool ticked) {
    HWND list = List();
    if (g.busy || SearchState().load() != ScanStates::Idle) return;
    const int count = ListView_GetItemCount(list);
    std::vector<size_t> rowGroups;
    std::vector<bool> chosen;
    RemovalJob job;
    std::wstring firstName;
    std::map<size_t, std::vector<DuplicateFile>> staying; // group: its rows that are not chosen
    std::vector<size_t> jobGroups;                        // the group of each chosen file
    for (int item = 0; item < count; ++item) {
        const Row *row = RowOfItem(item);
        if (!row) continue;
        const bool take = ticked ? ListView_GetCheckState(list, item) != FALSE
                                 : (ListView_GetItemState(list, item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        rowGroups.push_back(row->group);
        chosen.push_back(take);
        if (!take) {
            staying[row->group].push_back(row->file);
            continue;
        }
        jobGroups.push_back(row->group);
        job.ids.push_back(static_cast<size_t>(ItemKey(list, item).value_or(0)));
        job.files.push_back(row->file);
        if (firstName.empty()) firstName = row->file.name;
    }
    const HWND owner = Host().mainWindow;
    if (job.files.empty()) {
        Ask(owner, LanguageText(L"DUP", ticked ? 60 : 62), LanguageText(L"DUP", 51), MB_OK | MB_ICONWARNING);
        return;
    }
    // Removing every listed copy of a file keeps none: a user rarely means that, so it is asked first.
    if (TakesWholeGroup(rowGroups, chosen) &&
        Ask(owner, LanguageText(L"DUP", 72), LanguageText(L"DUP", 51), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    const std::wstring question = ticked
                                      ? FormatText(LanguageText(L"DUP", 61), {static_cast<long long>(job.files.size())})
                                      : FormatText(LanguageText(L"DUP", 63), {firstName});
    if (Ask(owner, question, LanguageText(L"REG", 1), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    const int mode = ReadSettingInt(L"DFOPTIONS", L"Remove", 1);
    job.mode = RemoveModeFromSetting(mode);
    job.moveFolder = ReadSettingText(L"DFOPTIONS", L"Folder", L"c:\\temp", MAX_PATH);
    if (job.mode == RemoveMode::MoveToFolder && !IsDirectoryPath(job.moveFolder)) {
        Ask(owner, LanguageText(L"FILE", 118), LanguageText(L"DUP", 51), MB_OK | MB_ICONWARNING);
        return;
    }
    if (g.busy || SearchState().load() != ScanStates::Idle) return;
    // A file goes only while a row of its group that stays is still a copy of it (a group chosen whole was
    // asked about above).
    for (size_t group : jobGroups)
        job.keptCopies.push_back(staying[group]);
    ++g.run;
    g.busy = true;
    g.notRemoved = 0;
    SearchState().store(ScanStates::Removing);
    SyncDupButtons();
    if (!StartWorker(RemovalWorker, list, g.run, std::move(job))) PostMessageW(list, kRemoveEndMessage, g.run, 0);
}

void ShowResultsMenu(POINT screen, bool contextMenu) {
    if (contextMenu && SelectedItem() < 0) return;
    if (!contextMenu && !ResultRowCount()) return;
    // The list's own menu and the Menu button's offer the same actions under texts of their own.
    std::vector<MenuEntry> entries{{IDM_DUP_PROPERTIES, L"DUP", contextMenu ? 0 : 10},
                                   {IDM_DUP_OPEN, L"DUP", contextMenu ? 1 : 11},
                                   {IDM_DUP_OPEN_FOLDER, L"DUP", contextMenu ? 2 : 12}};
    if (contextMenu) entries.insert(entries.end(), {{0, nullptr, 0}, {IDC_DUP_REMOVE_SELECTED, L"DUP", 3}});
    ShowListMenu(entries, L"View", screen);
}

bool ResultsCommand(WORD id) {
    const Row *row = nullptr;
    switch (id) {
    case IDM_DUP_PROPERTIES:
        if ((row = ChosenRow(true))) RunProgram(row->file.Path(), L"", L"properties", L"");
        return true;
    case IDM_DUP_OPEN:
        if ((row = ChosenRow(true))) RunProgram(row->file.Path(), L"", L"open", row->file.folder);
        return true;
    case IDM_DUP_OPEN_FOLDER:
        if ((row = ChosenRow(true))) RunProgram(row->file.folder, L"", L"open", L"");
        return true;
    default: return false;
    }
}

bool ResultsNotify(NMHDR *header, LRESULT &result) {
    if (header->idFrom != IDC_DUP_RESULTS) return false;
    if (header->code == LVN_ITEMACTIVATE) ResultsCommand(IDM_DUP_OPEN);
    result = 0;
    return true;
}

size_t ResultRowCount() {
    HWND list = List();
    return list ? static_cast<size_t>(ListView_GetItemCount(list)) : 0;
}

bool DupWorkerBusy() {
    return g.busy;
}

std::wstring ResultsStatusText() {
    return g.status1.empty() ? FormatText(LanguageText(L"DUP", 66), {static_cast<long long>(ResultRowCount())})
                             : g.status1;
}

void SetSearchRunner(SearchRunner runner) {
    g_runner = std::move(runner);
}

} // namespace nv::dup
