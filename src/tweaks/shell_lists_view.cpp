// The lists of file-type commands, new-file templates and screen savers: each filled by a worker when its
// view is first shown and again on refresh (only the newest run fills the list), with commands that act at
// once. Every removal is saved as an undo set first.
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/tab_page.h"
#include "app/text_format.h"
#include "app/undo_store.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/file_removal.h"
#include "platform/launch.h"
#include "res/resource.h"
#include "tweaks/family_views.h"
#include "tweaks/shell_lists.h"
#include "tweaks/tweaks_page.h"
#include <commctrl.h>

namespace nv {

namespace {

// The language section every text key in this file is looked up in.
constexpr wchar_t kSection[] = L"TWEAK";

// Private messages that a worker posts to the list it was started for. They are consecutive from
// kTweakListsMessageFirst because ListProc swallows the whole range from kVerbRowsMessage to
// kSaverRowsMessage, so a new message added after kSaverRowsMessage must widen that test.
enum : UINT {
    kVerbRowsMessage = kTweakListsMessageFirst, // wParam: generation; lParam: Batch<FileVerbRow>
    kTemplateRowsMessage,                       // wParam: generation; lParam: Batch<TemplateRow>
    kSaverRowsMessage,                          // wParam: generation; lParam: Batch<ScreenSaverRow>
};

// Heap wrapper for one worker's rows. PostPayload moves it across threads in a single message and
// TakePayload hands ownership back to the UI thread.
template <typename Row> struct Batch { std::vector<Row> rows; };

// The rows each list shows. An item's key is its index into the matching vector, as AddRow is
// given i. Each run counter is raised by every refresh, and a batch is taken only when its
// generation equals the counter, so an older worker finishing late is dropped.
struct ShellListsState {
    std::vector<FileVerbRow> verbs;
    std::vector<TemplateRow> templates;
    std::vector<ScreenSaverRow> savers;
    unsigned verbsRun = 0, templatesRun = 0, saversRun = 0;
    // The ClassesPlace defaults give HKEY_CLASSES_ROOT with an empty path, meaning the root
    // itself. SetFileVerbClasses replaces it.
    ClassesPlace verbClasses; // HKEY_CLASSES_ROOT
};

// A function-local static built on the first call and shared by the three views for the whole run.
// Workers get their own copies of what they need and never touch it.
ShellListsState &State() {
    static ShellListsState state;
    return state;
}

HWND List(int id) {
    return MainControl(id);
}

// ListView_SetItemText takes a non-const pointer, hence the cast; the text is only read.
void SetCell(HWND list, int item, int column, const std::wstring &text) {
    ListView_SetItemText(list, item, column, const_cast<wchar_t *>(text.c_str()));
}

// Appends at the end, since the index is the current count, and stores `key` as the item's key. It
// returns the item's index, which the caller passes to SetCell for the other columns.
int AddRow(HWND list, size_t key, const std::wstring &first) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(list);
    item.pszText = const_cast<wchar_t *>(first.c_str());
    return AppendKeyedItem(list, item, static_cast<LPARAM>(key));
}

// Writes the counted text into status pane 1 only while `view` is the current one, so a worker
// filling a hidden view leaves the shown view's count alone. A missing list counts as 0.
void ShowCount(TweakView view) {
    if (CurrentTweakView() != view) return;
    int key = 0, list = 0;
    switch (view) {
    case TweakView::ScreenSavers: key = 243, list = IDC_TWEAK_SAVERS_LIST; break;
    case TweakView::FileVerbs: key = 244, list = IDC_TWEAK_VERBS_LIST; break;
    case TweakView::NewFileTemplates: key = 245, list = IDC_TWEAK_TEMPLATES_LIST; break;
    default: return;
    }
    const long long count = List(list) ? ListView_GetItemCount(List(list)) : 0;
    SetStatusText(1, FormatText(LanguageText(kSection, key), {FormatArg(count)}).c_str());
}

// Preview and Delete work only with a selection. A refill clears the selection, so this runs after
// every fill and on each item change.
void EnableSaverButtons() {
    const bool selected = ListView_GetNextItem(List(IDC_TWEAK_SAVERS_LIST), -1, LVNI_SELECTED) >= 0;
    EnableWindow(MainControl(IDC_TWEAK_SAVERS_PREVIEW), selected);
    EnableWindow(MainControl(IDC_TWEAK_SAVERS_DELETE), selected);
}

// Rebuilds the list from scratch. Key i ties the item to State().verbs[i].
void FillVerbs() {
    HWND list = List(IDC_TWEAK_VERBS_LIST);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < State().verbs.size(); ++i) {
        const int item = AddRow(list, i, State().verbs[i].fileClass);
        SetCell(list, item, 1, State().verbs[i].verb);
    }
    ShowCount(TweakView::FileVerbs);
}

