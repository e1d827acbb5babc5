// The software keys tab of the Registry Cleaner page: the vendor/product list with ticks, filled and
// emptied by workers that reach it only through messages posted to the list, find in list, delete ticked
// with undo, refresh and Registry Editor.
#include "app/list_rows.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/find_dialog.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "registrycleaner/registry_fix.h"
#include "registrycleaner/registry_page_parts.h"
#include "registrycleaner/registry_scan_page.h"
#include "registrycleaner/software_keys.h"
#include "app/undo_store.h"
#include "res/resource.h"
#include <commctrl.h>
#include <memory>

namespace nv::regclean {

namespace {

// Worker results reach the list subclass as these messages. wParam carries the run number the
// worker was started with, and lParam carries a heap payload that ListProc takes over whether or
// not the run is still current.
enum : UINT {
    kListedMessage = kRegistryMessageFirst + 0x18, // lParam: std::vector<SoftwareKeyRow> * (null: failed)
    kRemovedMessage,                               // lParam: SoftwareRun *
};

// Travels to RemoveWorker and back in one piece. Results line up with rows by index, and results
// stays empty when RemoveSoftwareRows throws, so every row then counts as unhandled.
struct SoftwareRun {
    std::vector<SoftwareKeyRow> rows; // the ticked rows, last list row first
    std::vector<SoftwareRemovalResult> results;
    std::wstring undoFolder;
};

// State of the tab, touched only on the UI thread; workers get copies of the list handle, the run
// number and the places pointer.
struct SoftwareTab {
    std::vector<SoftwareKeyRow> rows; // in list order
    // Bumped by Refresh and CreateSoftwareTab; a message whose wParam differs is stale and only
    // its payload is freed.
    unsigned run = 0;
    // Set while a listing or removal worker is out; Refresh and DeleteTicked do nothing while it
    // holds.
    bool busy = false;
    // Null means the system places; whatever SetSoftwarePlaces points at is dereferenced on worker
    // threads, so it has to outlive them.
    const SoftwarePlaces *places = nullptr;
    HIMAGELIST images = nullptr;
};
SoftwareTab g;

HWND List() {
    return MainControl(IDC_REG_SOFTWARE);
}

const SoftwarePlaces &Places() {
    return g.places ? *g.places : SystemSoftwarePlaces();
}

// Writes only while the tab is shown, so another tab's status part is left alone.
void ShowCount() {
    if (ShowingSoftwareTab())
        SetStatusText(1, FormatText(LanguageText(L"REG", 117), {std::to_wstring(g.rows.size())}).c_str());
}

void EnableButtons() {
    for (int id : {IDC_REG_SOFTWARE_DELETE, IDC_REG_SOFTWARE_REFRESH})
        EnableWindow(MainControl(id), !g.busy);
}

// Redraw is off during the rebuild. Each item's key is its index into g.rows, which is how picked,
// selected and deleted items map back to rows. Text goes through local copies because pszText
// wants writable buffers. A row whose item could not be added keeps its index but has no item.
void FillList(HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < g.rows.size(); ++i) {
        const SoftwareKeyRow &row = g.rows[i];
        std::wstring vendor = row.vendor, product = row.product, time = KeyTimeText(row.lastWrite);
        LVITEMW item{LVIF_TEXT | LVIF_IMAGE};
        item.pszText = vendor.data();
        const int at = AppendKeyedItem(list, item, static_cast<LPARAM>(i));
        if (at < 0) continue;
        ListView_SetItemText(list, at, 1, product.data());
        ListView_SetItemText(list, at, 2, time.data());
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Runs off the UI thread. A throwing listing leaves rows null, which OnListed reads as failure.
// Ownership moves to the message only when PostEnd succeeds; otherwise the unique_ptr frees the
// vector.
void ListWorker(WorkerScope, HWND list, unsigned run, const SoftwarePlaces *places) {
    std::unique_ptr<std::vector<SoftwareKeyRow>> rows;
    try {
        rows = std::make_unique<std::vector<SoftwareKeyRow>>(ListSoftwareKeys(*places));
    } catch (...) {
        rows.reset();
    }
    if (PostEnd(list, kListedMessage, run, reinterpret_cast<LPARAM>(rows.get()))) rows.release();
}

// On failure (null) the previous rows stay and are simply shown again, and the buttons come back
// either way.
void OnListed(HWND list, std::unique_ptr<std::vector<SoftwareKeyRow>> rows) {
    g.busy = false;
    if (rows) g.rows = std::move(*rows);
    FillList(list);
    EnableButtons();
    ShowCount();
}

// The undo set arrives by value, moved out of DeleteTicked. An exception leaves results empty, and
// the posted run is still reported so the rows stay listed.
void RemoveWorker(WorkerScope, HWND list, unsigned run, std::unique_ptr<SoftwareRun> removal,
                  const SoftwarePlaces *places, int firstSequence, bool withUndo, UndoSet set) {
    try {
        removal->results = RemoveSoftwareRows(removal->rows, *places, firstSequence, withUndo, set);
    } catch (...) {
        // What was not handled stays listed.
    }
    if (PostEnd(list, kRemovedMessage, run, reinterpret_cast<LPARAM>(removal.get()))) removal.release();
}

// Counts vanished, changed and kept rows. Unhandled rows are those without a result: 5 rows with 3
// results gives 2, and std::min keeps this at 0 rather than wrapping if results ever outnumbered
// rows. The warning appears only when some text was built.
void ReportLeftRows(const SoftwareRun &removal) {
    size_t vanished = 0, changed = 0;
    std::vector<UndoOutcome> kept;
    for (const SoftwareRemovalResult &result : removal.results) {
        if (result.removal == SoftwareRemoval::Vanished) ++vanished;
        if (result.removal == SoftwareRemoval::Changed) ++changed;
        if (result.removal == SoftwareRemoval::Kept) kept.push_back(result.outcome);
    }
    const size_t unhandled = removal.rows.size() - std::min(removal.rows.size(), removal.results.size());
    std::wstring text = KeptEntriesText(kept, unhandled, removal.undoFolder);
    AddKeptParagraph(text, vanished, 214);
    AddKeptParagraph(text, changed, 215);
    if (!text.empty()) Ask(Host().mainWindow, text, LanguageText(L"REG", 1), MB_OK | MB_ICONWARNING);
}

// Exact letter case; lastWrite is ignored, so a refreshed time does not stop a match.
bool SameRow(const SoftwareKeyRow &a, const SoftwareKeyRow &b) {
    return a.vendor == b.vendor && a.product == b.product && a.vendorOnly == b.vendorOnly;
}

void OnRemoved(HWND list, const SoftwareRun &removal) {
    // Rows removed, or gone everywhere, leave the list; the others stay with their ticks.
    for (size_t i = 0; i < removal.rows.size() && i < removal.results.size(); ++i) {
        const SoftwareRemoval result = removal.results[i].removal;
        if (result != SoftwareRemoval::Removed && result != SoftwareRemoval::Vanished) continue;
        // Scans from the end and stops at the first match, so each result removes at most one list
        // row.
        for (size_t row = g.rows.size(); row-- > 0;)
            if (SameRow(g.rows[row], removal.rows[i])) {
                g.rows.erase(g.rows.begin() + static_cast<std::ptrdiff_t>(row));
                DeleteKeyedItem(list, static_cast<LPARAM>(row));
                break;
            }
    }
    g.busy = false;
    EnableButtons();
    // A new undo set may have been written, so whatever shows undo sets is told.
    UndoSetsChanged();
    ShowCount();
    ReportLeftRows(removal);
}

// Other messages go to the default procedure. The payload is always taken, so a stale one is
// freed, and only the current run's payload is applied. Any exception still clears busy so the
// buttons do not stay off.
LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message != kListedMessage && message != kRemovedMessage) return DefSubclassProc(list, message, wParam, lParam);
    const bool current = wParam == g.run;
    try {
        if (message == kListedMessage) {
            auto rows = TakePayload<std::vector<SoftwareKeyRow>>(lParam);
            if (current) OnListed(list, std::move(rows));
        } else if (auto removal = TakePayload<SoftwareRun>(lParam); removal && current) {
            OnRemoved(list, *removal);
        }
    } catch (...) {
        g.busy = false;
        EnableButtons();
    }
    return 0;
}

void Refresh() {
    HWND list = List();
    // Also the guard against a second listing while one is running.
    if (!list || g.busy) return;
    ++g.run;
    g.busy = true;
    EnableButtons();
    // When the worker cannot start, OnListed with null clears busy and shows the rows already
    // held.
    if (!StartWorker(ListWorker, list, g.run, &Places())) OnListed(list, nullptr);
}

// Copies the ticked rows, then asks for confirmation unless the Confirm option is 0 (it defaults
// to 1). The run number is not bumped, so only CreateSoftwareTab in between makes the result
// stale.
void DeleteTicked() {
    HWND list = List();
    if (!list || g.busy) return;
    auto removal = std::make_unique<SoftwareRun>();
    for (const SoftwareKeyRow *row : PickedRows(list, g.rows, RowPick::Ticked))
        removal->rows.push_back(*row);
    const int ticked = static_cast<int>(removal->rows.size());
    // Nothing ticked: a warning only, no worker and no undo set.
    if (ticked == 0) {
        Ask(Host().mainWindow, LanguageText(L"REG", 134), LanguageText(L"REG", 135), MB_OK | MB_ICONWARNING);
        UndoSetsChanged();
        ShowCount();
        return;
    }
    if (ReadSettingInt(kOptionSection, L"Confirm", 1) != 0 &&
        Ask(Host().mainWindow, FormatText(LanguageText(L"REG", 133), {std::to_wstring(ticked)}),
            LanguageText(L"REG", 1), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ShowCount();
        return;
    }
    UndoSet set = NewUndoSet(L"Software");
    removal->undoFolder = set.undoFolder;
    g.busy = true;
    EnableButtons();
    if (ShowingSoftwareTab()) SetStatusText(1, ReadLanguageText(L"REG", 147));
    // The ticked count is the first sequence number and RemoveSoftwareRows counts down from it: 3
    // ticked rows are numbered 3, 2, 1. When the worker cannot start, busy is cleared and the
    // count comes back in place of the working text.
    if (!StartWorker(RemoveWorker, list, g.run, std::move(removal), &Places(), ticked, UndoEnabled(), std::move(set))) {
        g.busy = false;
        EnableButtons();
        ShowCount();
    }
}

const SoftwareKeyRow *SelectedRow() {
    return SelectedKeyedRow(List(), g.rows);
}

// With a key that no place holds, the empty text is still passed on.
void OpenSelected() {
    if (const SoftwareKeyRow *row = SelectedRow()) OpenRegistryEditorAt(SoftwareRowKeyText(*row, Places()));
}

} // namespace

// Starts the tab afresh: rows cleared, busy cleared and run bumped so messages from a worker of an
// earlier tab are dropped. The image list is built once and kept across recreations, with the
// stock application icon when the resource icon does not load. Subclass id 1 is what routes the
// worker messages to ListProc. Listing starts at once.
void CreateSoftwareTab(std::vector<int> &tabControls) {
    g.rows.clear();
    g.busy = false;
    ++g.run;
    CreateGroupBox(IDC_REG_SOFTWARE_GROUP, ReadLanguageText(L"REG", 109));
    CreatePageButtons(L"REG", {{IDC_REG_SOFTWARE_DELETE, 43, 55, false},
                               {IDC_REG_SOFTWARE_REFRESH, 56, 57, false},
                               {IDC_REG_SOFTWARE_FIND, 58, 59, false},
                               {IDC_REG_SOFTWARE_OPEN, 45, 46, false},
                               {IDC_REG_SOFTWARE_HELP, 47, 48, false}});
    if (HWND list = CreateReportList(IDC_REG_SOFTWARE, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                     LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"REG",
                                     {{52, 245}, {53, 245}, {54, 130}})) {
        if (!g.images) {
            g.images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
            HICON icon =
                static_cast<HICON>(LoadImageW(Host().instance, MAKEINTRESOURCEW(20316), IMAGE_ICON, 16, 16, LR_SHARED));
            ImageList_AddIcon(g.images, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
        }
        ListView_SetImageList(list, g.images, LVSIL_SMALL);
        SetWindowSubclass(list, ListProc, 1, 0);
    }
    tabControls.insert(tabControls.end(),
                       {IDC_REG_SOFTWARE_GROUP, IDC_REG_SOFTWARE, IDC_REG_SOFTWARE_DELETE, IDC_REG_SOFTWARE_REFRESH,
                        IDC_REG_SOFTWARE_FIND, IDC_REG_SOFTWARE_OPEN, IDC_REG_SOFTWARE_HELP});
    Refresh();
}

// Group and list grow with the extra width and height. The four left buttons are 130 wide at a
// step of 136, so they sit at x 116, 252, 388 and 524, and Help stays on the right edge at 826
// plus the extra width.
void LayoutSoftwareTab() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_REG_SOFTWARE_GROUP, 116, 36, 814 + w, 468 + h);
    PlaceControl(IDC_REG_SOFTWARE, 126, 56, 794 + w, 438 + h);
    int x = 116;
    for (int id : {IDC_REG_SOFTWARE_DELETE, IDC_REG_SOFTWARE_REFRESH, IDC_REG_SOFTWARE_FIND, IDC_REG_SOFTWARE_OPEN}) {
        PlaceControl(id, x, 512 + h, 130, 28);
        x += 136;
    }
    PlaceControl(IDC_REG_SOFTWARE_HELP, 826 + w, 512 + h, 104, 28);
}

