/*
 * Feeds the home page's system list from a worker thread. CollectWorker reads the facts and posts
 * the whole SystemInfo to the main window, then runs the clock probe and the page-file query and
 * posts each finished text for its row. HandleSystemInfoMessage takes those payloads back on the
 * window's thread and either fills the list or sets the second column of one row. FillSystemList
 * stores where the memory rows start in g_firstMemoryRow. Until that first fill it stays -1 and
 * RenewMemoryRows does nothing.
 */
#include "sysinfo/system_info_list.h"
#include "app/page_host.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/scan_state.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include <commctrl.h>

namespace nv {

namespace {

enum : UINT {
    kRowsMessage = kSystemMonitorMessageFirst, // lParam: SystemInfo
    kRowTextMessage,                           // wParam: row, lParam: std::wstring
};

int g_firstMemoryRow = -1;
constexpr int kListIcon = 20356;

// Indexes and pageFiles are copied before posting because the SystemInfo is moved into the
// message. When the rows cannot be posted, when withProbes is false or when a stop is asked, the
// worker ends without running the slow probes.
void CollectWorker(WorkerScope, HWND window, const std::atomic<int> *stop, bool withProbes) {
    const auto Stopping = [stop] { return stop->load() == ScanStates::StopRequested; };
    try {
        const MachineFacts facts = ReadMachineFacts();
        auto info = std::make_unique<SystemInfo>(
            CollectSystemInfo(facts, SystemInfoPlaces{}, LanguageText(L"MAINPAGE", 32), LanguageText(L"MAINPAGE", 51)));
        const SystemInfoIndexes indexes = info->indexes;
        const std::wstring pageFiles = info->pageFiles;
        if (!PostPayload(window, kRowsMessage, 0, std::move(info)) || !withProbes || Stopping()) return;
        // When the clock row was left out, its -1 travels as a WPARAM and turns back into -1 in
        // HandleSystemInfoMessage, where SetRowText drops it.
        PostPayload(window, kRowTextMessage, static_cast<WPARAM>(indexes.clock),
                    std::make_unique<std::wstring>(ClockText(CpuSpeedProbe())));
        if (indexes.pageFiles < 0 || Stopping()) return;
        // A size of 0 means the query could not tell, so the row keeps the text it was filled
        // with. Passing Stopping lets the query end its child when the program closes.
        if (const ULONGLONG size = PageFileSizeQuery(10000, Stopping))
            PostPayload(window, kRowTextMessage, static_cast<WPARAM>(indexes.pageFiles),
                        std::make_unique<std::wstring>(PageFileText(pageFiles, size, LanguageText(L"FILE", 4))));
    } catch (...) {
        // Out of memory: the list stays as it is.
    }
}

// Rows outside the list are ignored. This covers a -1 index and a text that arrives after the list
// was refilled with fewer rows. Column 1 is the data column and column 0 the label.
void SetRowText(HWND list, int row, const std::wstring &text) {
    if (row < 0 || row >= ListView_GetItemCount(list)) return;
    ListView_SetItemText(list, row, 1, const_cast<wchar_t *>(text.c_str()));
}

} // namespace

bool StartSystemInfoCollection(const std::atomic<int> &stop, bool withProbes) {
    return StartWorker(CollectWorker, Host().mainWindow, &stop, withProbes);
}

// Redraw is off during the delete and the inserts, so the list does not repaint once per row. The
// small image list is set only on the first fill, and every row uses its single icon (iImage 0).
// Each item is added at the end, so the list order matches info.rows.
void FillSystemList(HWND list, const SystemInfo &info) {
    if (!list) return;
    if (!ListView_GetImageList(list, LVSIL_SMALL)) {
        ListView_SetImageList(list, SmallIconList(kListIcon, 1, 1), LVSIL_SMALL);
    }
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (const SystemInfoRow &row : info.rows) {
        std::wstring label = LanguageText(L"MAINPAGE", row.labelKey);
        LVITEMW item{LVIF_TEXT | LVIF_IMAGE};
        item.iItem = ListView_GetItemCount(list);
        item.pszText = label.data();
        item.iImage = 0;
        const int index = ListView_InsertItem(list, &item);
        ListView_SetItemText(list, index, 1, const_cast<wchar_t *>(row.data.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    g_firstMemoryRow = info.indexes.firstMemory;
}

int FirstMemoryRow() {
    return g_firstMemoryRow;
}

// Only the memory facts are read, into a fresh MachineFacts. The three texts (physical, page file,
// virtual) go into the three rows starting at g_firstMemoryRow.
void RenewMemoryRows() {
    HWND list = GetDlgItem(Host().mainWindow, kSystemList);
    if (!list || g_firstMemoryRow < 0) return;
    MachineFacts facts;
    ReadMemoryFacts(facts);
    const std::vector<std::wstring> texts = MemoryRowTexts(facts, LanguageText(L"MAINPAGE", 51));
    for (int i = 0; i < 3; ++i)
        SetRowText(list, g_firstMemoryRow + i, texts[i]);
}

// Both worker messages return true even when the payload or the list is gone, so the caller counts
// them as handled in every case.
bool HandleSystemInfoMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kRowsMessage:
        if (auto info = TakePayload<SystemInfo>(lParam))
            FillSystemList(GetDlgItem(Host().mainWindow, kSystemList), *info);
        return true;
    case kRowTextMessage:
        if (auto text = TakePayload<std::wstring>(lParam))
            if (HWND list = GetDlgItem(Host().mainWindow, kSystemList))
                SetRowText(list, static_cast<int>(wParam), *text);
        return true;
    default: return false;
    }
}

} // namespace nv
