// The Duplicate finder page: three tabs for the search folders, the results and the options, with the
// page's buttons in a column at the right. The folder list keeps its rows in DUPLICATEFOLDERS ("1" or "0"
// for the tick, then the path), the options in DFOPTIONS.
#include "app/page_host.h"
#include "app/page_controls.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/settings.h"
#include "app/tab_page.h"
#include "app/text_format.h"
#include "duplicates/duplicates_page.h"
#include "app/workers.h"
#include "duplicates/duplicates_page_parts.h"
#include "res/resource.h"
#include "ui/button_ex.h"
#include <commctrl.h>
#include <windowsx.h>

namespace nv::dup {

namespace {

// Keys run 0, 1, 2 and so on. Each value is the tick character ("1" or "0") followed by the path.
constexpr wchar_t kFolderSection[] = L"DUPLICATEFOLDERS";
constexpr wchar_t kOptionSection[] = L"DFOPTIONS";
// Longest path accepted, both from the add dialog and from AddFolder.
constexpr size_t kFolderTextLimit = 1023;

// Each tab's control list is filled in by Create, which adds the page's button column to all three
// tabs.
TabPage g_tabs{IDC_DUP_TABS,
               {108, 8},
               {
                   {Lang(L"DUP", 36), {719, 548, true}, Lang(L"DUP", 64)},
                   {Lang(L"DUP", 37), {719, 548, true}, Lang(L"DUP", 65)},
                   {Lang(L"DUP", 38), {719, 548, true}, Lang(L"DUP", 67), kEmptyText},
               }};

// search is shared with the workers through RegisterWorkerState, and its load() and store() calls
// decide what the page allows.
struct PageState {
    ScanState search{ScanStates::Idle};
    bool fillingFolders = false; // tick changes of a reload are not stored
    std::wstring status1;        // the search tab's step text
};
PageState g;

// Caption and tooltip each come from the language file as a section and a key.
struct ButtonInfo {
    int id;
    const wchar_t *section;
    int captionKey;
    const wchar_t *tipSection;
    int tipKey;
};
constexpr ButtonInfo kPageButtons[] = {
    {IDC_DUP_SEARCH, L"FILE", 6, L"DUP", 13},         {IDC_DUP_STOP, L"FILE", 8, L"FILE", 9},
    {IDC_DUP_REMOVE_TICKED, L"FILE", 10, L"DUP", 14}, {IDC_DUP_REMOVE_SELECTED, L"FILE", 12, L"DUP", 15},
    {IDC_DUP_MENU, L"FILE", 14, L"FILE", 15},         {IDC_DUP_HELP, L"FILE", 16, L"FILE", 17},
    {IDC_DUP_FOLDER_ADD, L"DUP", 16, L"DUP", 16},     {IDC_DUP_FOLDER_ADD_MANUALLY, L"DUP", 17, L"DUP", 17},
    {IDC_DUP_FOLDER_REMOVE, L"DUP", 18, L"DUP", 18},  {IDC_DUP_FOLDER_REMOVE_ALL, L"DUP", 19, L"DUP", 19},
};
// Layout places these in one row under the folder list, in this order.
constexpr int kFolderButtons[] = {IDC_DUP_FOLDER_ADD, IDC_DUP_FOLDER_ADD_MANUALLY, IDC_DUP_FOLDER_REMOVE,
                                  IDC_DUP_FOLDER_REMOVE_ALL};

// Controls that do not exist are skipped.
void Place(int id, int x, int y, int w, int h) {
    if (HWND control = DupControl(id)) SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the folder list ----

struct FolderRow {
    bool ticked;
    std::wstring path;
};

// Reads keys from 0 upward and stops at the first empty value, so a gap in the numbers hides every
// row after it. Example: "1D:\Photos" gives a ticked row with the path D:\Photos.
std::vector<FolderRow> ReadFolderRows() {
    std::vector<FolderRow> rows;
    for (int key = 0;; ++key) {
        const std::wstring value =
            ReadSettingText(kFolderSection, std::to_wstring(key).c_str(), L"", kFolderTextLimit + 2);
        if (value.empty()) break;
        rows.push_back({value[0] == L'1', value.substr(1)});
    }
    return rows;
}

// Rewrites the whole section with keys renumbered from 0, which keeps them gap-free after a
// removal. Each entry is key=value ending in a null character.
void WriteFolderRows(const std::vector<FolderRow> &rows) {
    std::wstring content;
    for (size_t i = 0; i < rows.size(); ++i)
        content += std::to_wstring(i) + L"=" + (rows[i].ticked ? L"1" : L"0") + rows[i].path + L'\0';
    WriteSettingSection(kFolderSection, content);
}

// Rows come in the list's display order, which can differ from the key order after a header click.
// Paths longer than the buffer come back cut short.
std::vector<FolderRow> ListedFolderRows() {
    std::vector<FolderRow> rows;
    HWND list = DupControl(IDC_DUP_FOLDERS);
    wchar_t text[kFolderTextLimit + 1];
    for (int row = 0, count = ListView_GetItemCount(list); row < count; ++row) {
        text[0] = 0;
        ListView_GetItemText(list, row, 0, text, static_cast<int>(std::size(text)));
        rows.push_back({ListView_GetCheckState(list, row) != FALSE, text});
    }
    return rows;
}

// The list and its buttons work only while the search is idle. The remove buttons also need at
// least one row.
void SyncFolderButtons() {
    const bool idle = g.search.load() == ScanStates::Idle;
    const bool any = ListView_GetItemCount(DupControl(IDC_DUP_FOLDERS)) > 0;
    EnableWindow(DupControl(IDC_DUP_FOLDERS), idle);
    EnableWindow(DupControl(IDC_DUP_FOLDER_ADD), idle);
    EnableWindow(DupControl(IDC_DUP_FOLDER_ADD_MANUALLY), idle);
    EnableWindow(DupControl(IDC_DUP_FOLDER_REMOVE), idle && any);
    EnableWindow(DupControl(IDC_DUP_FOLDER_REMOVE_ALL), idle && any);
}

void LoadFolderList() {
    HWND list = DupControl(IDC_DUP_FOLDERS);
    // Setting check states below raises LVN_ITEMCHANGED. This flag keeps OnFolderItemChanged from
    // writing those changes back.
    g.fillingFolders = true;
    ListView_DeleteAllItems(list);
    const std::vector<FolderRow> rows = ReadFolderRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        std::wstring path = rows[i].path;
        // The item carries its row's key in the settings: a header click moves the items.
        LVITEMW item{LVIF_TEXT};
        item.pszText = path.data();
        // The item's key is i, its row number in the settings. A row that cannot be appended is
        // left out of the list but stays in the settings.
        const int row = AppendKeyedItem(list, item, static_cast<LPARAM>(i));
        if (row < 0) continue;
        // The status column says whether the path exists at the time of loading.
        const bool found = GetFileAttributesW(rows[i].path.c_str()) != INVALID_FILE_ATTRIBUTES;
        std::wstring status = LanguageText(L"DUP", found ? 44 : 43);
        ListView_SetItemText(list, row, 1, status.data());
        ListView_SetCheckState(list, row, rows[i].ticked);
    }
    g.fillingFolders = false;
    SyncFolderButtons();
}

// Checks the stored rows, not the list, using a case-insensitive ordinal compare, so C:\Data and
// c:\data count as the same folder.
bool AlreadyListed(const std::wstring &path) {
    for (const FolderRow &row : ReadFolderRows())
        if (CompareStringOrdinal(row.path.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
    return false;
}

// Empty, too-long and already-listed paths are ignored. The new row goes under the key equal to
// the list's item count and starts ticked. The list is then reloaded from the settings.
void AddFolder(const std::wstring &path) {
    if (path.empty() || path.size() > kFolderTextLimit || AlreadyListed(path)) return;
    const int count = ListView_GetItemCount(DupControl(IDC_DUP_FOLDERS));
    WriteSettingText(kFolderSection, std::to_wstring(count).c_str(), (L"1" + path).c_str());
    LoadFolderList();
}

INT_PTR CALLBACK AddManuallyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // lParam points to AddManually's std::wstring. It is kept in DWLP_USER so the IDOK handler
        // can fill it in.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, ReadLanguageText(L"DUP", 45));
        SetDlgItemTextW(dialog, IDOK, ReadLanguageText(L"DUP", 46));
        SetDlgItemTextW(dialog, IDCANCEL, ReadLanguageText(L"DUP", 47));
        SetDlgItemTextW(dialog, IDC_DF_ADD_GROUP, ReadLanguageText(L"DUP", 48));
        SendDlgItemMessageW(dialog, IDC_DF_ADD_TEXT, EM_SETLIMITTEXT, kFolderTextLimit, 0);
        SetFocus(GetDlgItem(dialog, IDC_DF_ADD_TEXT));
        // FALSE, because focus was already set to the edit box above.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            wchar_t text[kFolderTextLimit + 1] = L"";
            GetDlgItemTextW(dialog, IDC_DF_ADD_TEXT, text, static_cast<int>(std::size(text)));
            *reinterpret_cast<std::wstring *>(GetWindowLongPtrW(dialog, DWLP_USER)) = text;
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        // SetDlgMsgResult stores the result and returns TRUE, marking the command as handled.
        return SetDlgMsgResult(dialog, message, 0);
    default: return FALSE;
    }
}

// Spaces and tabs at both ends are trimmed. Text made only of blanks adds nothing. Example: "
// E:\Work  " adds E:\Work.
void AddManually() {
    std::wstring text;
    if (DialogBoxParamW(Host().instance, L"IDD_DFADDMANUALLY", Host().mainWindow, AddManuallyProc,
                        reinterpret_cast<LPARAM>(&text)) != IDOK)
        return;
    const size_t first = text.find_first_not_of(L" \t");
    const size_t last = text.find_last_not_of(L" \t");
    if (first != std::wstring::npos) AddFolder(text.substr(first, last - first + 1));
}

void RemoveFolders() {
    HWND list = DupControl(IDC_DUP_FOLDERS);
    if (ListView_GetSelectedCount(list) == 0) {
        Ask(Host().mainWindow, LanguageText(L"REG", 149), LanguageText(L"REG", 150), MB_OK | MB_ICONWARNING);
        return;
    }
    if (Ask(Host().mainWindow, LanguageText(L"FILE", 85), LanguageText(L"FILE", 86), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // Selection is tested by the same row index as ListedFolderRows used. The kept rows are
    // written in display order, so the keys are renumbered to match the list as it appears.
    std::vector<FolderRow> rows = ListedFolderRows(), kept;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!(ListView_GetItemState(list, static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED)) kept.push_back(rows[i]);
    WriteFolderRows(kept);
    LoadFolderList();
}

void RemoveAllFolders() {
    if (Ask(Host().mainWindow, LanguageText(L"DUP", 9), LanguageText(L"REG", 1), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Emptying the section leaves no key "0", so ReadFolderRows finds no rows.
    WriteSettingSection(kFolderSection, L"");
    LoadFolderList();
}

void OpenFolderRow() {
    HWND list = DupControl(IDC_DUP_FOLDERS);
    // Row 0 is passed. An empty list does nothing.
    if (ListView_GetItemCount(list) > 0) OpenRowPath(IDC_DUP_FOLDERS, 0);
}

void OnFolderItemChanged(const NMLISTVIEW *change) {
    // Only tick changes matter. Changes made during LoadFolderList are skipped.
    const std::optional<bool> ticked = TickChange(*change);
    if (!ticked || g.fillingFolders) return;
    // The row's settings key comes from the item's stored key, not its position, because sorting
    // can move items.
    const std::optional<LPARAM> row = ItemKey(DupControl(IDC_DUP_FOLDERS), change->iItem);
    if (!row) return;
    const std::wstring key = std::to_wstring(*row);
    std::wstring value = ReadSettingText(kFolderSection, key.c_str(), L"", kFolderTextLimit + 2);
    if (value.empty()) return;
    // Only the tick character changes; the path is kept. A key with no stored value is left alone.
    value[0] = *ticked ? L'1' : L'0';
    WriteSettingText(kFolderSection, key.c_str(), value.c_str());
}

void ShowFolderMenu(POINT screen) {
    // The menu items carry the button IDs and IDM_DUP_FOLDER_OPEN, all of which Command handles.
    ShowListMenu({{IDM_DUP_FOLDER_OPEN, L"DUP", 4},
                  {IDC_DUP_FOLDER_ADD, L"DUP", 5},
                  {IDC_DUP_FOLDER_REMOVE, L"DUP", 6},
                  {IDC_DUP_FOLDER_REMOVE_ALL, L"DUP", 7}},
                 L"View", screen);
}

// ---- the options tab ----

std::wstring MoveLabel() {
    return LanguageText(L"FILE", 71) + L" " + ReadSettingText(kOptionSection, L"Folder", L"", MAX_PATH);
}

void LoadOptions() {
    const int mode = ReadSettingInt(kOptionSection, L"Remove", 1);
    // Modes 1 to 3 map to the three radio buttons by ID arithmetic, with recycle first, so the IDs
    // must be consecutive. Example: mode 3 gives IDC_DUP_REMOVE_MOVE. Any other stored value,
    // passed as 0, leaves all three unchecked.
    CheckRadioButton(Host().mainWindow, IDC_DUP_REMOVE_RECYCLE, IDC_DUP_REMOVE_MOVE,
                     mode >= 1 && mode <= 3 ? IDC_DUP_REMOVE_RECYCLE + mode - 1 : 0);
    SetWindowTextW(DupControl(IDC_DUP_REMOVE_MOVE), MoveLabel().c_str());
    SetWindowTextW(DupControl(IDC_DUP_SIZE), ReadSettingText(kOptionSection, L"Size", L"0", 64).c_str());
}

void OnRemoveMode(int id) {
    // The mode is stored before the folder is chosen. If the folder dialog is cancelled, mode 3
    // stays with the folder stored earlier.
    WriteSettingInt(kOptionSection, L"Remove", id - IDC_DUP_REMOVE_RECYCLE + 1);
    if (id == IDC_DUP_REMOVE_MOVE) {
        if (const auto folder = BrowseForFolder(LanguageText(L"FILE", 0))) {
            WriteSettingText(kOptionSection, L"Folder", folder->c_str());
            SetWindowTextW(DupControl(IDC_DUP_REMOVE_MOVE), MoveLabel().c_str());
        }
    }
}

// ---- the search ----

void Search() {
    // Does nothing while a search runs or any duplicate worker is busy.
    if (g.search.load() != ScanStates::Idle || DupWorkerBusy()) return;
    const std::vector<FolderRow> rows = ListedFolderRows();
    DuplicateSearchRequest request;
    for (const FolderRow &row : rows)
        if (row.ticked) request.folders.push_back(row.path);
    // An empty list and a list with nothing ticked each get their own warning.
    if (rows.empty() || request.folders.empty()) {
        Ask(Host().mainWindow, LanguageText(L"DUP", rows.empty() ? 50 : 52),
            LanguageText(L"DUP", rows.empty() ? 49 : 51), MB_OK | MB_ICONWARNING);
        return;
    }
    wchar_t size[64] = L"";
    GetWindowTextW(DupControl(IDC_DUP_SIZE), size, static_cast<int>(std::size(size)));
    // The parsed value is written back to the setting and to the box, so both show the size the
    // search uses.
    request.minimumSize = ParseMinimumSize(size);
    WriteSettingText(kOptionSection, L"Size", std::to_wstring(request.minimumSize).c_str());
    SetWindowTextW(DupControl(IDC_DUP_SIZE), std::to_wstring(request.minimumSize).c_str());
    StartSearch(std::move(request));
}

// ---- the page's operations ----

void Create() {
    CreateTabPage(g_tabs);
    const PageHost &app = Host();
    // Reset to Idle before the state is registered with the workers.
    g.search.store(ScanStates::Idle);
    RegisterWorkerState(g.search);
    for (const ButtonInfo &info : kPageButtons) {
        HWND button =
            CreateButtonEx(LanguageText(info.section, info.captionKey).c_str(),
                           BxTabStop | static_cast<DWORD>(app.buttonLook), 0, 0, 0, 0, app.mainWindow, info.id);
        if (button) SetButtonTooltip(button, LanguageText(info.tipSection, info.tipKey).c_str());
    }
    CreatePageControl(WC_BUTTONW, LanguageText(L"DUP", 42), BS_GROUPBOX, IDC_DUP_SEARCH_GROUP);
    CreatePageControl(WC_BUTTONW, LanguageText(L"DUP", 39), BS_GROUPBOX, IDC_DUP_FOLDERS_GROUP);
    CreatePageControl(WC_BUTTONW, LanguageText(L"DUP", 40), BS_GROUPBOX, IDC_DUP_RESULTS_GROUP);
    CreatePageControl(WC_BUTTONW, LanguageText(L"DUP", 41), BS_GROUPBOX, IDC_DUP_OPTIONS_GROUP);
    HWND folders =
        CreatePageControl(WC_LISTVIEWW, L"", WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, IDC_DUP_FOLDERS);
    ListView_SetExtendedListViewStyle(folders, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Path column on the left, existence status on the right.
    const struct { int key, width, format; } columns[] = {{20, 290, LVCFMT_LEFT}, {21, 220, LVCFMT_RIGHT}};
    for (int i = 0; i < 2; ++i) {
        std::wstring header = LanguageText(L"DUP", columns[i].key);
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT};
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        column.pszText = header.data();
        ListView_InsertColumn(folders, i, &column);
    }
    for (int i = 0; i < 4; ++i)
        CreatePageControl(WC_STATICW, LanguageText(L"DUP", 22 + i), SS_LEFT | SS_NOPREFIX, IDC_DUP_STEP1 + i);
    CreatePageControl(PROGRESS_CLASSW, L"", 0, IDC_DUP_STEP_BAR);
    CreatePageControl(PROGRESS_CLASSW, L"", 0, IDC_DUP_ITEM_BAR);
    // The step bar runs from 0 to 9.
    SendMessageW(DupControl(IDC_DUP_STEP_BAR), PBM_SETRANGE32, 0, 9);
    CreatePageControl(WC_BUTTONW, LanguageText(L"FILE", 36), BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP,
                      IDC_DUP_REMOVE_RECYCLE);
    CreatePageControl(WC_BUTTONW, LanguageText(L"FILE", 37), BS_AUTORADIOBUTTON, IDC_DUP_REMOVE_DELETE);
    CreatePageControl(WC_BUTTONW, L"", BS_AUTORADIOBUTTON, IDC_DUP_REMOVE_MOVE);
    CreatePageControl(WC_STATICW, LanguageText(L"DUP", 34), SS_LEFT, IDC_DUP_SIZE_LABEL);
    CreatePageControl(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, IDC_DUP_SIZE);
    // At most 20 characters. ES_NUMBER admits only digits.
    SendMessageW(DupControl(IDC_DUP_SIZE), EM_SETLIMITTEXT, 20, 0);
    CreatePageControl(WC_STATICW, LanguageText(L"DUP", 35), SS_LEFT, IDC_DUP_SIZE_UNIT);
    CreateResults();

    g_tabs.tabs[SearchTab].controls = {IDC_DUP_SEARCH_GROUP,
                                       IDC_DUP_FOLDERS_GROUP,
                                       IDC_DUP_FOLDERS,
                                       IDC_DUP_FOLDER_ADD,
                                       IDC_DUP_FOLDER_ADD_MANUALLY,
                                       IDC_DUP_FOLDER_REMOVE,
                                       IDC_DUP_FOLDER_REMOVE_ALL,
                                       IDC_DUP_STEP1,
                                       IDC_DUP_STEP2,
                                       IDC_DUP_STEP3,
                                       IDC_DUP_STEP4,
                                       IDC_DUP_STEP_BAR,
                                       IDC_DUP_ITEM_BAR};
    g_tabs.tabs[ResultsTab].controls = {IDC_DUP_RESULTS_GROUP, IDC_DUP_RESULTS};
    g_tabs.tabs[OptionsTab].controls = {IDC_DUP_OPTIONS_GROUP, IDC_DUP_REMOVE_RECYCLE, IDC_DUP_REMOVE_DELETE,
                                        IDC_DUP_REMOVE_MOVE,   IDC_DUP_SIZE_LABEL,     IDC_DUP_SIZE,
                                        IDC_DUP_SIZE_UNIT};
    // The button column is added to every tab so it stays visible whichever tab is shown.
    for (TabInfo &tab : g_tabs.tabs)
        for (int id :
             {IDC_DUP_SEARCH, IDC_DUP_STOP, IDC_DUP_REMOVE_TICKED, IDC_DUP_REMOVE_SELECTED, IDC_DUP_MENU, IDC_DUP_HELP})
            tab.controls.push_back(id);
    // Runs last, because loading needs the list and the radio buttons to exist.
    LoadFolderList();
    LoadOptions();
}

void Layout() {
    LayoutTabPage(g_tabs);
    // extraWidth widens the groups and the list, and the button column moves right by the same
    // amount. extraHeight makes the list taller and pushes the rows below it down.
    const int w = Host().extraWidth, h = Host().extraHeight;
    // Tab contents below the tab strip; the button column at the right of the tabs.
    Place(IDC_DUP_SEARCH_GROUP, 116, 36, 580 + w, 512 + h);
    Place(IDC_DUP_FOLDERS_GROUP, 124, 52, 564 + w, 300 + h);
    Place(IDC_DUP_FOLDERS, 132, 70, 548 + w, 236 + h);
    int x = 132;
    for (int id : kFolderButtons) {
        Place(id, x, 314 + h, 130, 28);
        // Buttons 130 wide every 138 pixels: x is 132, 270, 408 and 546, so the row ends at 676.
        x += 138;
    }
    for (int i = 0; i < 4; ++i)
        Place(IDC_DUP_STEP1 + i, 132, 362 + h + i * 22, 548 + w, 18);
    Place(IDC_DUP_STEP_BAR, 132, 456 + h, 548 + w, 16);
    Place(IDC_DUP_ITEM_BAR, 132, 480 + h, 548 + w, 16);
    Place(IDC_DUP_OPTIONS_GROUP, 116, 36, 580 + w, 512 + h);
    Place(IDC_DUP_REMOVE_RECYCLE, 132, 60, 540 + w, 22);
    Place(IDC_DUP_REMOVE_DELETE, 132, 86, 540 + w, 22);
    Place(IDC_DUP_REMOVE_MOVE, 132, 112, 540 + w, 22);
    Place(IDC_DUP_SIZE_LABEL, 132, 152, 200, 20);
    Place(IDC_DUP_SIZE, 336, 150, 150, 22);
    Place(IDC_DUP_SIZE_UNIT, 494, 152, 100, 20);
    // The column starts at y 44 and steps by 38. Stop takes Search's place, and SyncDupButtons
    // shows only one of the two.
    int y = 44;
    for (int id : {IDC_DUP_SEARCH, IDC_DUP_REMOVE_TICKED, IDC_DUP_REMOVE_SELECTED, IDC_DUP_MENU, IDC_DUP_HELP}) {
        Place(id, 704 + w, y, 116, 30);
        if (id == IDC_DUP_SEARCH) Place(IDC_DUP_STOP, 704 + w, y, 116, 30);
        y += 38;
    }
    LayoutResults();
}

void Status() {
    WriteTabStatus(g_tabs);
    const int tab = g_tabs.shownTab;
    // Pane 1 shows the search tab's step text or the results summary. Pane 2 shows a fixed text on
    // every tab.
    if (tab == SearchTab) SetStatusText(1, g.status1.c_str());
    if (tab == ResultsTab) SetStatusText(1, ResultsStatusText().c_str());
    SetStatusText(2, ReadLanguageText(L"MAINPAGE", 196));
}

void ShowTab(bool show) {
    ShowTabPage(g_tabs, show);
    if (!show) return;
    SyncDupButtons();
    Status();
}

void Command(WORD id, WORD code) {
    switch (id) {
    case IDC_DUP_SEARCH: Search(); return;
    case IDC_DUP_STOP: StopSearch(); return;
    case IDC_DUP_REMOVE_TICKED: RemoveResults(true); return;
    case IDC_DUP_REMOVE_SELECTED: RemoveResults(false); return;
    case IDC_DUP_MENU: {
        POINT at{};
        GetCursorPos(&at);
        ShowResultsMenu(at, false);
        return;
    }
    case IDC_DUP_HELP: OpenHelp(Host().mainWindow, 28); return;
    case IDC_DUP_FOLDER_ADD:
        // Folder edits are ignored unless the search is idle, even when they come from the menu.
        if (g.search.load() == ScanStates::Idle)
            if (const auto folder = BrowseForFolder(LanguageText(L"DUP", 8))) AddFolder(*folder);
        return;
    case IDC_DUP_FOLDER_ADD_MANUALLY:
        if (g.search.load() == ScanStates::Idle) AddManually();
        return;
    case IDC_DUP_FOLDER_REMOVE:
        if (g.search.load() == ScanStates::Idle) RemoveFolders();
        return;
    case IDC_DUP_FOLDER_REMOVE_ALL:
        if (g.search.load() == ScanStates::Idle) RemoveAllFolders();
        return;
    case IDM_DUP_FOLDER_OPEN: OpenFolderRow(); return;
    case IDC_DUP_REMOVE_RECYCLE:
    case IDC_DUP_REMOVE_DELETE:
    case IDC_DUP_REMOVE_MOVE:
        // The mode is stored only on a click, not on other notifications from the radio buttons.
        if (code == BN_CLICKED) OnRemoveMode(id);
        return;
    // Any other ID goes to the results part of the page.
    default: ResultsCommand(id); return;
    }
}

LRESULT Notify(NMHDR *header) {
    if (IsTabChange(g_tabs, header)) {
        ShowTab(true);
        return 0;
    }
    if (header->idFrom == IDC_DUP_FOLDERS) {
        if (header->code == LVN_ITEMCHANGED) OnFolderItemChanged(reinterpret_cast<NMLISTVIEW *>(header));
        if (header->code == LVN_ITEMACTIVATE) OpenFolderRow();
        return 0;
    }
    // Everything not handled above goes to the results, which set the return value.
    LRESULT result = 0;
    ResultsNotify(header, result);
    return result;
}

bool ContextMenu(HWND control, POINT screen) {
    // (-1, -1) means the menu was opened from the keyboard, so the cursor position is used
    // instead.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    if (control == DupControl(IDC_DUP_FOLDERS)) {
        // Reported as handled even while a search runs and no menu appears.
        if (g.search.load() == ScanStates::Idle) ShowFolderMenu(screen);
        return true;
    }
    if (control == DupControl(IDC_DUP_RESULTS)) {
        ShowResultsMenu(screen, true);
        return true;
    }
    return false;
}

} // namespace

HWND DupControl(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

bool ShowingDupTab(int tab) {
    return Host().currentPage == DuplicatesPage && g_tabs.shownTab == tab;
}

void SelectDupTab(int tab) {
    TabCtrl_SetCurSel(TabControlOf(g_tabs), tab);
    // The tab is switched at once, but the controls and status are refreshed only while this page
    // is the one shown.
    if (Host().currentPage == DuplicatesPage) ShowTab(true);
}

ScanState &SearchState() {
    return g.search;
}

void SyncDupButtons() {
    const bool running = g.search.load() == ScanStates::Running;
    // Results actions need rows, no busy worker, and either the results tab shown or a stop
    // requested.
    const bool results = ResultRowCount() > 0 && !DupWorkerBusy();
    const bool onResults = g_tabs.shownTab == ResultsTab || g.search.load() == ScanStates::StopRequested;
    for (int id : {IDC_DUP_REMOVE_TICKED, IDC_DUP_REMOVE_SELECTED, IDC_DUP_MENU})
        EnableWindow(DupControl(id), results && onResults);
    EnableWindow(DupControl(IDC_DUP_SEARCH), !DupWorkerBusy());
    // Search and Stop swap only while this page is current, so a hidden page's buttons are not
    // shown.
    if (Host().currentPage == DuplicatesPage) {
        ShowWindow(DupControl(IDC_DUP_SEARCH), running ? SW_HIDE : SW_SHOWNA);
        ShowWindow(DupControl(IDC_DUP_STOP), running ? SW_SHOWNA : SW_HIDE);
    }
    SyncFolderButtons();
}

void SetDupStatus1(const std::wstring &text) {
    // Kept so Status can show the text again when the search tab returns.
    g.status1 = text;
    if (ShowingDupTab(SearchTab)) SetStatusText(1, text.c_str());
}

} // namespace nv::dup

namespace nv {

const PageOps &DuplicatesPageOps() {
    // The last slot has no handler for this page.
    static const PageOps ops{dup::Create, dup::Command, dup::ShowTab,     dup::Status,
                             dup::Layout, dup::Notify,  dup::ContextMenu, nullptr};
    return ops;
}

} // namespace nv