// Skipped while busy so the working text stays in the status bar.
void SoftwareTabStatus() {
    if (ShowingSoftwareTab() && !g.busy) ShowCount();
}

bool SoftwareTabCommand(WORD id, WORD code) {
    // Button clicks (BN_CLICKED is 0) and menu commands both pass; other notification codes are
    // left to other handlers.
    if (code != BN_CLICKED && code != 0) return false;
    switch (id) {
    case IDC_REG_SOFTWARE_DELETE: DeleteTicked(); return true;
    case IDC_REG_SOFTWARE_REFRESH: Refresh(); return true;
    case IDC_REG_SOFTWARE_FIND:
        if (HWND list = List()) ShowSearchDialog(Host().mainWindow, list);
        return true;
    case IDC_REG_SOFTWARE_OPEN: OpenSelected(); return true;
    case IDC_REG_SOFTWARE_HELP: OpenHelp(Host().mainWindow, 14); return true;
    default: return false;
    }
}

// Claims every notification from the list with result 0; activating an item opens it in Registry
// Editor.
bool SoftwareTabNotify(NMHDR *header, LRESULT &result) {
    if (header->idFrom != IDC_REG_SOFTWARE) return false;
    result = 0;
    if (header->code == LVN_ITEMACTIVATE) OpenSelected();
    return true;
}

bool SoftwareTabContextMenu(HWND control, POINT screen) {
    if (control != List()) return false;
    // The list's right-click is claimed even without a selection, and then no menu is shown. The
    // menu items send the same ids as the buttons.
    if (!SelectedRow()) return true;
    ShowListMenu({{IDC_REG_SOFTWARE_OPEN, L"REG", 46},
                  {IDC_REG_SOFTWARE_DELETE, L"REG", 44},
                  {0, nullptr, 0},
                  {IDC_REG_SOFTWARE_REFRESH, L"REG", 57}},
                 L"Software", screen);
    return true;
}

void RefreshSoftwareList() {
    Refresh();
}

const std::vector<SoftwareKeyRow> &SoftwareRows() {
    return g.rows;
}

bool SoftwareTabBusy() {
    return g.busy;
}

void SetSoftwarePlaces(const SoftwarePlaces *places) {
    g.places = places;
}

} // namespace nv::regclean
