// The processes tab of the Startup Control page: the running programs with their icons, sizes and version
// strings, read by a worker; ending one at once or by asking it to close (never a system process or this
// program, and only while its id still names the listed program), running a program, Task Manager, the
// properties of a program file and a web search for its name. Each row carries its index in `rows` as its
// key, so a column sort never changes which process a command acts on; another session's process (another
// user's, the services') shows its account and session, and its question names them.
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/file_info.h"
#include "platform/shell_link.h"
#include "res/resource.h"
#include "startup/process_list.h"
#include "startup/startup_entries.h"
#include "startup/startup_page_parts.h"
#include "startup/tab_refresh.h"
#include <commctrl.h>
#include <algorithm>
#include <memory>

namespace nv::startup {

namespace {

enum : UINT {
    kProcessRowsMessage = kProcessesMessageFirst, // wParam: generation; lParam: ProcessListing
    kProcessProgressMessage,                      // wParam: generation; lParam: rows read
    kProcessesEndMessage,                         // wParam: generation
};

constexpr int kHelpTopic = 16;
constexpr int kButtons[] = {IDC_PROCESS_REFRESH, IDC_PROCESS_END, IDC_PROCESS_CLOSE};

struct RefreshRequest {
    HWND list = nullptr;
    unsigned generation = 0;
};

struct ProcessesState {
    std::vector<ProcessRow> rows; // without their icons; each row's index is its list item's key
    bool loaded = false;
    std::wstring status;
    TabRefresh refresh{ProcessesTab, IDC_PROCESS_PROGRESS, {std::begin(kButtons), std::end(kButtons)}};
    FileIconCache icons;
};
ProcessesState g;

HWND List() {
    return StartupControl(IDC_PROCESS_LIST);
}

// Another session's process: its account, or a text for an unknown one.
std::wstring RowUser(const ProcessRow &row) {
    return row.user.empty() ? LanguageText(L"STRT", 32012) : row.user;
}

// The mark of another session's row in the last column: "user (session n)".
std::wstring SessionMark(const ProcessRow &row) {
    return FormatText(LanguageText(L"STRT", 32013), {RowUser(row), static_cast<long long>(row.process.sessionId)});
}

void FillList(ProcessListing &listing) {
    std::stable_sort(listing.rows.begin(), listing.rows.end(),
                     [](const ProcessRow &a, const ProcessRow &b) { return a.process.id < b.process.id; });
    HWND list = List();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    g.rows.clear();
    for (ProcessRow &row : listing.rows) {
        int image = 0;
        if (!row.process.imagePath.empty() && !g.icons.Find(row.process.imagePath, image)) {
            image = row.icon ? g.icons.Add(row.process.imagePath, row.icon) : -1;
            row.icon = nullptr; // the cache destroyed it
        }
        if (image < 0) image = 0;
        std::wstring id = std::to_wstring(row.process.id), size = ProcessSizeText(row);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.pszText = id.data();
        item.iImage = image;
        const int index = AppendKeyedItem(list, item, static_cast<LPARAM>(g.rows.size()));
        if (index < 0) continue;
        ListView_SetItemText(list, index, 1, row.process.exeName.data());
        ListView_SetItemText(list, index, 2, size.data());
        ListView_SetItemText(list, index, 3, row.process.imagePath.data());
        ListView_SetItemText(list, index, 4, row.description.data());
        ListView_SetItemText(list, index, 5, row.company.data());
        if (row.otherSession) {
            std::wstring mark = SessionMark(row);
            ListView_SetItemText(list, index, 6, mark.data());
        }
        g.rows.push_back(std::move(row));
    }
    listing.rows.clear();
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    g.status = FormatText(LanguageText(L"STRT", 92),
                          {std::wstring(FormatSize(listing.totalSize)), static_cast<long long>(g.rows.size())});
    if (ShowingStartupTab(ProcessesTab)) SetStatusText(1, g.status.c_str());
}

void RefreshWorker(WorkerScope, RefreshRequest request) {
    ShellLinkScope com; // the shell's icons need COM on this thread
    auto listing = std::make_unique<ProcessListing>(ReadProcessRows(true, [&request](size_t done, size_t total) {
        if (done % 16 == 0)
            PostPatiently(request.list, kProcessProgressMessage, request.generation,
                          static_cast<LPARAM>(MAKELONG(done, total)));
        return g.refresh.scan.load() != ScanStates::StopRequested;
    }));
    PostPayload(request.list, kProcessRowsMessage, request.generation, std::move(listing));
    PostEnd(request.list, kProcessesEndMessage, request.generation, 0);
}

void StartRefresh() {
    if (!BeginTabRefresh(g.refresh)) return;
    if (!StartWorker(RefreshWorker, RefreshRequest{List(), g.refresh.generation})) EndTabRefresh(g.refresh);
}

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    try {
        const auto fill = [](ProcessListing &payload) { FillList(payload); };
        if (HandleTabRefreshMessage<ProcessListing>(g.refresh, kProcessRowsMessage, message, wParam, lParam, fill,
                                                    StartRefresh))
            return 0;
    } catch (...) {
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

const ProcessRow *SelectedRow() {
    return SelectedKeyedRow(List(), g.rows);
}

void EndSelected(EndMode mode) {
    const ProcessRow *row = SelectedRow();
    if (!row) {
        Ask(Host().mainWindow, LanguageText(L"STRT", 94), LanguageText(L"STRT", 95), MB_OK | MB_ICONWARNING);
        return;
    }
    const ProcessInfo process = row->process;
    const bool otherSession = row->otherSession;
    const std::wstring user = RowUser(*row);
    if (IsProtectedProcess(process)) {
        Ask(Host().mainWindow, FormatText(LanguageText(L"STRT", 32001), {process.exeName}), LanguageText(L"STRT", 100),
            MB_OK | MB_ICONWARNING);
        return;
    }
    std::wstring question = LanguageText(L"STRT", mode == EndMode::Force ? 96 : 97) + L" " + process.exeName + L" " +
                            LanguageText(L"STRT", 98);
    // Run elevated, the program may end another user's processes: the question names whose it is.
    if (otherSession)
        question = FormatText(LanguageText(L"STRT", 32011),
                              {process.exeName, static_cast<long long>(process.sessionId), user}) +
                   L"\n" + question;
    if (Ask(Host().mainWindow, question, LanguageText(L"STRT", 1), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    switch (EndListedProcess(process, mode)) {
    case EndFailed:
        Ask(Host().mainWindow, LanguageText(L"STRT", 99), LanguageText(L"STRT", 100), MB_OK | MB_ICONWARNING);
        break;
    case EndNotListed:
        Ask(Host().mainWindow, FormatText(LanguageText(L"STRT", 32002), {process.exeName}), LanguageText(L"STRT", 95),
            MB_OK | MB_ICONWARNING);
        break;
    default: break;
    }
    StartRefresh();
}

// The program file of the row: its path, or its executable name looked up along the search path.
std::wstring RowProgramFile(const ProcessRow &row) {
    const std::wstring &path = row.process.imagePath;
    return ProgramFileOf(path.empty() || path[0] == L'[' ? row.process.exeName : path);
}

} // namespace

ScanState &ProcessesScanState() {
    return g.refresh.scan;
}

void CreateProcessesTab(std::vector<int> &controls) {
    RegisterWorkerState(g.refresh.scan);
    CreateGroupBox(IDC_PROCESS_GROUP, LanguageText(L"STRT", 87).c_str());
    HWND list = CreateReportList(IDC_PROCESS_LIST, LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, L"STRT",
                                 {{25, 70}, {26, 150}, {27, 130, LVCFMT_RIGHT}, {28, 400}, {47, 400}, {168, 400}, {32010, 200}});
    if (list) {
        // Image 0 stands for a process whose program has no icon; programs' icons follow as they are found.
        HIMAGELIST images = SmallIconList(IDI_PROCESS_ROW, 1, 16);
        ListView_SetImageList(list, images, LVSIL_SMALL);
        g.icons.Attach(images);
        SetWindowSubclass(list, ListProc, 0, 0);
    }
    CreatePageButtons(L"STRT", {{IDC_PROCESS_REFRESH, 4, 19, false},
                                {IDC_PROCESS_END, 20, 21, false},
                                {IDC_PROCESS_CLOSE, 22, 23, false},
                                {IDC_PROCESS_RUN, 8, 24, false},
                                {IDM_STARTUP_TASK_MANAGER, 164, 165, false}});
    CreateHelpButton(IDC_PROCESS_HELP);
    SetButtonIcon(StartupControl(IDC_PROCESS_REFRESH), IDI_STARTUP_REFRESH, 16);
    SetButtonIcon(StartupControl(IDC_PROCESS_END), IDI_PROCESS_END, 16);
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, Host().mainWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROCESS_PROGRESS)), Host().instance, nullptr);
    controls = {IDC_PROCESS_GROUP, IDC_PROCESS_LIST, IDC_PROCESS_REFRESH, IDC_PROCESS_END,         IDC_PROCESS_CLOSE,
                IDC_PROCESS_RUN,  IDC_PROCESS_HELP,    IDM_STARTUP_TASK_MANAGER};
}

void LayoutProcessesTab() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_PROCESS_GROUP, 116, 36, 703 + w, 472 + h);
    PlaceControl(IDC_PROCESS_LIST, 126, 56, 683 + w, 442 + h);
    int x = 116;
    for (int id :
         {IDC_PROCESS_REFRESH, IDC_PROCESS_END, IDC_PROCESS_CLOSE, IDC_PROCESS_RUN, IDM_STARTUP_TASK_MANAGER}) {
        PlaceControl(id, x, 516 + h, 112, 30);
        x += 118;
    }
    PlaceControl(IDC_PROCESS_HELP, 707 + w, 516 + h, 112, 30);
}

