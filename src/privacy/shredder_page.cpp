#include "privacy/shredder_page.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/file_removal.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "privacy/free_space_wipe.h"
#include "privacy/shredder.h"
#include "res/resource.h"
#include "ui/button_ex.h"
#include "ui/list_sort.h"
#include <commctrl.h>
#include <algorithm>
#include <unordered_set>
#include <thread>

namespace nv::privacy {

namespace {

// Messages the workers post to the shred list; wParam carries the run they belong to.
enum : UINT {
    kRowsMessage = kShredderMessageFirst, // lParam: std::vector<ShredRow> *
    kAddEndMessage,
    kShreddedMessage,     // lParam: std::pair<std::wstring, ShredOutcome> *
    kShredEndMessage,     // lParam: failed
    kWipeProgressMessage, // lParam: percent
    kWipeEndMessage,      // lParam: WipeTotals *
};

constexpr int kShredProgress = 10609;

struct ShredderState {
    // The rows in the order the list shows them: the list is virtual and only shows these.
    std::vector<ShredRow> rows;
    std::unordered_set<std::wstring> listed; // their paths, case folded: a file is listed once
    std::unordered_set<std::wstring> gone;   // shredded rows, taken off at the next tidy-up
    unsigned run = 0;
    unsigned addsEnded = 0; // add-folder runs whose end has been handled
    bool busy = false;
    size_t kept = 0;
    std::wstring wipeRoot;
    HIMAGELIST images = nullptr;
};
ShredderState g;
ScanState g_wipe{ScanStates::Idle};

HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}
HWND List() {
    return Control(IDC_SHRED_LIST);
}
void Show(int id, bool show) {
    if (HWND control = Control(id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}
void Enable(int id, bool enable) {
    if (HWND control = Control(id)) EnableWindow(control, enable);
}

std::wstring CountText() {
    return FormatText(LanguageText(L"PRVCY", 97), {static_cast<long long>(g.rows.size())});
}

void ShowStatus1(const std::wstring &text) {
    if (ShowingShredderTab()) SetStatusText(1, text.c_str());
}

// The list shows the rows anew from the first visible one: rows came, went or moved.
void ShowRowCount(DWORD flags) {
    HWND list = List();
    ListView_SetItemCountEx(list, static_cast<int>(g.rows.size()), flags);
}

void AppendRows(std::vector<ShredRow> &rows) {
    const size_t before = g.rows.size();
    for (ShredRow &row : rows) {
        // A file listed already is not listed twice: it would be overwritten twice and reported twice.
        if (g.listed.insert(FoldCase(row.path)).second) g.rows.push_back(std::move(row));
    }
    if (g.rows.size() != before) ShowRowCount(LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

// Takes off the rows for which `goes` answers true; the selection is cleared, since places changed.
template <typename Goes> void TakeOffRows(Goes goes) {
    std::vector<ShredRow> kept;
    kept.reserve(g.rows.size());
    for (size_t i = 0; i < g.rows.size(); ++i) {
        if (goes(i, g.rows[i]))
            g.listed.erase(FoldCase(g.rows[i].path));
        else
            kept.push_back(std::move(g.rows[i]));
    }
    g.rows = std::move(kept);
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ShowRowCount(0);
}

// Shredded rows go off in batches: taking each off alone would move every row after it, once per file.
void TakeOffShredded() {
    if (g.gone.empty()) return;
    TakeOffRows([](size_t, const ShredRow &row) { return g.gone.count(FoldCase(row.path)) != 0; });
    g.gone.clear();
}

// The paths of the rows in the order the list shows them.
std::vector<std::wstring> ListedPaths() {
    std::vector<std::wstring> paths;
    paths.reserve(g.rows.size());
    for (const ShredRow &row : g.rows)
        paths.push_back(row.path);
    return paths;
}

std::wstring CellText(const ShredRow &row, int column) {
    return column == 0 ? row.path : SizeText(row.size);
}

void FillDisplayInfo(NMLVDISPINFOW *info) {
    LVITEMW &item = info->item;
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= g.rows.size()) return;
    if (item.mask & LVIF_IMAGE) item.iImage = 0;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    lstrcpynW(item.pszText, CellText(g.rows[item.iItem], item.iSubItem).c_str(), item.cchTextMax);
}

// A column click sorts the rows themselves, as the main window sorts any other list.
void SortRows(int column) {
    const bool descending = TakeSortDirectionDescending();
    if (g.rows.size() < 2) return;
    std::vector<std::wstring> texts;
    texts.reserve(g.rows.size());
    for (const ShredRow &row : g.rows)
        texts.push_back(CellText(row, column));
    const std::vector<size_t> order = SortedRowOrder(texts, descending);
    std::vector<ShredRow> rows;
    rows.reserve(order.size());
    for (size_t i : order)
        rows.push_back(std::move(g.rows[i]));
    g.rows = std::move(rows);
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    InvalidateRect(List(), nullptr, FALSE);
}

// The question before a shred names the files: the first few of them and how many more there are.
std::wstring ShredQuestion(const std::vector<std::wstring> &paths) {
    constexpr size_t kNamed = 10;
    std::wstring named;
    for (size_t i = 0; i < paths.size() && i < kNamed; ++i)
        named += L"\n" + paths[i];
    if (paths.size() > kNamed)
        named += L"\n" + FormatText(LanguageText(L"PRVCY", 148), {static_cast<long long>(paths.size() - kNamed)});
    return FormatText(LanguageText(L"PRVCY", 147), {static_cast<long long>(paths.size()), named});
}

void SetBusy(bool busy) {
    g.busy = busy;
    for (int id : {IDC_SHRED, IDC_SHRED_ADD_FILE, IDC_SHRED_ADD_FOLDER, IDC_SHRED_REMOVE})
        Enable(id, !busy);
}

// ---- workers ----

// The rows go to the list in batches: each is only remembered, the virtual list asks for what it shows.
constexpr size_t kAddBatchRows = 1024;

void AddFolderWorker(WorkerScope, HWND list, unsigned run, std::wstring folder) {
    try {
        FilesBelow(folder, kAddBatchRows, [&](std::vector<ShredRow> &&rows) {
            return PostPayload(list, kRowsMessage, run, std::make_unique<std::vector<ShredRow>>(std::move(rows)));
        });
    } catch (...) {
    }
    PostEnd(list, kAddEndMessage, run, 0);
}

void ShredWorker(WorkerScope, HWND list, unsigned run, std::vector<ShredRow> rows, bool deleteAfter) {
    bool failed = false;
    try {
        // From the last row to the first, as the list shows them.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const ShredOutcome outcome = ShredFile(*it, deleteAfter);
            if (!PostPayload(list, kShreddedMessage, run,
                             std::make_unique<std::pair<std::wstring, ShredOutcome>>(it->path, outcome)))
                failed = true;
        }
    } catch (...) {
        failed = true;
    }
    PostEnd(list, kShredEndMessage, run, failed ? 1 : 0);
}

void WipeWorker(WorkerScope, HWND list, std::wstring root) {
    auto totals = std::make_unique<WipeTotals>();
    try {
        *totals = RunFreeSpaceWipe(root, g_wipe,
                                   [list](int percent) { PostMessageW(list, kWipeProgressMessage, 0, percent); });
    } catch (...) {
        totals->end = WipeEnd::NoDrive;
    }
    if (PostEnd(list, kWipeEndMessage, 0, reinterpret_cast<LPARAM>(totals.get()))) totals.release();
}

// ---- what the messages do ----

void ShowWipeButtons() {
    const bool idle = g_wipe.load() == ScanStates::Idle;
    if (!ShowingShredderTab()) return;
    Show(IDC_WIPE_START, idle);
    Show(IDC_WIPE_STOP, !idle);
}

void OnWipeEnd(const WipeTotals &totals) {
    g_wipe.store(ScanStates::Idle);
    Enable(IDC_WIPE_DRIVE, true);
    Enable(IDC_WIPE_START, true);
    Enable(IDC_WIPE_STOP, true);
    SendMessageW(Control(IDC_WIPE_PROGRESS), PBM_SETPOS, 0, 0);
    ShowWipeButtons();
    ShowStatus1(WipeEndText(totals, g.wipeRoot.substr(0, 2)));
}

void OnShredEnd(bool failed) {
    ShowWindow(Control(kShredProgress), SW_HIDE);
    SetBusy(false);
    std::wstring text = CountText();
    if (failed)
        text = LanguageText(L"PRVCY", 146);
    else if (g.kept)
        text = FormatText(LanguageText(L"PRVCY", 142), {static_cast<long long>(g.kept)});
    ShowStatus1(text);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message < kRowsMessage || message > kWipeEndMessage) return DefSubclassProc(list, message, wParam, lParam);
    const bool current = wParam == g.run;
    try {
        switch (message) {
        case kRowsMessage:
            if (auto rows = TakePayload<std::vector<ShredRow>>(lParam); rows && current) AppendRows(*rows);
            break;
        case kAddEndMessage:
            if (current) {
                SetBusy(false);
                ShowStatus1(CountText());
                ++g.addsEnded;
            }
            break;
        case kShreddedMessage:
            if (auto done = TakePayload<std::pair<std::wstring, ShredOutcome>>(lParam); done && current) {
                if (done->second == ShredOutcome::Shredded || done->second == ShredOutcome::NotFound) {
                    g.gone.insert(FoldCase(done->first));
                    if (g.gone.size() >= 64) TakeOffShredded();
                } else
                    ++g.kept;
                SendMessageW(Control(kShredProgress), PBM_STEPIT, 0, 0);
            }
            break;
        case kShredEndMessage:
            if (current) {
                TakeOffShredded();
                OnShredEnd(lParam != 0);
            }
            break;
        case kWipeProgressMessage: SendMessageW(Control(IDC_WIPE_PROGRESS), PBM_SETPOS, lParam, 0); break;
        case kWipeEndMessage:
            if (auto totals = TakePayload<WipeTotals>(lParam); totals) OnWipeEnd(*totals);
            break;
        }
    } catch (...) {
    }
    return 0;
}

// ---- commands ----

void AddFile() {
    wchar_t path[1024] = L"";
    const std::wstring title = LanguageText(L"PRVCY", 94);
    OPENFILENAMEW request{sizeof(request)};
    request.hwndOwner = Host().mainWindow;
    request.lpstrFilter = L"All files (*.*)\0*.*\0";
    request.lpstrFile = path;
    request.nMaxFile = 1024;
    request.lpstrTitle = title.c_str();
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!ChooseOpenFile(request) || !path[0]) return;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file that cannot be read, or that is a link to another file, is not offered for overwriting.
    UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file || !HandleResolvesTo(file.get(), path) || !GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Ask(Host().mainWindow, LanguageText(L"PRVCY", 95), LanguageText(L"PRVCY", 96), MB_OK | MB_ICONWARNING);
        return;
    }
    // Listed by its full long name, as adding its folder lists it: one file, one row, whatever name it was
    // chosen by.
    const std::wstring full = FullLongPath(path);
    std::vector<ShredRow> rows{{full.empty() ? std::wstring(path) : full,
                                (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                                data.ftLastWriteTime}};
    AppendRows(rows);
    ShowStatus1(CountText());
}

void AddFolder() {
    if (g.busy) return;
    const std::optional<std::wstring> folder = BrowseForFolder(LanguageText(L"PRVCY", 98));
    if (!folder || folder->empty()) return;
    const std::wstring full = FullLongPath(*folder);
    SetBusy(true);
    if (!StartWorker(AddFolderWorker, List(), ++g.run, full.empty() ? *folder : full)) SetBusy(false);
}

void RemoveSelected() {
    HWND list = List();
    if (ListView_GetSelectedCount(list) == 0) {
        Ask(Host().mainWindow, LanguageText(L"PRVCY", 84), LanguageText(L"PRVCY", 85), MB_OK | MB_ICONWARNING);
        return;
    }
    // The list shows the rows in their own order, sorted or not: the selected places are the rows.
    const std::vector<int> items = PickedItems(list, RowPick::Selected);
    std::vector<bool> selected(g.rows.size());
    for (int item : items)
        if (item >= 0 && static_cast<size_t>(item) < selected.size()) selected[static_cast<size_t>(item)] = true;
    TakeOffRows([&](size_t i, const ShredRow &) { return selected[i]; });
    ShowStatus1(CountText());
}

void Shred() {
    if (g.busy) return;
    if (g.rows.empty()) {
        Ask(Host().mainWindow, LanguageText(L"PRVCY", 99), LanguageText(L"PRVCY", 100), MB_OK | MB_ICONWARNING);
        return;
    }
    // What is overwritten is what the list shows, named in the question.
    const std::vector<std::wstring> paths = ListedPaths();
    if (Ask(Host().mainWindow, ShredQuestion(paths), LanguageText(L"PRVCY", 89), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    g.kept = 0;
    HWND bar = Control(kShredProgress);
    SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(paths.size()));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    ShowWindow(bar, SW_SHOW);
    SetBusy(true);
    const bool deleteAfter = ReadSettingInt(L"OPTIONS", L"DeleteShredded", 0) != 0;
    if (!StartWorker(ShredWorker, List(), ++g.run, g.rows, deleteAfter)) OnShredEnd(true);
}

void ToggleDeleteShredded() {
    const bool set = ReadSettingInt(L"OPTIONS", L"DeleteShredded", 0) != 0;
    WriteSettingText(L"OPTIONS", L"DeleteShredded", set ? L"0" : L"1");
    SendMessageW(Control(IDC_SHRED_DELETE), BM_SETCHECK, set ? BST_UNCHECKED : BST_CHECKED, 0);
}

void StartWipe() {
    if (g_wipe.load() != ScanStates::Idle) return;
    HWND drives = Control(IDC_WIPE_DRIVE);
    const LRESULT chosen = SendMessageW(drives, CB_GETCURSEL, 0, 0);
    if (chosen < 0) return;
    const wchar_t letter = static_cast<wchar_t>(SendMessageW(drives, CB_GETITEMDATA, chosen, 0));
    if (!iswalpha(letter)) return;
    const std::wstring root = std::wstring(1, letter) + L":\\";
    // The drive is full for as long as the wipe runs: the user is told before anything is written.
    if (Ask(Host().mainWindow, FormatText(LanguageText(L"PRVCY", 141), {root.substr(0, 2)}), LanguageText(L"PRVCY", 82),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    g.wipeRoot = root;
    Enable(IDC_WIPE_DRIVE, false);
    Enable(IDC_WIPE_START, false);
    g_wipe.store(ScanStates::Running);
    ShowWipeButtons();
    SendMessageW(Control(IDC_WIPE_PROGRESS), PBM_SETPOS, 0, 0);
    if (!StartWorker(WipeWorker, List(), root)) OnWipeEnd(WipeTotals{});
}

// Start stays off until the stopped worker has ended: a second wipe beside it could not be stopped.
void StopWipe() {
    int running = ScanStates::Running;
    if (!g_wipe.compare_exchange_strong(running, ScanStates::StopRequested)) return;
    Enable(IDC_WIPE_STOP, false);
    Show(IDC_WIPE_STOP, false);
    Show(IDC_WIPE_START, true);
    Enable(IDC_WIPE_START, false);
    SendMessageW(Control(IDC_WIPE_PROGRESS), PBM_SETPOS, 0, 0);
}

// ---- controls ----

// One entry per drive of the drive table, network drives left out: " [C:] - type - [ label" and, for a fixed
// disk, its sizes.
void FillDriveChoice(HWND box) {
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    const std::wstring fixed = LanguageText(L"MAINPAGE", 129);
    for (const DriveInfo &drive : Drives()) {
        if (drive.root.empty() || drive.type == DRIVE_REMOTE) continue;
        std::wstring text = drive.displayName + L" - " + drive.typeText + L" - [ " + drive.label;
        if (drive.typeText == fixed)
            text += L" " + LanguageText(L"PRVCY", 92) + L" " + drive.totalText + LanguageText(L"PRVCY", 93) + L" " +
                    drive.freeText;
        else
            text += L" ]";
        const LRESULT at = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0) SendMessageW(box, CB_SETITEMDATA, at, static_cast<LPARAM>(towupper(drive.root[0])));
    }
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    SendMessageW(box, CB_SETCURSEL, count > 1 ? 1 : 0, 0);
}

struct Place {
    int id, x, y, width, height;
    bool growsRight, movesDown;
};
// The tab's area is the tab control (108, 8); the shred list takes the window's extra height.
constexpr Place kPlaces[] = {
    {IDC_SHRED_GROUP, 118, 36, 810, 352, true, false},
    {IDC_SHRED_ADD_FILE, 128, 58, 130, 28, false, false},
    {IDC_SHRED_ADD_FOLDER, 264, 58, 130, 28, false, false},
    {IDC_SHRED_REMOVE, 400, 58, 130, 28, false, false},
    {IDC_SHRED, 536, 58, 130, 28, false, false},
    {IDC_SHRED_DELETE, 680, 62, 240, 20, false, false},
    {IDC_SHRED_LIST, 128, 94, 790, 284, true, false},
    {IDC_WIPE_GROUP, 118, 396, 810, 150, true, true},
    {IDC_WIPE_DRIVE, 128, 424, 600, 300, true, true},
    {IDC_WIPE_START, 788, 420, 130, 28, false, true},
    {IDC_WIPE_STOP, 788, 420, 130, 28, false, true},
    {IDC_WIPE_PROGRESS, 128, 470, 790, 20, true, true},
};

} // namespace

ScanState &WipeState() {
    return g_wipe;
}

bool ShredderBusy() {
    return g.busy;
}

std::vector<std::wstring> ShredListPaths() {
    return ListedPaths();
}

unsigned ShredderAddsEnded() {
    return g.addsEnded;
}

void CreateShredderTab(std::vector<int> &tabControls) {
    RegisterWorkerState(g_wipe);
    g.rows.clear();
    g.listed.clear();
    g.gone.clear();
    CreateGroupBox(IDC_SHRED_GROUP, LanguageText(L"PRVCY", 81).c_str());
    CreateGroupBox(IDC_WIPE_GROUP, LanguageText(L"PRVCY", 82).c_str());
    CreatePageButtons(L"PRVCY", {{IDC_SHRED_ADD_FILE, 55, 56, false},
                                 {IDC_SHRED_ADD_FOLDER, 57, 58, false},
                                 {IDC_SHRED_REMOVE, 59, 60, false},
                                 {IDC_SHRED, 53, 54, false},
                                 {IDC_WIPE_START, 64, 62, false}});
    // Stop has the shell's Stop caption and a tooltip of this tab.
    CreatePageButtons(L"CLEANUN", {{IDC_WIPE_STOP, 108, 0, false}});
    if (HWND stop = Control(IDC_WIPE_STOP)) SetButtonTooltip(stop, LanguageText(L"PRVCY", 140).c_str());
    HWND box = CreatePageControl(WC_BUTTONW, LanguageText(L"PRVCY", 61), BS_CHECKBOX | WS_TABSTOP, IDC_SHRED_DELETE);
    if (box) SendMessageW(box, BM_SETCHECK, ReadSettingInt(L"OPTIONS", L"DeleteShredded", 0) ? BST_CHECKED : 0, 0);
    if (HWND list = CreateReportList(IDC_SHRED_LIST, LVS_SHOWSELALWAYS | LVS_OWNERDATA, LVS_EX_FULLROWSELECT, L"PRVCY",
                                     {{51, 490}, {63, 135, LVCFMT_RIGHT}})) {
        if (!g.images && (g.images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0)) != nullptr)
            AddShellTypeIcon(g.images, L"item", FILE_ATTRIBUTE_NORMAL);
        ListView_SetImageList(list, g.images, LVSIL_SMALL);
        SetWindowSubclass(list, ListProc, 0, 0);
    }
    if (HWND drives = CreatePageControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, IDC_WIPE_DRIVE))
        FillDriveChoice(drives);
    if (HWND bar = CreatePageControl(PROGRESS_CLASSW, L"", 0, IDC_WIPE_PROGRESS))
        SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    CreatePageControl(PROGRESS_CLASSW, L"", 0, kShredProgress);
    tabControls.insert(tabControls.end(), {IDC_SHRED_GROUP, IDC_SHRED_ADD_FILE, IDC_SHRED_ADD_FOLDER, IDC_SHRED_REMOVE,
                                           IDC_SHRED, IDC_SHRED_DELETE, IDC_SHRED_LIST, IDC_WIPE_GROUP, IDC_WIPE_DRIVE,
                                           IDC_WIPE_START, IDC_WIPE_STOP, IDC_WIPE_PROGRESS});
    LayoutShredderTab();
}

