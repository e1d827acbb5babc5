// The results list of the Duplicate finder and the workers behind it: the search, which reports its steps
// and hands over the groups at its end, and the removal of ticked or selected files, which reports what
// became of every file. The workers reach the page only through messages posted to the results list, so
// the user-interface thread never waits for a worker.
// The list is a virtual list over the page's own rows: each group shows as a header row (bold, shaded,
// without a check box) followed by its files; the page keeps the ticks and the order of the rows, and a
// column click sorts the files within their groups.
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/workers.h"
#include "ui/list_sort.h"
#include "duplicates/duplicates_page_parts.h"
#include "platform/files.h"
#include "res/resource.h"
#include <commctrl.h>
#include <shellapi.h>
#include <algorithm>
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
    bool ticked = false;
    int icon = -1; // found when the row is first shown
};

struct ResultsState {
    std::vector<Row> rows;             // by row key; removed rows stay here, unlisted
    std::vector<std::wstring> headers; // of each group: its checksum
    // What each item of the list shows: the key of a file row, or HeaderKey(group) for a group's header.
    std::vector<LPARAM> order;
    size_t listed = 0; // file rows in the list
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

LPARAM HeaderKey(size_t group) {
    return -1 - static_cast<LPARAM>(group);
}

size_t GroupOfHeader(LPARAM key) {
    return static_cast<size_t>(-1 - key);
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

// Lists the file rows of each group (keys, in the order to show) under the group's header; a group left
// without rows goes with its header.
void ListGroups(const std::vector<std::vector<LPARAM>> &ofGroup) {
    g.order.clear();
    g.listed = 0;
    for (size_t group = 0; group < ofGroup.size(); ++group) {
        if (ofGroup[group].empty()) continue;
        g.order.push_back(HeaderKey(group));
        g.order.insert(g.order.end(), ofGroup[group].begin(), ofGroup[group].end());
        g.listed += ofGroup[group].size();
    }
    HWND list = List();
    ListView_SetItemCountEx(list, static_cast<int>(g.order.size()), LVSICF_NOSCROLL);
    InvalidateRect(list, nullptr, FALSE);
}

// The file rows of each group, in the order the list shows them.
std::vector<std::vector<LPARAM>> ListedGroups() {
    std::vector<std::vector<LPARAM>> ofGroup(g.headers.size());
    for (LPARAM key : g.order)
        if (key >= 0) ofGroup[g.rows[static_cast<size_t>(key)].group].push_back(key);
    return ofGroup;
}

void ClearResults() {
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    g.rows.clear();
    g.headers.clear();
    ListGroups({});
}

void FillResults(std::vector<DuplicateGroup> &groups) {
    std::vector<std::vector<LPARAM>> ofGroup(groups.size());
    for (size_t group = 0; group < groups.size(); ++group) {
        g.headers.push_back(std::move(groups[group].checksum));
        for (DuplicateFile &file : groups[group].members) {
            ofGroup[group].push_back(static_cast<LPARAM>(g.rows.size()));
            g.rows.push_back({group, std::move(file)});
        }
    }
    ListGroups(ofGroup);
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
    std::vector<bool> gone(g.rows.size());
    bool any = false;
    for (const auto &[id, outcome] : outcomes) {
        if (outcome != DuplicateRemoval::Removed && outcome != DuplicateRemoval::AlreadyGone) {
            ++g.notRemoved;
            continue;
        }
        if (id < gone.size()) gone[id] = any = true;
    }
    if (!any) return;
    std::vector<std::vector<LPARAM>> ofGroup = ListedGroups();
    for (std::vector<LPARAM> &keys : ofGroup)
        std::erase_if(keys, [&](LPARAM key) { return gone[static_cast<size_t>(key)]; });
    // Items have moved: the list's own selection would point at other rows.
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListGroups(ofGroup);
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

// Ticks live in the rows: a tick set on an item (-1: on every item) goes to the file row it shows.
void SetTicks(HWND list, int item, bool ticked) {
    if (item < 0) {
        for (Row &row : g.rows)
            row.ticked = ticked;
        InvalidateRect(list, nullptr, FALSE);
        return;
    }
    if (static_cast<size_t>(item) >= g.order.size() || g.order[item] < 0) return;
    g.rows[static_cast<size_t>(g.order[item])].ticked = ticked;
    ListView_RedrawItems(list, item, item);
}

void ToggleTick(HWND list, int item) {
    if (item >= 0 && static_cast<size_t>(item) < g.order.size() && g.order[item] >= 0)
        SetTicks(list, item, !g.rows[static_cast<size_t>(g.order[item])].ticked);
}

// A check box change asked of the list (LVM_SETITEMSTATE with a state image) is kept by the page; the rest
// of the change goes to the list.
LRESULT SetItemState(HWND list, WPARAM wParam, LPARAM lParam) {
    LVITEMW change = *reinterpret_cast<const LVITEMW *>(lParam);
    const UINT image = (change.state & change.stateMask & LVIS_STATEIMAGEMASK) >> 12;
    if (image == 1 || image == 2) SetTicks(list, static_cast<int>(wParam), image == 2);
    change.stateMask &= ~LVIS_STATEIMAGEMASK;
    if (!change.stateMask) return TRUE;
    return DefSubclassProc(list, LVM_SETITEMSTATE, wParam, reinterpret_cast<LPARAM>(&change));
}

LRESULT CALLBACK ResultsProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == LVM_SETITEMSTATE && lParam &&
        (reinterpret_cast<const LVITEMW *>(lParam)->stateMask & LVIS_STATEIMAGEMASK))
        return SetItemState(list, wParam, lParam);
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

// The selected file row, or the first when nothing is selected (the Menu button's entries); a group's
// header stands for no file.
const Row *ChosenRow(bool firstWhenNone) {
    const int item = SelectedItem();
    if (item >= 0 || !firstWhenNone) return KeyedRow(List(), g.rows, item);
    for (LPARAM key : g.order)
        if (key >= 0) return &g.rows[static_cast<size_t>(key)];
    return nullptr;
}

std::wstring CellText(const Row &row, int column) {
    switch (column) {
    case 0: return row.file.name;
    case 1: return FormatSize(row.file.size);
    case 2: return ListDateText(row.file.lastWriteTime, ListDate::YearFirst);
    case 3: return row.file.folder;
    default: return row.file.Path();
    }
}

void FillDisplayInfo(NMLVDISPINFOW *info) {
    LVITEMW &item = info->item;
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= g.order.size()) return;
    const LPARAM key = g.order[item.iItem];
    Row *row = key >= 0 ? &g.rows[static_cast<size_t>(key)] : nullptr;
    if (item.mask & LVIF_STATE) {
        // State image 0 draws no check box: a header has none.
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(row ? (row->ticked ? 2 : 1) : 0);
        item.stateMask |= LVIS_STATEIMAGEMASK;
    }
    if (item.mask & LVIF_IMAGE) {
        if (row && row->icon < 0) row->icon = IconOf(row->file.name);
        item.iImage = row ? row->icon : I_IMAGENONE;
    }
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    if (row)
        lstrcpynW(item.pszText, CellText(*row, item.iSubItem).c_str(), item.cchTextMax);
    else
        lstrcpynW(item.pszText, item.iSubItem == 0 ? g.headers[GroupOfHeader(key)].c_str() : L"", item.cchTextMax);
}

// A header row is drawn in bold on a shaded background.
LRESULT CustomDraw(NMLVCUSTOMDRAW *draw) {
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const size_t item = static_cast<size_t>(draw->nmcd.dwItemSpec);
    if (item >= g.order.size() || g.order[item] >= 0) return CDRF_DODEFAULT;
    if (Host().boldFont) SelectObject(draw->nmcd.hdc, Host().boldFont);
    draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
    draw->clrTextBk = GetSysColor(COLOR_BTNFACE);
    return CDRF_NEWFONT;
}

// A column click sorts the files within their groups; the groups keep their places, the selected row stays
// selected. Never while a worker uses the rows.
void SortRows(int column) {
    const bool descending = TakeSortDirectionDescending();
    if (g.busy || g.listed < 2) return;
    HWND list = List();
    const std::optional<LPARAM> selected = ItemKey(list, SelectedItem());
    std::vector<LPARAM> keys;
    std::vector<std::wstring> texts;
    keys.reserve(g.listed);
    texts.reserve(g.listed);
    for (LPARAM key : g.order)
        if (key >= 0) {
            keys.push_back(key);
            texts.push_back(CellText(g.rows[static_cast<size_t>(key)], column));
        }
    std::vector<std::vector<LPARAM>> ofGroup(g.headers.size());
    for (size_t i : SortedRowOrder(texts, descending))
        ofGroup[g.rows[static_cast<size_t>(keys[i])].group].push_back(keys[i]);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListGroups(ofGroup);
    if (const int item = selected ? ItemOfKey(list, *selected) : -1; item >= 0) {
        ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, item, FALSE);
    }
}