void RefreshProcesses() {
    StartRefresh();
}

void LoadProcessesOnce() {
    if (g.loaded) return;
    g.loaded = true;
    StartRefresh();
}

void ProcessesStatus() {
    if (ShowingStartupTab(ProcessesTab) && g.refresh.scan.load() == ScanStates::Idle)
        SetStatusText(1, g.status.c_str());
}

bool ProcessesCommand(WORD id) {
    switch (id) {
    case IDC_PROCESS_REFRESH: StartRefresh(); return true;
    case IDC_PROCESS_END: EndSelected(EndMode::Force); return true;
    case IDC_PROCESS_CLOSE: EndSelected(EndMode::Close); return true;
    case IDC_PROCESS_RUN: ChooseProgramFile(1); return true;
    case IDC_PROCESS_HELP: OpenHelp(Host().mainWindow, kHelpTopic); return true;
    case IDM_PROCESS_WEB_SEARCH:
        if (const ProcessRow *row = SelectedRow())
            RunProgram(WebSearchTermAddress(row->process.exeName), L"", L"open", L"");
        return true;
    case IDM_PROCESS_PROPERTIES:
        if (const ProcessRow *row = SelectedRow()) RunProgram(RowProgramFile(*row), L"", L"properties", L"");
        return true;
    default: return false;
    }
}

bool ProcessesContextMenu(HWND control, POINT screen) {
    if (control != List()) return false;
    if (!SelectedRow()) return true;
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    ShowListMenu({{IDM_PROCESS_WEB_SEARCH, L"STRT", 166},
                  {IDM_PROCESS_PROPERTIES, L"STRT", 167},
                  {0, nullptr, 0},
                  {IDC_PROCESS_RUN, L"STRT", 8},
                  {IDC_PROCESS_END, L"STRT", 21},
                  {IDC_PROCESS_CLOSE, L"STRT", 23},
                  {0, nullptr, 0},
                  {IDC_PROCESS_REFRESH, L"STRT", 19},
                  {IDM_STARTUP_TASK_MANAGER, L"STRT", 165}},
                 L"Processes", screen);
    return true;
}

} // namespace nv::startup