// The check box shows whether the template is active; the list has LVS_EX_CHECKBOXES.
void FillTemplates() {
    HWND list = List(IDC_TWEAK_TEMPLATES_LIST);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < State().templates.size(); ++i) {
        const TemplateRow &row = State().templates[i];
        const int item = AddRow(list, i, row.name);
        SetCell(list, item, 1, row.description);
        ListView_SetCheckState(list, item, row.active);
    }
    ShowCount(TweakView::NewFileTemplates);
}

void FillSavers() {
    HWND list = List(IDC_TWEAK_SAVERS_LIST);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < State().savers.size(); ++i) {
        const ScreenSaverRow &row = State().savers[i];
        const int item = AddRow(list, i, row.name);
        SetCell(list, item, 1, FormatSize(row.size));
        SetCell(list, item, 2, row.path);
    }
    EnableSaverButtons();
    ShowCount(TweakView::ScreenSavers);
}

// True only when the message is the expected one, a payload is present and its run equals the
// latest. The payload is taken even when stale, so a dropped batch is freed as `batch` leaves
// scope. For example, two refreshes give runs 1 and 2: batch 1 arriving later is freed unused, and
// batch 2 replaces the rows.
template <typename Row>
bool TakeRows(UINT message, UINT expected, WPARAM run, unsigned latest, LPARAM payload, std::vector<Row> &rows) {
    if (message != expected) return false;
    std::unique_ptr<Batch<Row>> batch = TakePayload<Batch<Row>>(payload);
    if (batch && run == latest) rows = std::move(batch->rows);
    return batch && run == latest;
}

// The subclass procedure shared by the three lists. Each TakeRows returns false for a message
// other than its own. A message in the private range returns 0 whether its batch was taken or not,
// so it never reaches the default list procedure.
LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    ShellListsState &state = State();
    if (TakeRows(message, kVerbRowsMessage, wParam, state.verbsRun, lParam, state.verbs)) FillVerbs();
    if (TakeRows(message, kTemplateRowsMessage, wParam, state.templatesRun, lParam, state.templates)) FillTemplates();
    if (TakeRows(message, kSaverRowsMessage, wParam, state.saversRun, lParam, state.savers)) FillSavers();
    if (message >= kVerbRowsMessage && message <= kSaverRowsMessage) return 0;
    return DefSubclassProc(window, message, wParam, lParam);
}

// Without the list window nothing starts and the run counter is not raised. The generation is
// raised before the start, so every earlier worker's batch is stale from then on. The worker
// lambda captures nothing and gets target, message, generation and lister as arguments. An
// exception from the lister is swallowed: no message is posted and the list keeps its old rows.
template <typename Row, typename Lister> void StartListWorker(int listId, UINT message, unsigned &run, Lister lister) {
    HWND list = List(listId);
    if (!list) return;
    const unsigned generation = ++run;
    StartWorker(
        [](WorkerScope, HWND target, UINT post, unsigned runNumber, Lister list_) {
            try {
                auto batch = std::make_unique<Batch<Row>>();
                batch->rows = list_();
                PostPayload(target, post, runNumber, std::move(batch));
            } catch (...) {
            }
        },
        list, message, generation, lister);
}

// Copies the classes place so the worker reads its own value. No stop flag is passed, so a
// superseded run still lists everything and its batch is then dropped.
void RefreshVerbs() {
    const ClassesPlace classes = State().verbClasses;
    StartListWorker<FileVerbRow>(IDC_TWEAK_VERBS_LIST, kVerbRowsMessage, State().verbsRun,
                                 [classes] { return ListFileVerbs(classes); });
}

// Templates are listed under HKEY_LOCAL_MACHINE SOFTWARE\Classes.
void RefreshTemplates() {
    StartListWorker<TemplateRow>(IDC_TWEAK_TEMPLATES_LIST, kTemplateRowsMessage, State().templatesRun,
                                 [] { return ListTemplates(TemplateClasses()); });
}

