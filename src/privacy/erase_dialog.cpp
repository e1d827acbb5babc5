/*
 * Drives a modal cleaning dialog. OnInit fills a list with one row per requested item. Start asks
 * first, then gives a worker thread a RunShared with its own copy of the rows, places and pace.
 * The worker posts a begin and an end message for each row, then a final message that carries a
 * heap RunTotals, and EraseProc updates row states and two progress bars from these on the UI
 * thread. Cancel during a run only sets the stop flag and the event, and the dialog ends once the
 * final message arrives. DialogState lives on RunEraseDialog's stack frame and is reached through
 * DWLP_USER.
 */
#include "privacy/erase_dialog.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/handles.h"
#include "res/resource.h"
#include <windowsx.h>
#include <commctrl.h>
#include <shellapi.h>
#include <atomic>
#include <memory>

namespace nv::privacy {

namespace {

// What the worker posts to the dialog; wParam: the row.
enum : UINT {
    kRowBeginMessage = kPrivacyMessageFirst + 8,
    kRowEndMessage, // lParam: 1 when the row cleaned everything, 0 when something stayed
    kRunEndMessage, // lParam: RunTotals *
};

struct BinCount {
    long long items = 0;
    long long bytes = 0;
};

// Filled by the worker and passed by pointer in the end message; ownership moves only when that
// post succeeds.
struct RunTotals {
    bool stopped = false;
    BinCount before, after; // the Recycle Bin at the start and before it is emptied (or at the end)
};

// What the dialog and its worker share; the worker holds it for as long as it runs.
struct RunShared {
    std::vector<const PrivacyItemInfo *> rows;
    PrivacyPlaces places;
    DWORD paceMs = 0;
    // Read by RunCleaning through the stop lambda; set on the UI thread by OnCancel.
    std::atomic<bool> stop{false};
    // Manual-reset and created unsignalled: once Cancel sets it, every later pause returns at once
    // instead of waiting paceMs.
    UniqueKernelHandle stopEvent{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

struct DialogState {
    const EraseRequest *request = nullptr;
    std::shared_ptr<RunShared> run;
    // True from a successful StartWorker until the end message; OnCancel uses it to decide between
    // closing at once and only asking the worker to stop.
    bool running = false;
    bool cancelled = false;
    // Moves out of NotStarted only in OnRunEnd, which also keeps Start from running twice;
    // RunEraseDialog returns it.
    EraseEnd end = EraseEnd::NotStarted;
    HIMAGELIST images = nullptr;
};

// The bin is that of the drive holding the Windows path, taken as its first three characters, so
// "C:\Windows" gives "C:\". A path without a drive letter, or a failed query, yields zero items
// and zero bytes.
BinCount QueryRecycleBin(const std::wstring &windows) {
    SHQUERYRBINFO info{sizeof(info)};
    const std::wstring root = windows.size() >= 3 && windows[1] == L':' ? windows.substr(0, 3) : L"";
    if (root.empty() || FAILED(SHQueryRecycleBinW(root.c_str(), &info))) return {};
    return {info.i64NumItems, info.i64Size};
}

// Runs on the worker thread; the shared_ptr keeps RunShared alive for as long as this function
// runs. An exception marks the run as stopped instead of leaving the thread.
void CleaningWorker(WorkerScope, HWND dialog, std::shared_ptr<RunShared> shared) {
    auto totals = std::make_unique<RunTotals>();
    try {
        const auto stop = [&shared] { return shared->stop.load(); };
        // The pause ends at once when Cancel is pressed.
        const auto pause = [&shared] {
            if (shared->paceMs && shared->stopEvent) WaitForSingleObject(shared->stopEvent.get(), shared->paceMs);
        };
        // Both counts start equal, so a run that never changes the bin reports no growth.
        totals->before = totals->after = QueryRecycleBin(shared->places.windows);
        bool binCounted = false;
        CleaningSink sink;
        // Each sink call posts its row message, then pauses for paceMs so the user can follow. The
        // pause is skipped when paceMs is zero or the event could not be created.
        sink.begin = [&](size_t row) {
            // What the run moved to the Recycle Bin is counted before the bin is emptied.
            if (IsRecycleBinItem(*shared->rows[row])) {
                totals->after = QueryRecycleBin(shared->places.windows);
                binCounted = true;
            }
            PostPatiently(dialog, kRowBeginMessage, row, 0);
            pause();
        };
        sink.end = [&](size_t row, bool complete) {
            PostPatiently(dialog, kRowEndMessage, row, complete ? 1 : 0);
            pause();
        };
        // RunCleaning returning false is taken as a stopped run.
        totals->stopped = !RunCleaning(shared->rows, shared->places, stop, sink);
        if (!binCounted) totals->after = QueryRecycleBin(shared->places.windows);
    } catch (...) {
        totals->stopped = true;
    }
    // If the post fails, the unique_ptr still owns the totals and frees them here; on success the
    // pointer goes to the dialog, which reads it through TakePayload.
    if (PostEnd(dialog, kRunEndMessage, 0, reinterpret_cast<LPARAM>(totals.get()))) totals.release();
}

// Relies on WM_INITDIALOG having stored the DialogState pointer in DWLP_USER.
DialogState &StateOf(HWND dialog) {
    return *reinterpret_cast<DialogState *>(GetWindowLongPtrW(dialog, DWLP_USER));
}

std::wstring Text(int key) {
    return LanguageText(L"PRVCY", key);
}

// Column 1 holds the row's state text; row indexes are request indexes because OnInit inserts row
// i at position i.
void SetRowState(HWND dialog, size_t row, int key) {
    const std::wstring text = Text(key);
    ListView_SetItemText(GetDlgItem(dialog, IDC_ERASE_LIST), static_cast<int>(row), 1,
                         const_cast<wchar_t *>(text.c_str()));
}

void OnInit(HWND dialog, DialogState &state) {
    SetWindowTextW(dialog, Text(112).c_str());
    SetDlgItemTextW(dialog, IDC_ERASE_GROUP, Text(113).c_str());
    SetDlgItemTextW(dialog, IDC_ERASE_TEXT, Text(114).c_str());
    SetDlgItemTextW(dialog, IDC_ERASE_START, Text(115).c_str());
    SetDlgItemTextW(dialog, IDC_ERASE_CANCEL, Text(116).c_str());
    HWND list = GetDlgItem(dialog, IDC_ERASE_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    state.images = PrivacyGroupImages();
    ListView_SetImageList(list, state.images, LVSIL_SMALL);
    LVCOLUMNW column{LVCF_WIDTH};
    column.cx = 250;
    ListView_InsertColumn(list, 0, &column);
    column.cx = 92;
    ListView_InsertColumn(list, 1, &column);
    const std::wstring waiting = Text(117);
    const std::vector<const PrivacyItemInfo *> &rows = state.request->rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PrivacyItemInfo &item = *rows[i];
        const std::wstring caption = Text(item.captionText);
        LVITEMW row{LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM};
        row.iItem = static_cast<int>(i);
        row.pszText = const_cast<wchar_t *>(caption.c_str());
        // The group value is the image index, which needs PrivacyGroupImages to add its icons in
        // group order.
        row.iImage = static_cast<int>(item.group);
        row.lParam = static_cast<LPARAM>(i);
        const int at = ListView_InsertItem(list, &row);
        if (at >= 0) ListView_SetItemText(list, at, 1, const_cast<wchar_t *>(waiting.c_str()));
    }
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The item bar runs 0 to 3: OnRowBegin resets it and steps twice, and OnRowEnd takes the last
    // step.
    SendDlgItemMessageW(dialog, IDC_ERASE_ITEM_BAR, PBM_SETRANGE32, 0, 3);
    SendDlgItemMessageW(dialog, IDC_ERASE_ITEM_BAR, PBM_SETSTEP, 1, 0);
    // The total bar's range is the row count plus 2: one step at Start, one per row end and one at
    // run end. With 4 rows it spans 6 steps.
    SendDlgItemMessageW(dialog, IDC_ERASE_TOTAL_BAR, PBM_SETRANGE32, 0, static_cast<LPARAM>(rows.size() + 2));
    SendDlgItemMessageW(dialog, IDC_ERASE_TOTAL_BAR, PBM_SETSTEP, 1, 0);
}

// The question names the number of items; when the Recycle Bin is among them it says that the run is
// then for good.
bool AskToStart(HWND dialog, const DialogState &state) {
    const std::vector<const PrivacyItemInfo *> &rows = state.request->rows;
    std::wstring question = FormatText(Text(163), {static_cast<long long>(rows.size())});
    // Only the last row is looked at for the Recycle Bin item.
    if (!rows.empty() && IsRecycleBinItem(*rows.back())) question += L"\n\n" + Text(164);
    return Ask(dialog, question, Text(104), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void OnStart(HWND dialog, DialogState &state) {
    // Ignored while a run is active or after one has ended, so a dialog starts at most one run.
    if (state.running || state.end != EraseEnd::NotStarted || !AskToStart(dialog, state)) return;
    auto shared = std::make_shared<RunShared>();
    shared->rows = state.request->rows;
    shared->places = state.request->places;
    shared->paceMs = state.request->paceMs;
    EnableWindow(GetDlgItem(dialog, IDC_ERASE_START), FALSE);
    // The first step of the total bar, counted in its range of rows + 2.
    SendDlgItemMessageW(dialog, IDC_ERASE_TOTAL_BAR, PBM_STEPIT, 0, 0);
    state.run = shared;
    state.running = StartWorker(CleaningWorker, dialog, shared);
    // Start is turned back on only when the worker could not be launched.
    if (!state.running) EnableWindow(GetDlgItem(dialog, IDC_ERASE_START), TRUE);
}

// Cancel while the worker runs only asks it to stop; the dialog closes when its end arrives.
void OnCancel(HWND dialog, DialogState &state) {
    if (!state.running) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    // Makes OnRunEnd close the dialog instead of showing the summary.
    state.cancelled = true;
    state.run->stop.store(true);
    // Wakes a pause in progress so the worker reaches its stop check sooner.
    if (state.run->stopEvent) SetEvent(state.run->stopEvent.get());
    EnableWindow(GetDlgItem(dialog, IDC_ERASE_CANCEL), FALSE);
}

// The text gets row + 1 and the row count, so row 0 of 5 gives the arguments 1 and 5. The
// selection is cleared from all rows (index -1) before this row is selected and scrolled into
// view.
void OnRowBegin(HWND dialog, size_t row) {
    HWND list = GetDlgItem(dialog, IDC_ERASE_LIST);
    const long long count = ListView_GetItemCount(list);
    SetDlgItemTextW(dialog, IDC_ERASE_TEXT, FormatText(Text(120), {static_cast<long long>(row) + 1, count}).c_str());
    SendDlgItemMessageW(dialog, IDC_ERASE_ITEM_BAR, PBM_SETPOS, 0, 0);
    SendDlgItemMessageW(dialog, IDC_ERASE_ITEM_BAR, PBM_STEPIT, 0, 0);
    SetRowState(dialog, row, 121);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, static_cast<int>(row), FALSE);
    SendDlgItemMessageW(dialog, IDC_ERASE_ITEM_BAR, PBM_STEPIT, 0, 0);
}

// The state text uses one key when the row cleaned everything and another when something stayed;
// the next row, if there is one, is scrolled into view ahead of its begin message.
void OnRowEnd(HWND dialog, size_t row, bool complete) {
    SetRowState(dialog, row, complete ? 122 : 167);
    SendDlgItemMessageW(dialog, IDC_ERASE_ITEM_BAR, PBM_STEPIT, 0, 0);
    SendDlgItemMessageW(dialog, IDC_ERASE_TOTAL_BAR, PBM_STEPIT, 0, 0);
    HWND list = GetDlgItem(dialog, IDC_ERASE_LIST);
    if (static_cast<int>(row) + 1 < ListView_GetItemCount(list))
        ListView_EnsureVisible(list, static_cast<int>(row) + 1, FALSE);
}

void OnRunEnd(HWND dialog, DialogState &state, const RunTotals &totals) {
    // Cleared first, so a later Cancel takes OnCancel's direct-close branch.
    state.running = false;
    state.end = totals.stopped ? EraseEnd::Stopped : EraseEnd::Finished;
    if (state.cancelled) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    SendDlgItemMessageW(dialog, IDC_ERASE_TOTAL_BAR, PBM_STEPIT, 0, 0);
    EnableWindow(GetDlgItem(dialog, IDC_ERASE_CANCEL), FALSE);
    ShowWindow(GetDlgItem(dialog, IDC_ERASE_START), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDOK), SW_SHOW);
    SetFocus(GetDlgItem(dialog, IDOK));
    // Growth in bin items decides the text. For example, 3 more items and 12,000 more bytes give
    // key 118 with the formatted size and 3. No growth, or fewer items, gives key 119, and byte
    // growth is floored at zero.
    const long long grown = totals.after.items - totals.before.items;
    std::wstring text = Text(119);
    if (grown >= 1) {
        const long long bytes = std::max(0LL, totals.after.bytes - totals.before.bytes);
        text = FormatText(Text(118), {std::wstring(FormatSize(static_cast<unsigned long long>(bytes))), grown});
    }
    SetDlgItemTextW(dialog, IDC_ERASE_TEXT, text.c_str());
    // end already holds Finished or Stopped when the dialog closes by itself.
    if (state.request->closeWhenDone) EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK EraseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            OnInit(dialog, StateOf(dialog));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDC_ERASE_START: OnStart(dialog, StateOf(dialog)); return TRUE;
            case IDC_ERASE_CANCEL:
            case IDCANCEL: OnCancel(dialog, StateOf(dialog)); return TRUE;
            case IDOK:
                // OK closes only after a finished run and is ignored otherwise.
                if (StateOf(dialog).end == EraseEnd::Finished) EndDialog(dialog, IDOK);
                return TRUE;
            default: return FALSE;
            }
        case kRowBeginMessage: OnRowBegin(dialog, wParam); return TRUE;
        case kRowEndMessage: OnRowEnd(dialog, wParam, lParam != 0); return TRUE;
        case kRunEndMessage:
            // Only a payload that TakePayload yields reaches OnRunEnd.
            if (auto totals = TakePayload<RunTotals>(lParam)) OnRunEnd(dialog, StateOf(dialog), *totals);
            return TRUE;
        default: return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

} // namespace

HIMAGELIST PrivacyGroupImages() {
    const int ids[] = {IDI_PRIVACY_WINDOWS, IDI_PRIVACY_IE,     IDI_PRIVACY_EDGE,
                       IDI_PRIVACY_OPERA,   IDI_PRIVACY_CHROME, IDI_PRIVACY_FIREFOX};
    // The caller owns the returned list; RunEraseDialog destroys the one OnInit stored.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 0);
    for (int id : ids) {
        // The first icon is copied out of a one-icon list, and the copy and the list are freed
        // after the icon is added.
        HIMAGELIST one = SmallIconList(id, 1, 0, IDI_NORVANE_SMALL);
        if (HICON icon = one ? ImageList_GetIcon(one, 0, ILD_NORMAL) : nullptr) {
            ImageList_AddIcon(images, icon);
            DestroyIcon(icon);
        }
        if (one) ImageList_Destroy(one);
    }
    return images;
}

EraseEnd RunEraseDialog(HWND owner, const EraseRequest &request) {
    DialogState state;
    state.request = &request;
    // The state lives on this stack frame for the whole modal loop, so the dialog's pointer to it
    // stays valid until DialogBoxParamW returns.
    DialogBoxParamW(Host().instance, L"IDD_ERASEDIALOG", owner, EraseProc, reinterpret_cast<LPARAM>(&state));
    if (state.images) ImageList_Destroy(state.images);
    return state.end;
}

} // namespace nv::privacy
