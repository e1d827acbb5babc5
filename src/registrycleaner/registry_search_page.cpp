// The search tab of the Registry Cleaner page: the search text, the hive and match check boxes, Search and
// Stop, and the hit list (a virtual list view over the tab's own hits) with deletion and Registry Editor.
// The search and the deletions run on workers of their own that reach the tab only through messages posted
// to the hit list.
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/registry.h"
#include "registrycleaner/registry_fix.h"
#include "registrycleaner/registry_page_parts.h"
#include "app/undo_store.h"
#include "res/resource.h"
#include <commctrl.h>
#include <memory>

namespace nv::regclean {

namespace {

// Messages posted by the workers to the hit list. wParam always carries the run number, so
// HitsProc drops what an earlier run sends. The values follow one another from kHiveMessage to
// kDeleteEndMessage, which HitsProc's range test relies on.
enum : UINT {
    kHiveMessage = kRegistryMessageFirst + 0x10, // lParam: hive index
    kHitsMessage,                                // lParam: std::vector<SearchHit> *
    kOutOfMemoryMessage,
    kEndMessage,       // lParam: RegistrySearchTotals * (null when the worker failed)
    kDeleteEndMessage, // lParam: DeleteRun *
};

// One deletion, handed to the worker and back. rows are indices into g.hits as they stood when the
// deletion began; results match rows index by index, since RemoveSearchHits gives one result per
// hit in order; undoFolder is only for the report.
struct DeleteRun {
    std::vector<size_t> rows;
    std::vector<HitRemovalResult> results;
    std::wstring undoFolder;
    bool all = false;
};

constexpr int kHiveBoxes[kSearchHives] = {IDC_REG_SEARCH_HKCR, IDC_REG_SEARCH_HKCU, IDC_REG_SEARCH_HKLM,
                                          IDC_REG_SEARCH_HKU};
constexpr int kMatchBoxes[] = {IDC_REG_SEARCH_PATHS, IDC_REG_SEARCH_NAMES, IDC_REG_SEARCH_DATA};
constexpr int kHitButtons[] = {IDC_REG_SEARCH_DELETE_SELECTED, IDC_REG_SEARCH_DELETE_ALL, IDC_REG_SEARCH_OPEN};
// Column widths while hits are listed and when the list is empty; SetColumns widens only the key
// column by the host's extra width, and only when asked to.
constexpr int kHitWidths[] = {70, 310, 120, 120};
constexpr int kEmptyWidths[] = {70, 255, 80, 80};
// The order follows SearchHitKind, because FillDisplayInfo uses a kind's value as its image index.
constexpr int kHitIcons[] = {20069, 20058, 20059}; // key path, value name, value data

// Tab state, touched only on the UI thread. run changes with each search and each tab creation; a
// worker message whose wParam differs from it is stale. status1 keeps the text of status field 1
// so it can be shown again when the tab comes back.
struct SearchTab {
    std::vector<SearchHit> hits;
    std::wstring status1;
    unsigned run = 0;
    bool busy = false; // a search or deletion worker has not reported its end yet
    HIMAGELIST images = nullptr;
    std::wstring startPaths[kSearchHives];
};
SearchTab g;
// Shared with the search worker, which reads it inside RunRegistrySearch; StopSearch turns Running
// into StopRequested.
ScanState g_state{ScanStates::Idle};

HWND Hits() {
    return MainControl(IDC_REG_SEARCH_HITS);
}

bool Ticked(int id) {
    return IsDlgButtonChecked(Host().mainWindow, id) == BST_CHECKED;
}

// The text is always kept, but it reaches the status bar only while the tab is showing;
// SearchTabStatus puts it back later.
void SetStatus1(const std::wstring &text) {
    g.status1 = text;
    if (ShowingSearchTab()) SetStatusText(1, text.c_str());
}

// Text 120 when there are no hits, 119 otherwise, with the count filled in.
std::wstring CountText() {
    return FormatText(LanguageText(L"REG", g.hits.empty() ? 120 : 119), {std::to_wstring(g.hits.size())});
}

void EnableOptions(bool enable) {
    for (int id : kHiveBoxes)
        EnableWindow(MainControl(id), enable);
    for (int id : kMatchBoxes)
        EnableWindow(MainControl(id), enable);
}

void EnableHitButtons(bool enable) {
    for (int id : kHitButtons)
        EnableWindow(MainControl(id), enable);
}

// Search stays disabled while a worker is busy, even when another tab is showing. Search and Stop
// share one place, and Stop shows only while the state is Running, so during a deletion Search
// shows but is disabled.
void SyncButtons() {
    EnableWindow(MainControl(IDC_REG_SEARCH), !g.busy);
    if (!ShowingSearchTab()) return;
    const bool showSearch = g_state.load() != ScanStates::Running;
    ShowWindow(MainControl(IDC_REG_SEARCH), showSearch ? SW_SHOWNA : SW_HIDE);
    ShowWindow(MainControl(IDC_REG_SEARCH_STOP), showSearch ? SW_HIDE : SW_SHOWNA);
}

void SetColumns(const int (&widths)[4], bool grow) {
    HWND list = Hits();
    for (int i = 0; i < 4; ++i)
        ListView_SetColumnWidth(list, i, widths[i] + (grow && i == 1 ? Host().extraWidth : 0));
}

// Sets the count without scrolling, then repaints the whole list, because after a deletion the
// rows below a removed one have moved up.
void ShowHitCount(HWND list) {
    ListView_SetItemCountEx(list, static_cast<int>(g.hits.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    InvalidateRect(list, nullptr, TRUE);
}

// ---- the search worker ----

void SearchWorker(WorkerScope, HWND list, unsigned run, RegistrySearchRequest request) {
    // Stays null when the search throws; OnEnd treats a null as a stopped search.
    std::unique_ptr<RegistrySearchTotals> totals;
    try {
        RegistrySearchSink sink;
        // The lambdas capture by reference; they are only called inside RunRegistrySearch, while
        // this frame is alive.
        sink.hive = [&](int hive) { PostMessageW(list, kHiveMessage, run, hive); };
        sink.hits = [&](std::vector<SearchHit> &&hits) {
            // Each batch moves into a heap vector that travels with the message; HitsProc takes it
            // back with TakePayload.
            PostPayload(list, kHitsMessage, run, std::make_unique<std::vector<SearchHit>>(std::move(hits)));
        };
        sink.outOfMemory = [&] { PostMessageW(list, kOutOfMemoryMessage, run, 0); };
        totals = std::make_unique<RegistrySearchTotals>(RunRegistrySearch(request, g_state, sink));
    } catch (...) {
        totals.reset();
    }
    // When PostEnd returns true, the message owns the totals and HitsProc frees them; otherwise
    // the unique_ptr frees them here.
    if (PostEnd(list, kEndMessage, run, reinterpret_cast<LPARAM>(totals.get()))) totals.release();
}

void OnEnd(HWND list, const RegistrySearchTotals *totals) {
    g.busy = false;
    // A null (the worker threw, or never started) counts as stopped, so the status uses text 164
    // with the number of hits that did arrive.
    const bool stopped = !totals || totals->stopped;
    g_state.store(ScanStates::Idle);
    if (g.hits.empty()) {
        EnableWindow(list, FALSE);
        SetColumns(kEmptyWidths, true);
    } else {
        EnableHitButtons(true);
    }
    if (stopped)
        SetStatus1(FormatText(LanguageText(L"REG", 164), {std::to_wstring(g.hits.size())}));
    else
        SetStatus1(g.hits.empty() ? LanguageText(L"REG", 160) : CountText());
    EnableOptions(true);
    SyncButtons();
}

void StartSearch() {
    HWND list = Hits();
    // A click while a worker is busy, or while the state is not Idle, is ignored.
    if (!list || g.busy || g_state.load() != ScanStates::Idle) return;
    RegistrySearchRequest request;
    request.text = ItemText(Host().mainWindow, IDC_REG_SEARCH_TEXT);
    if (request.text.empty()) {
        Ask(Host().mainWindow, LanguageText(L"REG", 153), LanguageText(L"REG", 154), MB_OK | MB_ICONWARNING);
        return;
    }
    for (int hive = 0; hive < kSearchHives; ++hive) {
        request.hives[hive] = Ticked(kHiveBoxes[hive]);
        // Set by SetSearchStartPaths; an empty path means the hive's root.
        request.startPaths[hive] = g.startPaths[hive];
    }
    request.keyPaths = Ticked(IDC_REG_SEARCH_PATHS);
    request.valueNames = Ticked(IDC_REG_SEARCH_NAMES);
    request.valueData = Ticked(IDC_REG_SEARCH_DATA);

    // run is raised before the list is cleared, so late batches from an earlier run are dropped
    // and not mixed into the new list.
    ++g.run;
    g.hits.clear();
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemCountEx(list, 0, 0);
    SetColumns(kHitWidths, false);
    EnableWindow(list, TRUE);
    EnableOptions(false);
    EnableHitButtons(false);
    // Running is stored before the worker starts, so Stop works at once and SyncButtons shows Stop
    // in Search's place.
    g_state.store(ScanStates::Running);
    g.busy = true;
    SyncButtons();
    // If the worker cannot start, OnEnd with a null closes the run as stopped and gives the
    // controls back.
    if (!StartWorker(SearchWorker, list, g.run, std::move(request))) OnEnd(list, nullptr);
}

void StopSearch() {
    int running = ScanStates::Running;
    // Only Running is turned into StopRequested; while Idle or Removing nothing changes, so a
    // deletion cannot be stopped from here.
    g_state.compare_exchange_strong(running, ScanStates::StopRequested);
    SyncButtons();
}

// ---- deleting hits ----

void DeleteWorker(WorkerScope, HWND list, unsigned run, std::unique_ptr<DeleteRun> removal, std::vector<SearchHit> hits,
                  bool withUndo, UndoSet set) {
    try {
        // If RemoveSearchHits throws, results stays empty and ReportLeftHits counts every row as
        // unhandled.
        removal->results = RemoveSearchHits(hits, withUndo, set);
    } catch (...) {
        // What was not handled stays listed.
    }
    // Same hand-over as the search end: released only when PostEnd returns true.
    if (PostEnd(list, kDeleteEndMessage, run, reinterpret_cast<LPARAM>(removal.get()))) removal.release();
}

// Tells once per run which hits were left and why.
void ReportLeftHits(const DeleteRun &removal) {
    size_t protectedKeys = 0, vanished = 0, changed = 0;
    std::vector<UndoOutcome> kept;
    for (const HitRemovalResult &result : removal.results) {
        switch (result.removal) {
        case HitRemoval::Protected: ++protectedKeys; break;
        case HitRemoval::Vanished: ++vanished; break;
        case HitRemoval::Changed: ++changed; break;
        case HitRemoval::Kept: kept.push_back(result.outcome); break;
        case HitRemoval::Removed: break;
        }
    }
    // Rows without a result, e.g. 5 rows and 2 results give 3; the min keeps the difference from
    // wrapping around.
    const size_t unhandled = removal.rows.size() - std::min(removal.rows.size(), removal.results.size());
    std::wstring text = KeptEntriesText(kept, unhandled, removal.undoFolder);
    AddKeptParagraph(text, protectedKeys, 211);
    AddKeptParagraph(text, vanished, 212);
    AddKeptParagraph(text, changed, 213);
    // Shown only when the counts produced some text.
    if (!text.empty()) Ask(Host().mainWindow, text, LanguageText(L"REG", 1), MB_OK | MB_ICONWARNING);
}

void OnDeleteEnd(HWND list, const DeleteRun &removal) {
    // Removed hits and hits whose entry was already gone leave the list; the others stay.
    std::vector<bool> gone(g.hits.size(), false);
    for (size_t i = 0; i < removal.rows.size() && i < removal.results.size(); ++i) {
        const HitRemoval result = removal.results[i].removal;
        // Vanished hits leave too, since their entry is gone anyway; Protected, Changed and Kept
        // hits stay listed.
        if (removal.rows[i] < gone.size() && (result == HitRemoval::Removed || result == HitRemoval::Vanished))
            gone[removal.rows[i]] = true;
    }
    std::vector<SearchHit> kept;
    for (size_t row = 0; row < g.hits.size(); ++row)
        if (!gone[row]) kept.push_back(std::move(g.hits[row]));
    g.hits = std::move(kept);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ShowHitCount(list);
    g.busy = false;
    g_state.store(ScanStates::Idle);
    UndoSetsChanged();
    const bool remain = !g.hits.empty();
    EnableHitButtons(remain);
    EnableOptions(true);
    if (!remain) {
        EnableWindow(list, FALSE);
        SetColumns(kEmptyWidths, true);
    }
    SyncButtons();
    // Text 165 when Delete All left nothing, otherwise 152 with the number still listed.
    SetStatus1(removal.all && !remain ? LanguageText(L"REG", 165)
                                      : FormatText(LanguageText(L"REG", 152), {std::to_wstring(g.hits.size())}));
    if (ShowingSearchTab()) SetStatusText(0, ReadLanguageText(L"REG", 168));
    // The report comes last, after the list, buttons and status are back in order.
    ReportLeftHits(removal);
}

std::vector<size_t> SelectedRows() {
    std::vector<size_t> rows;
    HWND list = Hits();
    for (int row = list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1; row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED))
        if (static_cast<size_t>(row) < g.hits.size()) rows.push_back(static_cast<size_t>(row));
    return rows;
}

void StartDelete(bool all) {
    HWND list = Hits();
    if (!list || g.busy || g_state.load() != ScanStates::Idle || g.hits.empty()) return;
    auto removal = std::make_unique<DeleteRun>();
    removal->all = all;
    if (all) {
        for (size_t row = 0; row < g.hits.size(); ++row)
            removal->rows.push_back(row);
    } else {
        removal->rows = SelectedRows();
        if (removal->rows.empty()) {
            Ask(Host().mainWindow, LanguageText(L"REG", 149), LanguageText(L"REG", 150), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    // Deleting search hits is always confirmed: a search can list far more than the user looked at.
    if (Ask(Host().mainWindow, LanguageText(L"REG", all ? 146 : 151), LanguageText(L"REG", 1),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The undo set is only made once the user has confirmed.
    UndoSet set = NewUndoSet(L"Search");
    removal->undoFolder = set.undoFolder;
    std::vector<SearchHit> hits;
    // The worker gets copies, so g.hits stays as it is and the list can keep drawing from it
    // meanwhile.
    for (size_t row : removal->rows)
        hits.push_back(g.hits[row]);

    // Removing makes StartSearch and StartDelete refuse and leaves StopSearch with nothing to do.
    g_state.store(ScanStates::Removing);
    g.busy = true;
    SetStatus1(LanguageText(L"REG", 147));
    EnableHitButtons(false);
    EnableOptions(false);
    SyncButtons();
    if (all) ListView_EnsureVisible(list, 0, FALSE);
    // g.run goes along, so a deletion end arriving after the tab was made again is dropped; the
    // undo setting is read now.
    if (!StartWorker(DeleteWorker, list, g.run, std::move(removal), std::move(hits), UndoEnabled(), std::move(set))) {
        // When the worker cannot start, an empty run keeps every hit and only restores the
        // controls.
        DeleteRun nothing;
        OnDeleteEnd(list, nothing);
    }
}

int SelectedRow() {
    HWND list = Hits();
    const int row = list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
    // The first selected row, or -1 when none is selected or the row lies past the hits.
    return row >= 0 && static_cast<size_t>(row) < g.hits.size() ? row : -1;
}

void OpenSelectedInRegistryEditor() {
    const int row = SelectedRow();
    if (row < 0) return;
    std::wstring key = g.hits[row].key;
    // Trailing backslashes go, e.g. "HKCU: Software\Vendor\" becomes "HKCU: Software\Vendor"; a
    // value hit opens its key.
    while (!key.empty() && key.back() == L'\\')
        key.pop_back();
    OpenRegistryEditorAt(ShortToFullKeyText(key));
}

// ---- the list ----

int KindTextKey(SearchHitKind kind) {
    // Text 161 for a key path, 162 for a value name, 163 for value data.
    return kind == SearchHitKind::KeyPath ? 161 : kind == SearchHitKind::ValueName ? 162 : 163;
}

void FillDisplayInfo(NMLVDISPINFOW *info) {
    LVITEMW &item = info->item;
    // The virtual list asks for each cell; a row outside g.hits is left unfilled.
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= g.hits.size()) return;
    const SearchHit &hit = g.hits[item.iItem];
    if (item.mask & LVIF_IMAGE) item.iImage = static_cast<int>(hit.kind);
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    switch (item.iSubItem) {
    // Every text is cut to the buffer's size by lstrcpynW.
    case 0: lstrcpynW(item.pszText, ReadLanguageText(L"REG", KindTextKey(hit.kind)), item.cchTextMax); break;
    case 1: lstrcpynW(item.pszText, hit.key.c_str(), item.cchTextMax); break;
    case 2: lstrcpynW(item.pszText, hit.value.c_str(), item.cchTextMax); break;
    // Column 3, and any later column, shows the data.
    default: lstrcpynW(item.pszText, hit.data.c_str(), item.cchTextMax); break;
    }
}

LRESULT CALLBACK HitsProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Every message outside the tab's range goes to the default subclass procedure.
    if (message < kHiveMessage || message > kDeleteEndMessage) return DefSubclassProc(list, message, wParam, lParam);
    const bool current = wParam == g.run;
    try {
        switch (message) {
        case kHiveMessage:
            if (current)
                SetStatus1(
                    FormatText(LanguageText(L"REG", 155), {LanguageText(L"REG", 156 + static_cast<int>(lParam))}));
            break;
        case kHitsMessage:
            // The payload is taken even when stale, so its memory is freed either way.
            if (auto hits = TakePayload<std::vector<SearchHit>>(lParam); hits && current) {
                for (SearchHit &hit : *hits)
                    g.hits.push_back(std::move(hit));
                ListView_SetItemCountEx(list, static_cast<int>(g.hits.size()),
                                        LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
                // Keeps the newest hit in view while batches arrive.
                ListView_EnsureVisible(list, static_cast<int>(g.hits.size()) - 1, FALSE);
            }
            break;
        case kOutOfMemoryMessage:
            if (current) MessageBoxW(Host().mainWindow, L"No free memory.", L"Error 23", MB_OK | MB_ICONERROR);
            break;
        case kEndMessage:
            // The totals are taken before the run test, so a stale end still frees them.
            if (auto totals = TakePayload<RegistrySearchTotals>(lParam); current) OnEnd(list, totals.get());
            break;
        case kDeleteEndMessage:
            // A null or stale deletion run is freed without touching the list.
            if (auto removal = TakePayload<DeleteRun>(lParam); removal && current) OnDeleteEnd(list, *removal);
            break;
        }
    } catch (...) {
        // Out of memory while taking hits: what arrived stays listed.
    }
    return 0;
}

// Made once and kept in g.images. A missing icon is replaced by the system application icon, so
// image indices stay lined up with the hit kinds.
HIMAGELIST HitImages() {
    if (g.images) return g.images;
    g.images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    for (int id : kHitIcons) {
        HICON icon =
            static_cast<HICON>(LoadImageW(Host().instance, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_SHARED));
        ImageList_AddIcon(g.images, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
    }
    return g.images;
}

} // namespace

void CreateSearchTab(std::vector<int> &tabControls) {
    g.hits.clear();
    g.status1.clear();
    g.busy = false;
    // Raising run drops any message still on its way from a worker of an earlier tab.
    ++g.run;
    g_state.store(ScanStates::Idle);
    RegisterWorkerState(g_state);
    CreateGroupBox(IDC_REG_SEARCH_GROUP, ReadLanguageText(L"REG", 111));
    if (HWND edit = CreatePageControl(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_REG_SEARCH_TEXT,
                                      WS_EX_CLIENTEDGE))
        SendMessageW(edit, EM_LIMITTEXT, 1024, 0);
    constexpr int boxes[] = {IDC_REG_SEARCH_HKCR,  IDC_REG_SEARCH_HKCU,  IDC_REG_SEARCH_HKLM, IDC_REG_SEARCH_HKU,
                             IDC_REG_SEARCH_PATHS, IDC_REG_SEARCH_NAMES, IDC_REG_SEARCH_DATA};
    // Seven boxes, texts 71 to 77 in the order of boxes, all ticked at first.
    for (int i = 0; i < 7; ++i)
        if (HWND box =
                CreatePageControl(WC_BUTTONW, ReadLanguageText(L"REG", 71 + i), BS_AUTOCHECKBOX | WS_TABSTOP, boxes[i]))
            SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    CreatePageButtons(L"REG", {{IDC_REG_SEARCH, 171, 172, false},
                               {IDC_REG_SEARCH_STOP, 39, 40, false},
                               {IDC_REG_SEARCH_DELETE_SELECTED, 43, 67, true},
                               {IDC_REG_SEARCH_DELETE_ALL, 41, 68, true},
                               {IDC_REG_SEARCH_OPEN, 45, 46, true},
                               {IDC_REG_SEARCH_HELP, 47, 48, false}});
    // An owner-data list, so FillDisplayInfo supplies every cell; it starts disabled until a
    // search begins.
    if (HWND hits =
            CreateReportList(IDC_REG_SEARCH_HITS, WS_DISABLED | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                             LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"REG",
                             {{69, kHitWidths[0]}, {70, kHitWidths[1]}, {50, kHitWidths[2]}, {51, kHitWidths[3]}})) {
        ListView_SetImageList(hits, HitImages(), LVSIL_SMALL);
        // The subclass routes the workers' messages to HitsProc.
        SetWindowSubclass(hits, HitsProc, 1, 0);
    }
    tabControls.insert(tabControls.end(),
                       {IDC_REG_SEARCH_GROUP, IDC_REG_SEARCH_TEXT, IDC_REG_SEARCH_HITS, IDC_REG_SEARCH_DELETE_SELECTED,
                        IDC_REG_SEARCH_DELETE_ALL, IDC_REG_SEARCH_OPEN, IDC_REG_SEARCH_HELP});
    tabControls.insert(tabControls.end(), std::begin(boxes), std::end(boxes));
    // Search and Stop share a place: SyncButtons shows the one that fits.
    tabControls.insert(tabControls.end(), {IDC_REG_SEARCH, IDC_REG_SEARCH_STOP});
}

void LayoutSearchTab() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_REG_SEARCH_GROUP, 116, 36, 814 + w, 104);
    PlaceControl(IDC_REG_SEARCH_TEXT, 126, 56, 680 + w, 24);
    PlaceControl(IDC_REG_SEARCH, 816 + w, 54, 104, 28);
    PlaceControl(IDC_REG_SEARCH_STOP, 816 + w, 54, 104, 28);
    for (int i = 0; i < kSearchHives; ++i)
        PlaceControl(kHiveBoxes[i], 126 + i * 200, 86, 196, 22);
    for (int i = 0; i < 3; ++i)
        PlaceControl(kMatchBoxes[i], 126 + i * 200, 110, 196, 22);
    PlaceControl(IDC_REG_SEARCH_HITS, 116, 148, 814 + w, 356 + h);
    PlaceControl(IDC_REG_SEARCH_DELETE_SELECTED, 116, 512 + h, 130, 28);
    PlaceControl(IDC_REG_SEARCH_DELETE_ALL, 252, 512 + h, 130, 28);
    PlaceControl(IDC_REG_SEARCH_OPEN, 388, 512 + h, 130, 28);
    PlaceControl(IDC_REG_SEARCH_HELP, 826 + w, 512 + h, 104, 28);
}

void SearchTabStatus() {
    if (!ShowingSearchTab()) return;
    // While idle the count text is refreshed; during a run the last progress text stays.
    if (g_state.load() != ScanStates::Running && !g.busy) g.status1 = CountText();
    SetStatusText(1, g.status1.c_str());
    SyncButtons();
}

bool SearchTabCommand(WORD id, WORD code) {
    if (code != BN_CLICKED && code != 0) return false;
    switch (id) {
    case IDC_REG_SEARCH: StartSearch(); return true;
    case IDC_REG_SEARCH_STOP: StopSearch(); return true;
    case IDC_REG_SEARCH_DELETE_ALL: StartDelete(true); return true;
    case IDC_REG_SEARCH_DELETE_SELECTED: StartDelete(false); return true;
    case IDC_REG_SEARCH_OPEN: OpenSelectedInRegistryEditor(); return true;
    case IDC_REG_SEARCH_HELP: OpenHelp(Host().mainWindow, 12); return true;
    default: return false;
    }
}

bool SearchTabNotify(NMHDR *header, LRESULT &result) {
    if (header->idFrom != IDC_REG_SEARCH_HITS) return false;
    result = 0;
    // Every notification from the hit list is claimed with a result of 0; activating a row opens
    // it in Registry Editor.
    if (header->code == LVN_GETDISPINFOW) FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW *>(header));
    if (header->code == LVN_ITEMACTIVATE) OpenSelectedInRegistryEditor();
    return true;
}

bool SearchTabContextMenu(HWND control, POINT screen) {
    if (control != Hits()) return false;
    // Without a selected row no menu shows, but the click still counts as handled.
    if (SelectedRow() < 0) return true;
    ShowListMenu({{IDC_REG_SEARCH_OPEN, L"REG", 46}, {IDC_REG_SEARCH_DELETE_SELECTED, L"REG", 44}}, L"Keys", screen);
    return true;
}

ScanState &RegistrySearchState() {
    return g_state;
}

const std::vector<SearchHit> &SearchHits() {
    return g.hits;
}

bool SearchTabBusy() {
    return g.busy;
}

const std::wstring &SearchStatusText() {
    return g.status1;
}

void SetSearchStartPaths(const std::vector<std::wstring> &paths) {
    for (int hive = 0; hive < kSearchHives; ++hive)
        g.startPaths[hive] = hive < static_cast<int>(paths.size()) ? paths[hive] : std::wstring();
}

} // namespace nv::regclean