bool ShredderNotify(NMHDR *header) {
    if (header->idFrom != IDC_SHRED_LIST) return false;
    switch (header->code) {
    case LVN_GETDISPINFOW: FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW *>(header)); return true;
    case LVN_COLUMNCLICK: SortRows(reinterpret_cast<NMLISTVIEW *>(header)->iSubItem); return true;
    default: return false;
    }
}

bool ShredderCommand(WORD id, WORD) {
    switch (id) {
    case IDC_SHRED_ADD_FILE: AddFile(); return true;
    case IDC_SHRED_ADD_FOLDER: AddFolder(); return true;
    case IDC_SHRED_REMOVE: RemoveSelected(); return true;
    case IDC_SHRED: Shred(); return true;
    case IDC_SHRED_DELETE: ToggleDeleteShredded(); return true;
    case IDC_WIPE_START: StartWipe(); return true;
    case IDC_WIPE_STOP: StopWipe(); return true;
    default: return false;
    }
}

void ShredderStatus() {
    ShowStatus1(FormatText(LanguageText(L"PRVCY", 127), {static_cast<long long>(g.rows.size())}));
    // The start button is part of the tab; stop shows in its place while a wipe runs.
    Show(IDC_WIPE_START, g_wipe.load() == ScanStates::Idle);
    Show(IDC_WIPE_STOP, g_wipe.load() != ScanStates::Idle);
}

void LayoutShredderTab() {
    const PageHost &app = Host();
    for (const Place &place : kPlaces)
        PlaceControl(place.id, place.x, place.y + (place.movesDown ? app.extraHeight : 0),
                     place.width + (place.growsRight ? app.extraWidth : 0),
                     place.height + (place.id == IDC_SHRED_LIST || place.id == IDC_SHRED_GROUP ? app.extraHeight : 0));
}

} // namespace nv::privacy