// The folders are resolved on the worker thread on every run.
void RefreshSavers() {
    StartListWorker<ScreenSaverRow>(IDC_TWEAK_SAVERS_LIST, kSaverRowsMessage, State().saversRun,
                                    [] { return ListScreenSavers(ScreenSaverFolders()); });
}

void Warn(int key) {
    Ask(Host().mainWindow, LanguageText(kSection, key), LanguageText(kSection, 1), MB_OK | MB_ICONWARNING);
}

// The question is the key's text, then the name, then a closing quote and question mark. Only Yes
// returns true.
bool AskRemoval(int key, const std::wstring &name) {
    return Ask(Host().mainWindow, LanguageText(kSection, key) + name + L"\"?", LanguageText(kSection, 234),
               MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Tells what was kept and why; nothing when everything went.
void ReportKept(const std::vector<UndoOutcome> &outcomes, const UndoSet &set) {
    const std::wstring kept = KeptEntriesText(outcomes, 0, set.undoFolder);
    if (!kept.empty()) Ask(Host().mainWindow, kept, LanguageText(kSection, 234), MB_OK | MB_ICONWARNING);
}

// Takes the row through the selected item's key, and warns when nothing is selected. After
// confirmation it removes the command with an undo entry saved into a new "Verb" set. The undo
// list is told when the set got a folder. Only a removed entry leaves both the state vector and
// the list, without a new listing; kept entries are reported either way.
void RemoveVerb() {
    HWND list = List(IDC_TWEAK_VERBS_LIST);
    const int item = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    const FileVerbRow *row = KeyedRow(list, State().verbs, item);
    if (!row) return Warn(237);
    if (!AskRemoval(238, row->verb)) return;
    UndoSet set = NewUndoSet(L"Verb");
    const UndoOutcome outcome = RemoveFileVerb(State().verbClasses, *row, set);
    if (!set.folder.empty()) regclean::UndoSetsChanged();
    if (EntryRemoved(outcome)) {
        // The item's stored key is its index into State().verbs, so the erase and DeleteKeyedItem
        // use the same key.
        const LPARAM key = *ItemKey(list, item);
        State().verbs.erase(State().verbs.begin() + key);
        DeleteKeyedItem(list, key);
        ShowCount(TweakView::FileVerbs);
    }
    ReportKept({outcome}, set);
}

// A class can give two rows, its own ShellNew key and its subclass's, and RemoveTemplate clears
// both. So the list is relisted afterwards instead of erasing a single row; it is relisted even
// when nothing was removed.
void RemoveTemplateRow() {
    HWND list = List(IDC_TWEAK_TEMPLATES_LIST);
    const TemplateRow *row = SelectedKeyedRow(list, State().templates);
    if (!row) return Warn(237);
    if (!AskRemoval(239, row->name)) return;
    UndoSet set = NewUndoSet(L"Template");
    const std::vector<UndoOutcome> outcomes = RemoveTemplate(TemplateClasses(), row->name, set);
    if (!set.folder.empty()) regclean::UndoSetsChanged();
    ReportKept(outcomes, set);
    RefreshTemplates();
}

// The 1024 zeroed characters receive the chosen path, which the resize cuts at its first NUL. A
// name with no dot, such as C:\a.b\README where only a folder has one, gives no extension, and the
// warning shows just the text after the last backslash. The write uses default options; on failure
// the first failed write's error code is shown. The list is relisted in every case after a write.
void AddTemplateFile() {
    std::wstring file(1024, L'\0');
    OPENFILENAMEW request{sizeof(request)};
    request.hwndOwner = Host().mainWindow;
    request.lpstrFilter = L"All Files (*.*)\0*.*\0";
    request.lpstrFile = file.data();
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrTitle = L"Open Template";
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!ChooseOpenFile(request)) return;
    file.resize(wcsnlen(file.c_str(), file.size()));
    if (file.empty()) return;
    const std::optional<std::wstring> extension = TemplateExtension(file);
    if (!extension) {
        const size_t slash = file.find_last_of(L'\\');
        Ask(Host().mainWindow, LanguageText(kSection, 240), file.substr(slash == std::wstring::npos ? 0 : slash + 1),
            MB_OK | MB_ICONWARNING);
        return;
    }
    const TweakApplyReport report = AddTemplate(TemplateClasses(), *extension, file, {});
    if (report.undoWritten) regclean::UndoSetsChanged();
    if (!report.failed.empty())
        Ask(Host().mainWindow,
            FormatText(LanguageText(kSection, 347), {FormatArg(static_cast<long long>(report.failed.front().error))}),
            LanguageText(kSection, 346), MB_OK | MB_ICONWARNING);
    RefreshTemplates();
}

const ScreenSaverRow *SelectedSaver() {
    return SelectedKeyedRow(List(IDC_TWEAK_SAVERS_LIST), State().savers);
}

// Opens the selected .scr file with the "open" verb. Nothing happens without a selection, which a
// double-click on empty space can cause.
void PreviewSaver() {
    const ScreenSaverRow *row = SelectedSaver();
    if (!row) return;
    LaunchRequest request;
    request.verb = L"open";
    request.file = row->path;
    request.owner = Host().mainWindow;
    Launch(request);
}

// An empty path or no selection gives warning 232. After confirmation the file goes to the recycle
// bin. NotFound counts like Removed, since the file is gone either way, and the list is relisted;
// any other outcome keeps the list and shows a warning.
void DeleteSaver() {
    const ScreenSaverRow *row = SelectedSaver();
    if (!row || row->path.empty()) return Warn(232);
    if (Ask(Host().mainWindow, FormatText(LanguageText(kSection, 348), {FormatArg(row->path)}),
            LanguageText(kSection, 234), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const RemoveResult removed = RemoveListedFile(row->path, RemoveMode::RecycleBin, L"");
    if (removed.outcome == RemoveOutcome::Removed || removed.outcome == RemoveOutcome::NotFound) {
        RefreshSavers();
        return;
    }
    Ask(Host().mainWindow, FormatText(LanguageText(kSection, 349), {FormatArg(row->path)}), LanguageText(kSection, 234),
        MB_OK | MB_ICONWARNING);
}

// Opens the display control panel item by running rundll32 from the system folder with these
// arguments.
void SaverSettings() {
    LaunchRequest request;
    request.verb = L"open";
    request.file = SystemProgramPath(L"rundll32.exe");
    request.parameters = L"Shell32.dll,Control_RunDLL Desk.cpl @0,1";
    request.owner = Host().mainWindow;
    Launch(request);
}

// A report list with single selection, so "the selected item" is at most one row. It is subclassed
// with ListProc so the workers' messages reach it, and its id is added to `controls`.
HWND MakeList(int id, DWORD extended, std::initializer_list<ListColumn> columns, std::vector<int> &controls) {
    HWND list =
        CreateReportList(id, LVS_SINGLESEL | LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT | extended, kSection, columns);
    SetWindowSubclass(list, ListProc, 0, 0);
    controls.push_back(id);
    return list;
}

void Text(int id, int key, std::vector<int> &controls) {
    CreatePageControl(WC_STATICW, LanguageText(kSection, key), SS_LEFT, id);
    controls.push_back(id);
}

} // namespace

// Builds the view's list (column pairs of text key and width), its note and buttons, records every
// id in `controls`, and starts the first listing at once. Rows appear when the worker posts back.
// Other views get nothing.
void CreateShellListView(TweakView view, std::vector<int> &controls) {
    switch (view) {
    case TweakView::FileVerbs:
        MakeList(IDC_TWEAK_VERBS_LIST, 0, {{81, 220}, {82, 420}}, controls);
        Text(IDC_TWEAK_VERBS_TEXT, 83, controls);
        CreatePageButtons(kSection,
                          {{IDC_TWEAK_VERBS_REMOVE, 77, 85, false}, {IDC_TWEAK_VERBS_REFRESH, 86, 87, false}});
        controls.insert(controls.end(), {IDC_TWEAK_VERBS_REMOVE, IDC_TWEAK_VERBS_REFRESH});
        RefreshVerbs();
        return;
    case TweakView::NewFileTemplates:
        MakeList(IDC_TWEAK_TEMPLATES_LIST, LVS_EX_CHECKBOXES, {{88, 220}, {89, 420}}, controls);
        Text(IDC_TWEAK_TEMPLATES_TEXT, 90, controls);
        CreatePageButtons(kSection,
                          {{IDC_TWEAK_TEMPLATES_REMOVE, 77, 85, false}, {IDC_TWEAK_TEMPLATES_ADD, 93, 94, false}});
        controls.insert(controls.end(), {IDC_TWEAK_TEMPLATES_REMOVE, IDC_TWEAK_TEMPLATES_ADD});
        RefreshTemplates();
        return;
    case TweakView::ScreenSavers:
        MakeList(IDC_TWEAK_SAVERS_LIST, 0, {{71, 200}, {72, 90, LVCFMT_RIGHT}, {73, 350}}, controls);
        Text(IDC_TWEAK_SAVERS_TEXT, 74, controls);
        CreatePageButtons(kSection, {{IDC_TWEAK_SAVERS_PREVIEW, 75, 76, true},
                                     {IDC_TWEAK_SAVERS_DELETE, 77, 78, true},
                                     {IDC_TWEAK_SAVERS_SETTINGS, 79, 80, false},
                                     {IDC_TWEAK_SAVERS_REFRESH, 86, 87, false}});
        controls.insert(controls.end(), {IDC_TWEAK_SAVERS_PREVIEW, IDC_TWEAK_SAVERS_DELETE, IDC_TWEAK_SAVERS_SETTINGS,
                                         IDC_TWEAK_SAVERS_REFRESH});
        RefreshSavers();
        return;
    default: return;
    }
}

// Fixed positions grown by the host's extra width and height, leaving 8 pixels between parts: the
// list ends at 406+h, the note spans 414+h to 458+h, and the buttons start at 466+h. Buttons are
// 128 wide and 136 apart, so the four saver buttons sit at x 140, 276, 412 and 548.
void LayoutShellListView(TweakView view) {
    const int w = Host().extraWidth, h = Host().extraHeight;
    int list = 0, text = 0;
    std::vector<int> buttons;
    switch (view) {
    case TweakView::FileVerbs:
        list = IDC_TWEAK_VERBS_LIST, text = IDC_TWEAK_VERBS_TEXT;
        buttons = {IDC_TWEAK_VERBS_REMOVE, IDC_TWEAK_VERBS_REFRESH};
        break;
    case TweakView::NewFileTemplates:
        list = IDC_TWEAK_TEMPLATES_LIST, text = IDC_TWEAK_TEMPLATES_TEXT;
        buttons = {IDC_TWEAK_TEMPLATES_REMOVE, IDC_TWEAK_TEMPLATES_ADD};
        break;
    case TweakView::ScreenSavers:
        list = IDC_TWEAK_SAVERS_LIST, text = IDC_TWEAK_SAVERS_TEXT;
        buttons = {IDC_TWEAK_SAVERS_PREVIEW, IDC_TWEAK_SAVERS_DELETE, IDC_TWEAK_SAVERS_SETTINGS,
                   IDC_TWEAK_SAVERS_REFRESH};
        break;
    default: return;
    }
    PlaceControl(list, 140, 76, 545 + w, 330 + h);
    PlaceControl(text, 140, 414 + h, 545 + w, 44);
    for (size_t i = 0; i < buttons.size(); ++i)
        PlaceControl(buttons[i], 140 + static_cast<int>(i) * 136, 466 + h, 128, 32);
}

// Fills of a hidden view skip the count, so it is written when the view becomes current.
void ShellListShown(TweakView view) {
    ShowCount(view);
}

// Only clicks are handled. The button ids differ across the three views, so the view itself is not
// needed.
bool ShellListCommand(TweakView view, WORD id, WORD code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_TWEAK_VERBS_REMOVE: RemoveVerb(); return true;
    case IDC_TWEAK_VERBS_REFRESH: RefreshVerbs(); return true;
    case IDC_TWEAK_TEMPLATES_REMOVE: RemoveTemplateRow(); return true;
    case IDC_TWEAK_TEMPLATES_ADD: AddTemplateFile(); return true;
    case IDC_TWEAK_SAVERS_PREVIEW: PreviewSaver(); return true;
    case IDC_TWEAK_SAVERS_DELETE: DeleteSaver(); return true;
    case IDC_TWEAK_SAVERS_SETTINGS: SaverSettings(); return true;
    case IDC_TWEAK_SAVERS_REFRESH: RefreshSavers(); return true;
    default: (void)view; return false;
    }
}

// Claims every notification from the savers list, even codes it ignores; notifications from other
// controls return false.
bool ShellListNotify(NMHDR *header) {
    if (header->idFrom != IDC_TWEAK_SAVERS_LIST) return false;
    if (header->code == LVN_ITEMCHANGED) EnableSaverButtons();
    if (header->code == NM_DBLCLK) PreviewSaver();
    return true;
}

// Takes effect on the next listing and removal; it does not relist by itself.
void SetFileVerbClasses(const ClassesPlace &classes) {
    State().verbClasses = classes;
}

} // namespace nv
