// Find in list: ticks the rows of a list view whose first or second column holds a text.
#include "app/page_host.h"
#include "app/ask.h"
#include "app/find_dialog.h"
#include "platform/strings.h"
#include "app/text_format.h"
#include "res/resource.h"
#include <commctrl.h>
#include <windowsx.h>

namespace nv {

namespace {

constexpr int kTextChars = 260;
// These are the state image indices of a check-box list view: 1 shows an empty box and 2 a ticked
// one.
constexpr int kStateUnticked = 1;
constexpr int kStateTicked = 2;

struct SearchRequest {
    HWND list = nullptr;
    int matches = 0;
};

// Cell text longer than kTextChars - 1 comes back cut, so text past that point is not searched.
std::wstring CellText(HWND list, int row, int column) {
    wchar_t text[kTextChars] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = kTextChars;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

void SetTick(HWND list, int row, int stateImage) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(stateImage);
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// Column 0 decides each row's tick; column 1 can only add ticks. Every hit counts, so a row that holds
// the text in both columns counts twice.
int TickMatches(HWND list, const std::wstring &text) {
    // Both sides are case-folded. An empty text is found in every cell, which ticks every row and
    // counts each row twice.
    const std::wstring wanted = FoldCase(text);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int matches = 0;
    // Example: with three rows, and the text in column 0 of row 0 and in column 1 of rows 0 and 2,
    // rows 0 and 2 end ticked and the count is 3.
    for (int row = 0; row < rows; ++row) {
        const bool hit = FoldCase(CellText(list, row, 0)).find(wanted) != std::wstring::npos;
        SetTick(list, row, hit ? kStateTicked : kStateUnticked);
        matches += hit;
    }
    for (int row = 0; row < rows; ++row) {
        if (FoldCase(CellText(list, row, 1)).find(wanted) == std::wstring::npos) continue;
        SetTick(list, row, kStateTicked);
        ++matches;
    }
    return matches;
}

void OnInit(HWND dialog) {
    SetWindowTextW(dialog, L"Search");
    SetDlgItemTextW(dialog, IDOK, L"Search");
    SetDlgItemTextW(dialog, IDCANCEL, L"Cancel");
    SetDlgItemTextW(dialog, IDC_SEARCH_GROUP, L"Enter searching string here:");
    // This leaves room for the terminating null in the kTextChars buffers that OnSearch and
    // CellText use.
    SendDlgItemMessageW(dialog, IDC_SEARCH_TEXT, EM_LIMITTEXT, kTextChars - 1, 0);
    SetFocus(GetDlgItem(dialog, IDC_SEARCH_TEXT));
}

void OnSearch(HWND dialog, SearchRequest &request) {
    wchar_t text[kTextChars] = {};
    GetDlgItemTextW(dialog, IDC_SEARCH_TEXT, text, kTextChars);
    // The list is ticked before the dialog closes; only after that does the caller report the
    // count.
    request.matches = TickMatches(request.list, text);
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK SearchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OnInit(dialog);
        return FALSE; // the focus is already in the edit
    case WM_COMMAND: {
        auto *request = reinterpret_cast<SearchRequest *>(GetWindowLongPtrW(dialog, DWLP_USER));
        // A null request, before WM_INITDIALOG has stored it, makes OK do nothing.
        if (LOWORD(wParam) == IDOK && request) OnSearch(dialog, *request);
        if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return SetDlgMsgResult(dialog, message, 0);
    }
    default: return FALSE;
    }
}

} // namespace

void ShowSearchDialog(HWND owner, HWND list) {
    // The request lives on this stack for the whole modal dialog, which reaches it through
    // DWLP_USER.
    SearchRequest request{list};
    // Cancel, or a dialog that fails to open, returns without a message and leaves the list
    // untouched.
    if (DialogBoxParamW(Host().instance, L"IDD_SEARCH", owner, SearchProc, reinterpret_cast<LPARAM>(&request)) != IDOK)
        return;
    Ask(owner, FormatText(L"The number of matches found: %i", {static_cast<long long>(request.matches)}),
        L"Search Completed", MB_OK | MB_ICONINFORMATION);
}

} // namespace nv