// A click on a file row's check box, or the space bar on a selected file row, flips its tick.
void OnClick(HWND list, const NMITEMACTIVATE *click) {
    LVHITTESTINFO hit{};
    hit.pt = click->ptAction;
    if (ListView_HitTest(list, &hit) >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) ToggleTick(list, hit.iItem);
}

} // namespace

void CreateResults() {
    const PageHost &app = Host();
    g = ResultsState{};
    HWND list = CreateWindowExW(
        0, WC_LISTVIEWW, L"",
        WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_OWNERDATA, 0, 0, 0, 0,
        app.mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_DUP_RESULTS)), app.instance, nullptr);
    if (!list) return;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // The check boxes show the rows' ticks, asked for when an item is drawn.
    ListView_SetCallbackMask(list, LVIS_STATEIMAGEMASK);
    SetVirtualRowOrder(list, &g.order);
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
    const std::vector<LPARAM> selected = PickedKeys(list, RowPick::Selected);
    std::vector<size_t> rowGroups;
    std::vector<bool> chosen;
    RemovalJob job;
    std::wstring firstName;
    std::map<size_t, std::vector<DuplicateFile>> staying; // group: its rows that are not chosen
    std::vector<size_t> jobGroups;                        // the group of each chosen file
    for (LPARAM key : g.order) {
        if (key < 0) continue;
        const Row *row = &g.rows[static_cast<size_t>(key)];
        const bool take = ticked ? row->ticked : std::find(selected.begin(), selected.end(), key) != selected.end();
        rowGroups.push_back(row->group);
        chosen.push_back(take);
        if (!take) {
            staying[row->group].push_back(row->file);
            continue;
        }
        jobGroups.push_back(row->group);
        job.ids.push_back(static_cast<size_t>(key));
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
    if (contextMenu && !ChosenRow(false)) return;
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
    result = 0;
    switch (header->code) {
    case LVN_GETDISPINFOW: FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW *>(header)); break;
    case NM_CUSTOMDRAW: result = CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW *>(header)); break;
    case NM_CLICK: OnClick(header->hwndFrom, reinterpret_cast<NMITEMACTIVATE *>(header)); break;
    case LVN_KEYDOWN:
        if (reinterpret_cast<NMLVKEYDOWN *>(header)->wVKey == VK_SPACE) ToggleTick(header->hwndFrom, SelectedItem());
        break;
    case LVN_COLUMNCLICK: SortRows(reinterpret_cast<NMLISTVIEW *>(header)->iSubItem); break;
    case LVN_ITEMACTIVATE:
        if (ChosenRow(false)) ResultsCommand(IDM_DUP_OPEN);
        break;
    default: break;
    }
    return true;
}

size_t ResultRowCount() {
    return g.listed;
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
