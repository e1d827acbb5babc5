// The Network Tuning page: three tabs for the network commands, the TCP/IP values and the advanced values,
// with the page's buttons in a column at the right. The value tabs show the stored state read once when the
// page is built; Apply writes only what the user changed on the tab that is shown, and the commands tab runs
// the ticked repairs one after another. Every failure is told as one.
#include "net/net_page.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/tab_page.h"
#include "app/text_format.h"
#include "app/undo_store.h"
#include "net/net_commands.h"
#include "net/net_tuning.h"
#include "platform/launch.h"
#include "ui/text_ctrl.h"
#include "res/resource.h"
#include <array>

namespace nv {

namespace {

// kSection is the language section of every text on the page. kModem is the settings section that
// keeps the mode and the connection choice.
constexpr wchar_t kSection[] = L"NET";
constexpr wchar_t kModem[] = L"MODEM";
enum Tab { kCommandsTab, kTcpTab, kAdvancedTab };
constexpr TabSize kTabSize{604, 548, true};
constexpr int kCommandCount = 7;
constexpr int kBatchCount = 5;
constexpr int kTcpSwitchCount = 5;
constexpr int kAdvancedSwitchCount = 4;
constexpr int kMtuTexts = kNetMtuCount;
// The entries appear in index order, and the selected index becomes mtuIndex, which NetMss turns
// into the MSS of the window text.
constexpr const wchar_t *kMtuEntries[kMtuTexts] = {L" 552", L" 576", L" 1000", L" 1492", L" 1500"};

// The tabs are listed in the order of the Tab enum. Each tab's control list is filled by its
// Create*Tab function.
TabPage g_tabs{IDC_NET_TABS,
               {108, 8},
               {
                   {Lang(kSection, 54), kTabSize, Lang(kSection, 53), kEmptyText},
                   {Lang(kSection, 10), kTabSize, Lang(kSection, 51), kEmptyText},
                   {Lang(kSection, 11), kTabSize, Lang(kSection, 52), kEmptyText},
               }};

// The command buttons in their order, with their label and tooltip keys; the last five are what the tick
// boxes of Apply run, the tooltip serving as the box's label.
struct CommandButton {
    NetCommand command;
    int label, tip;
};
// Button i gets the id IDC_NET_COMMAND_FIRST + i. The last five must stay in kNetBatch's order,
// because ApplyCommands maps box i to kNetBatch[i] while the box takes its label from
// kCommandButtons[kFirstBatchButton + i].
constexpr CommandButton kCommandButtons[kCommandCount] = {
    {NetCommand::ShowKey, 58, 59},         {NetCommand::ShowProfiles, 60, 61},     {NetCommand::FlushDns, 62, 63},
    {NetCommand::NameCacheReload, 64, 65}, {NetCommand::NameCacheRefresh, 66, 67}, {NetCommand::IpReset, 68, 69},
    {NetCommand::WinsockReset, 70, 71},
};
// With 7 commands and 5 in the batch this is 2, so buttons 2 to 6 (FlushDns through WinsockReset)
// double as the tick boxes.
constexpr int kFirstBatchButton = kCommandCount - kBatchCount;

bool IsReset(NetCommand command) {
    return command == NetCommand::IpReset || command == NetCommand::WinsockReset;
}

// There is one instance for the whole run, held as a function-local static. Its data therefore
// outlives any rebuild of the page's controls.
struct PageState {
    NetStored stored;
    NetControls baseline; // the controls as read, or as last applied, tab by tab
    // These defaults give the TTL text 4 * 32 = 128 before anything is read. Create overwrites
    // both from the baseline.
    int rwinShown = 2;    // the multiplier and TTL position of the texts, until their slider moves
    int ttlShown = 4;
    bool hintGone = false; // the profile box lost its hint at its first focus (once per run)
};

PageState &State() {
    static PageState state;
    return state;
}

std::wstring Text(int key) {
    return LanguageText(kSection, key);
}

HWND Item(int id) {
    return MainControl(id);
}

bool Ticked(int id) {
    return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Tick(int id, bool on) {
    SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// CB_GETCURSEL returns CB_ERR (-1) when nothing is selected, and that value is passed on
// unchanged.
int Selected(int id) {
    return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
}

void Select(int id, int index) {
    SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Position(int id) {
    return static_cast<int>(SendMessageW(Item(id), TBM_GETPOS, 0, 0));
}

void SetPosition(int id, int position) {
    SendMessageW(Item(id), TBM_SETPOS, TRUE, position);
}

void Enable(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        EnableWindow(Item(id), on ? TRUE : FALSE);
}

// A selection outside the three tabs, such as -1 with none selected, counts as the commands tab.
// Apply then takes the batch path.
int CurrentTab() {
    const int tab = TabCtrl_GetCurSel(TabControlOf(g_tabs));
    return tab >= kCommandsTab && tab <= kAdvancedTab ? tab : kCommandsTab;
}

// ---- controls and their state ----

constexpr int kTcpSwitches[kTcpSwitchCount] = {24, 25, 26, 27, 28};
// These are the language keys of the advanced switch labels, in id order from
// IDC_NET_ADVANCED_SWITCH_FIRST. kTcpSwitches above does the same from IDC_NET_TCP_SWITCH_FIRST.
constexpr int kAdvancedSwitches[kAdvancedSwitchCount] = {43, 44, 45, 46};

// Every control of both value tabs is read whichever tab is shown. The shown window and TTL come
// from the page state, not from the sliders.
NetControls ControlsShown() {
    const PageState &state = State();
    NetControls c;
    // Mode 0 is the defaults button, 1 is optimise, and 2 means neither is ticked. The buttons are
    // not auto radio buttons, so only code ticks them.
    c.mode = Ticked(IDC_NET_DEFAULTS) ? 0 : Ticked(IDC_NET_OPTIMISE) ? 1 : 2;
    c.config = Selected(IDC_NET_CONNECTION);
    c.pmtuDiscovery = Ticked(IDC_NET_PMTU);
    c.mtuOn = Ticked(IDC_NET_MTU);
    c.mtuIndex = Selected(IDC_NET_MTU_LIST);
    c.rwinOn = Ticked(IDC_NET_RWIN);
    c.rwinPos = Position(IDC_NET_RWIN_SLIDER);
    c.rwinShown = state.rwinShown;
    c.ttlOn = Ticked(IDC_NET_TTL);
    c.ttlPos = Position(IDC_NET_TTL_SLIDER);
    c.ttlShown = state.ttlShown;
    c.bhDetect = Ticked(IDC_NET_TCP_SWITCH_FIRST);
    c.deadGw = Ticked(IDC_NET_TCP_SWITCH_FIRST + 1);
    c.icmpRedirect = Ticked(IDC_NET_TCP_SWITCH_FIRST + 2);
    c.nameRelease = Ticked(IDC_NET_TCP_SWITCH_FIRST + 3);
    c.routerDiscovery = Ticked(IDC_NET_TCP_SWITCH_FIRST + 4);
    c.tcp1323On = Ticked(IDC_NET_TCP1323);
    c.tcp1323Index = Selected(IDC_NET_TCP1323_LIST);
    c.dupAcksOn = Ticked(IDC_NET_DUPACKS);
    c.dupAcks = Position(IDC_NET_DUPACKS_SLIDER);
    c.sack = Ticked(IDC_NET_SACK);
    c.synProtect = Ticked(IDC_NET_SYN);
    c.connOn = Ticked(IDC_NET_CONN);
    c.conn10 = Position(IDC_NET_CONN10_SLIDER);
    c.conn11 = Position(IDC_NET_CONN11_SLIDER);
    c.randomAdapter = Ticked(IDC_NET_ADVANCED_SWITCH_FIRST);
    c.unimodem = Ticked(IDC_NET_ADVANCED_SWITCH_FIRST + 1);
    c.taskOffload = Ticked(IDC_NET_ADVANCED_SWITCH_FIRST + 2);
    c.remoteConnect = Ticked(IDC_NET_ADVANCED_SWITCH_FIRST + 3);
    return c;
}

void SetText(int id, const std::wstring &text) {
    SetWindowTextW(Item(id), text.c_str());
}

std::wstring Formatted(int key, std::initializer_list<long long> numbers) {
    std::vector<FormatArg> args;
    for (long long number : numbers)
        args.emplace_back(number);
    return FormatText(Text(key), args);
}

// The result texts and which controls are enabled: with the system defaults chosen every control of the
// TCP/IP tab but the two radio buttons is disabled; otherwise a list, slider or text is enabled exactly
// when its tick box is ticked.
void Refresh() {
    const NetControls c = ControlsShown();
    const long long mss = NetMss(c.mtuIndex);
    // The RWIN text gets the MSS, the shown multiplier and their product. With multiplier 2 and
    // MSS m it shows m, 2 and 2m.
    SetText(IDC_NET_RWIN_TEXT, Formatted(29, {mss, State().rwinShown, mss * State().rwinShown}));
    // The TTL shown is a step times 32. Slider positions 1 to 8 give 32 to 256, which matches the
    // [32] and [256] labels.
    SetText(IDC_NET_TTL_TEXT, Formatted(30, {State().ttlShown * 32LL}));
    SetText(IDC_NET_DUPACKS_TEXT, Formatted(39, {c.dupAcks}));
    SetText(IDC_NET_CONN10_TEXT, Formatted(40, {c.conn10}));
    SetText(IDC_NET_CONN11_TEXT, Formatted(41, {c.conn11}));

    // Only the TCP/IP tab depends on the mode. The advanced controls follow their own boxes alone.
    const bool tuned = c.mode != 0;
    Enable({IDC_NET_CONNECTION, IDC_NET_PMTU, IDC_NET_MTU, IDC_NET_RWIN, IDC_NET_TTL}, tuned);
    for (int i = 0; i < kTcpSwitchCount; ++i)
        Enable({IDC_NET_TCP_SWITCH_FIRST + i}, tuned);
    Enable({IDC_NET_MTU_LIST}, tuned && c.mtuOn);
    Enable({IDC_NET_RWIN_SLIDER, IDC_NET_RWIN_TEXT, IDC_NET_RWIN_LOW, IDC_NET_RWIN_HIGH}, tuned && c.rwinOn);
    Enable({IDC_NET_TTL_SLIDER, IDC_NET_TTL_TEXT, IDC_NET_TTL_LOW, IDC_NET_TTL_HIGH}, tuned && c.ttlOn);
    Enable({IDC_NET_TCP1323_LIST}, c.tcp1323On);
    Enable({IDC_NET_DUPACKS_SLIDER, IDC_NET_DUPACKS_TEXT, IDC_NET_DUPACKS_UNIT}, c.dupAcksOn);
    Enable({IDC_NET_CONN10_SLIDER, IDC_NET_CONN10_TEXT, IDC_NET_CONN10_UNIT, IDC_NET_CONN11_SLIDER, IDC_NET_CONN11_TEXT,
            IDC_NET_CONN11_UNIT},
           c.connOn);
}

// This writes a full NetControls into the controls and into the shown window and TTL, then
// refreshes the texts and enabling. With mode 2 both radio buttons end up unticked.
void ShowControlStates(const NetControls &c) {
    PageState &state = State();
    Tick(IDC_NET_DEFAULTS, c.mode == 0);
    Tick(IDC_NET_OPTIMISE, c.mode == 1);
    Select(IDC_NET_CONNECTION, c.config);
    Tick(IDC_NET_PMTU, c.pmtuDiscovery);
    Tick(IDC_NET_MTU, c.mtuOn);
    Select(IDC_NET_MTU_LIST, c.mtuIndex);
    Tick(IDC_NET_RWIN, c.rwinOn);
    SetPosition(IDC_NET_RWIN_SLIDER, c.rwinPos);
    // The stored multiplier is kept even when the slider clamps the position. The text shows it
    // until the slider or its box is touched.
    state.rwinShown = c.rwinShown;
    Tick(IDC_NET_TTL, c.ttlOn);
    SetPosition(IDC_NET_TTL_SLIDER, c.ttlPos);
    state.ttlShown = c.ttlShown;
    const bool tcp[kTcpSwitchCount] = {c.bhDetect, c.deadGw, c.icmpRedirect, c.nameRelease, c.routerDiscovery};
    for (int i = 0; i < kTcpSwitchCount; ++i)
        Tick(IDC_NET_TCP_SWITCH_FIRST + i, tcp[i]);
    Tick(IDC_NET_TCP1323, c.tcp1323On);
    Select(IDC_NET_TCP1323_LIST, c.tcp1323Index);
    Tick(IDC_NET_DUPACKS, c.dupAcksOn);
    SetPosition(IDC_NET_DUPACKS_SLIDER, c.dupAcks);
    Tick(IDC_NET_SACK, c.sack);
    Tick(IDC_NET_SYN, c.synProtect);
    Tick(IDC_NET_CONN, c.connOn);
    SetPosition(IDC_NET_CONN10_SLIDER, c.conn10);
    SetPosition(IDC_NET_CONN11_SLIDER, c.conn11);
    const bool advanced[kAdvancedSwitchCount] = {c.randomAdapter, c.unimodem, c.taskOffload, c.remoteConnect};
    for (int i = 0; i < kAdvancedSwitchCount; ++i)
        Tick(IDC_NET_ADVANCED_SWITCH_FIRST + i, advanced[i]);
    Refresh();
}

// ---- building ----

void Box(int id, int label, std::vector<int> &controls, DWORD style = BS_AUTOCHECKBOX | WS_TABSTOP) {
    // Each control's id goes into the list of the tab it was created for.
    CreatePageControl(WC_BUTTONW, Text(label), style, id);
    controls.push_back(id);
}

void Static(int id, const std::wstring &text, std::vector<int> &controls, DWORD style = SS_LEFT) {
    CreatePageControl(WC_STATICW, text, style, id);
    controls.push_back(id);
}

// The initial selection is overwritten by ShowControlStates once the stored state is read.
void List(int id, std::initializer_list<std::wstring> entries, int selected, std::vector<int> &controls) {
    HWND list = CreatePageControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, id);
    for (const std::wstring &entry : entries)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    controls.push_back(id);
}

void Slider(int id, int low, int high, int page, std::vector<int> &controls) {
    HWND slider = CreatePageControl(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, id);
    // The range is low to high inclusive, and the page size is the step of a page key or a click
    // beside the thumb.
    SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(low, high));
    SendMessageW(slider, TBM_SETPAGESIZE, 0, page);
    controls.push_back(id);
}

void CreateCommandsTab(std::vector<int> &controls) {
    controls.push_back(IDC_NET_COMMANDS_GROUP);
    CreateGroupBox(IDC_NET_COMMANDS_GROUP, Text(55).c_str());
    controls.push_back(IDC_NET_BATCH_GROUP);
    CreateGroupBox(IDC_NET_BATCH_GROUP, Text(56).c_str());
    // The box shows hint text 57 until its first focus in this run. After that, a rebuilt page
    // starts it empty. Input is limited to 260 characters.
    HWND profile = CreatePageControl(WC_EDITW, State().hintGone ? L"" : Text(57), ES_AUTOHSCROLL | WS_TABSTOP,
                                     IDC_NET_PROFILE, WS_EX_CLIENTEDGE);
    SendMessageW(profile, EM_LIMITTEXT, 260, 0);
    controls.push_back(IDC_NET_PROFILE);
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandButton &button = kCommandButtons[i];
        CreatePageButtons(kSection, {{IDC_NET_COMMAND_FIRST + i, button.label, button.tip, false}});
        controls.push_back(IDC_NET_COMMAND_FIRST + i);
    }
    // The resets cannot be undone: only the harmless commands start ticked.
    for (int i = 0; i < kBatchCount; ++i) {
        const CommandButton &button = kCommandButtons[kFirstBatchButton + i];
        Box(IDC_NET_BATCH_FIRST + i, button.tip, controls);
        // FlushDns and the two name-cache boxes start ticked, and the two resets start unticked.
        Tick(IDC_NET_BATCH_FIRST + i, !IsReset(button.command));
    }
}

void CreateTcpTab(std::vector<int> &controls) {
    controls.push_back(IDC_NET_TCP_GROUP);
    CreateGroupBox(IDC_NET_TCP_GROUP, Text(12).c_str());
    // The buttons are not auto radio buttons: ChooseMode sets both ticks itself. The WS_GROUP on
    // the PMTU box closes their group.
    Box(IDC_NET_DEFAULTS, 14, controls, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP);
    Box(IDC_NET_OPTIMISE, 15, controls, BS_RADIOBUTTON);
    List(IDC_NET_CONNECTION, {Text(16), Text(17), Text(18), Text(19)}, 1, controls);
    Box(IDC_NET_PMTU, 20, controls, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
    Box(IDC_NET_MTU, 21, controls);
    List(IDC_NET_MTU_LIST, {kMtuEntries[0], kMtuEntries[1], kMtuEntries[2], kMtuEntries[3], kMtuEntries[4]}, 1,
         controls);
    Box(IDC_NET_RWIN, 22, controls);
    Slider(IDC_NET_RWIN_SLIDER, 1, 32, 10, controls);
    Static(IDC_NET_RWIN_TEXT, L"", controls);
    Static(IDC_NET_RWIN_LOW, L"[ 1 ]", controls);
    Static(IDC_NET_RWIN_HIGH, L"[32]", controls, SS_RIGHT);
    Box(IDC_NET_TTL, 23, controls);
    Slider(IDC_NET_TTL_SLIDER, 1, 8, 1, controls);
    Static(IDC_NET_TTL_TEXT, L"", controls);
    Static(IDC_NET_TTL_LOW, L"[32]", controls);
    Static(IDC_NET_TTL_HIGH, L"[256]", controls, SS_RIGHT);
    for (int i = 0; i < kTcpSwitchCount; ++i)
        Box(IDC_NET_TCP_SWITCH_FIRST + i, kTcpSwitches[i], controls);
}

void CreateAdvancedTab(std::vector<int> &controls) {
    controls.push_back(IDC_NET_ADVANCED_GROUP);
    CreateGroupBox(IDC_NET_ADVANCED_GROUP, Text(13).c_str());
    Box(IDC_NET_TCP1323, 31, controls);
    List(IDC_NET_TCP1323_LIST, {Text(36), Text(37), Text(38)}, 2, controls);
    Box(IDC_NET_DUPACKS, 32, controls);
    Slider(IDC_NET_DUPACKS_SLIDER, 1, 10, 1, controls);
    Static(IDC_NET_DUPACKS_TEXT, L"", controls);
    Static(IDC_NET_DUPACKS_UNIT, Text(42), controls);
    Box(IDC_NET_SACK, 33, controls);
    Box(IDC_NET_SYN, 34, controls);
    Box(IDC_NET_CONN, 35, controls);
    Slider(IDC_NET_CONN10_SLIDER, 1, 10, 1, controls);
    Static(IDC_NET_CONN10_TEXT, L"", controls);
    Static(IDC_NET_CONN10_UNIT, Text(42), controls);
    Slider(IDC_NET_CONN11_SLIDER, 1, 10, 1, controls);
    Static(IDC_NET_CONN11_TEXT, L"", controls);
    Static(IDC_NET_CONN11_UNIT, Text(42), controls);
    for (int i = 0; i < kAdvancedSwitchCount; ++i)
        Box(IDC_NET_ADVANCED_SWITCH_FIRST + i, kAdvancedSwitches[i], controls);
}

constexpr int kPageButtons[] = {IDC_NET_APPLY, IDC_NET_RECOMMENDED, IDC_NET_RESTART,
                                IDC_NET_MODEM, IDC_NET_HELP,        IDC_NET_CAPTION};

void Layout();

// The controls exist before the stored state is read, because ShowControlStates writes into them.
// The baseline built here is what ApplyValues compares the controls against.
void Create() {
    CreateTabPage(g_tabs);
    CreatePageButtons(kSection, {{IDC_NET_APPLY, 0, 1, false},
                                 {IDC_NET_RECOMMENDED, 2, 3, false},
                                 {IDC_NET_RESTART, 4, 5, false},
                                 {IDC_NET_MODEM, 6, 7, false},
                                 {IDC_NET_HELP, 8, 9, false}});
    CreatePageControl(kUserTextCtrlVertClassName, Text(74), 0, IDC_NET_CAPTION);
    CreateCommandsTab(g_tabs.tabs[kCommandsTab].controls);
    CreateTcpTab(g_tabs.tabs[kTcpTab].controls);
    CreateAdvancedTab(g_tabs.tabs[kAdvancedTab].controls);

    PageState &state = State();
    state.stored = ReadNetStored();
    // The mode and connection choice come from the program's own settings, each 0 when absent, not
    // from the stored network values.
    state.baseline = NetControlsFromStored(state.stored, ReadSettingInt(kModem, L"Default", 0),
                                           ReadSettingInt(kModem, L"Config", 0));
    ShowControlStates(state.baseline);
    Layout();
}

// ---- layout ----

void LayoutCommandsTab(int w) {
    // w is the host's extra width, and the groups, the profile box and the tick boxes widen by it.
    // ShowKey sits right of the profile box. The other six buttons stack 34 apart from y 96, so
    // the last one starts at 266.
    PlaceControl(IDC_NET_COMMANDS_GROUP, 144, 36, 556 + w, 272);
    PlaceControl(IDC_NET_PROFILE, 160, 62, 290 + w, 24);
    PlaceControl(IDC_NET_COMMAND_FIRST, 460 + w, 60, 224, 28);
    for (int i = 1; i < kCommandCount; ++i)
        PlaceControl(IDC_NET_COMMAND_FIRST + i, 160, 96 + (i - 1) * 34, 320, 30);
    PlaceControl(IDC_NET_BATCH_GROUP, 144, 318, 556 + w, 160);
    for (int i = 0; i < kBatchCount; ++i)
        PlaceControl(IDC_NET_BATCH_FIRST + i, 160, 342 + i * 26, 524 + w, 22);
}

void LayoutTcpTab(int w) {
    PlaceControl(IDC_NET_TCP_GROUP, 144, 36, 556 + w, 492);
    PlaceControl(IDC_NET_DEFAULTS, 160, 58, 524 + w, 22);
    PlaceControl(IDC_NET_OPTIMISE, 160, 84, 524 + w, 22);
    PlaceControl(IDC_NET_CONNECTION, 180, 110, 300, 200);
    PlaceControl(IDC_NET_PMTU, 160, 144, 524 + w, 22);
    PlaceControl(IDC_NET_MTU, 160, 170, 200, 22);
    PlaceControl(IDC_NET_MTU_LIST, 380, 168, 100, 200);
    PlaceControl(IDC_NET_RWIN, 160, 200, 524 + w, 22);
    PlaceControl(IDC_NET_RWIN_SLIDER, 180, 224, 300, 28);
    PlaceControl(IDC_NET_RWIN_LOW, 180, 252, 60, 18);
    PlaceControl(IDC_NET_RWIN_HIGH, 420, 252, 60, 18);
    PlaceControl(IDC_NET_RWIN_TEXT, 180, 272, 480 + w, 18);
    PlaceControl(IDC_NET_TTL, 160, 298, 524 + w, 22);
    PlaceControl(IDC_NET_TTL_SLIDER, 180, 322, 300, 28);
    PlaceControl(IDC_NET_TTL_LOW, 180, 350, 60, 18);
    PlaceControl(IDC_NET_TTL_HIGH, 420, 350, 60, 18);
    PlaceControl(IDC_NET_TTL_TEXT, 180, 370, 480 + w, 18);
    for (int i = 0; i < kTcpSwitchCount; ++i)
        PlaceControl(IDC_NET_TCP_SWITCH_FIRST + i, 160, 398 + i * 24, 524 + w, 22);
}

void LayoutAdvancedTab(int w) {
    PlaceControl(IDC_NET_ADVANCED_GROUP, 144, 36, 556 + w, 492);
    PlaceControl(IDC_NET_TCP1323, 160, 58, 524 + w, 22);
    PlaceControl(IDC_NET_TCP1323_LIST, 180, 84, 300, 200);
    PlaceControl(IDC_NET_DUPACKS, 160, 118, 524 + w, 22);
    PlaceControl(IDC_NET_DUPACKS_SLIDER, 180, 142, 300, 28);
    PlaceControl(IDC_NET_DUPACKS_TEXT, 180, 172, 250, 18);
    PlaceControl(IDC_NET_DUPACKS_UNIT, 440, 172, 200, 18);
    PlaceControl(IDC_NET_SACK, 160, 198, 524 + w, 22);
    PlaceControl(IDC_NET_SYN, 160, 222, 524 + w, 22);
    PlaceControl(IDC_NET_CONN, 160, 250, 524 + w, 22);
    PlaceControl(IDC_NET_CONN10_SLIDER, 180, 274, 300, 28);
    PlaceControl(IDC_NET_CONN10_TEXT, 180, 304, 250, 18);
    PlaceControl(IDC_NET_CONN10_UNIT, 440, 304, 200, 18);
    PlaceControl(IDC_NET_CONN11_SLIDER, 180, 326, 300, 28);
    PlaceControl(IDC_NET_CONN11_TEXT, 180, 356, 250, 18);
    PlaceControl(IDC_NET_CONN11_UNIT, 440, 356, 200, 18);
    for (int i = 0; i < kAdvancedSwitchCount; ++i)
        PlaceControl(IDC_NET_ADVANCED_SWITCH_FIRST + i, 160, 386 + i * 24, 524 + w, 22);
}

// All three tabs are placed whichever tab is shown. The extra height only lengthens the caption.
void Layout() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    LayoutTabPage(g_tabs);
    PlaceControl(IDC_NET_CAPTION, 116, 36, 22, 492 + h);
    PlaceControl(IDC_NET_APPLY, 720 + w, 24, 100, 64);
    PlaceControl(IDC_NET_RECOMMENDED, 720 + w, 96, 100, 42);
    PlaceControl(IDC_NET_RESTART, 720 + w, 142, 100, 42);
    PlaceControl(IDC_NET_MODEM, 720 + w, 188, 100, 42);
    PlaceControl(IDC_NET_HELP, 720 + w, 234, 100, 42);
    LayoutCommandsTab(w);
    LayoutTcpTab(w);
    LayoutAdvancedTab(w);
}

// ---- showing ----

void Status() {
    WriteTabStatus(g_tabs);
}

// The page buttons and the caption show and hide with the page. The status is written only when it
// is shown.
void ShowTab(bool show) {
    ShowControls(std::vector<int>(std::begin(kPageButtons), std::end(kPageButtons)), show);
    ShowTabPage(g_tabs, show);
    if (show) Status();
}

LRESULT Notify(NMHDR *header) {
    // A tab change shows the page again so that the new tab's controls and status appear. Every
    // notification returns 0.
    if (IsTabChange(g_tabs, header)) ShowTab(true);
    return 0;
}

// ---- the commands tab ----

void Tell(int text, int caption, UINT icon = MB_ICONWARNING) {
    Ask(Host().mainWindow, Text(text), Text(caption), MB_OK | icon);
}

// ShowKey needs the profile box to have lost its hint, since otherwise the box still holds the
// hint text. The parameters are built first only to tell a refused name (75) apart from a failed
// start (76). The other commands pass an empty profile.
void RunCommandButton(int index) {
    const NetCommand command = kCommandButtons[index].command;
    std::wstring profile;
    if (command == NetCommand::ShowKey) {
        if (!State().hintGone) {
            Tell(72, 73);
            return;
        }
        profile = ItemText(Host().mainWindow, IDC_NET_PROFILE);
        if (!NetCommandParameters(command, true, profile)) {
            Tell(75, 73);
            return;
        }
    }
    if (!StartNetCommand(command, profile, Host().mainWindow)) Tell(76, 73);
}

// The question before the batch names the ticked resets and what each removes for good.
std::wstring BatchQuestion(const std::vector<NetCommand> &commands) {
    std::wstring text = Text(47);
    bool first = true;
    for (NetCommand command : commands) {
        if (!IsReset(command)) continue;
        if (first) text += L"\n\n" + Text(77);
        first = false;
        text += L"\n- " + Text(command == NetCommand::IpReset ? 78 : 79);
    }
    return text;
}

// The result is the tip key of the command's button, which is also its batch box label. 0 means
// the command is not in the table.
int BatchLabel(NetCommand command) {
    for (const CommandButton &button : kCommandButtons)
        if (button.command == command) return button.tip;
    return 0;
}

// Box i runs kNetBatch[i]. With no box ticked only an information message appears. Each failure is
// listed with its exit code (82) or as not started (83), under a count (81).
void ApplyCommands() {
    std::vector<NetCommand> commands;
    for (int i = 0; i < kBatchCount; ++i)
        if (Ticked(IDC_NET_BATCH_FIRST + i)) commands.push_back(kNetBatch[i]);
    const HWND owner = Host().mainWindow;
    if (commands.empty()) {
        Tell(80, 48, MB_ICONINFORMATION);
        return;
    }
    if (Ask(owner, BatchQuestion(commands), Text(48), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    ShowBusyBar();
    const std::vector<NetBatchFailure> failures = RunNetBatch(commands, owner);
    if (failures.empty()) {
        Tell(49, 50);
        return;
    }
    std::wstring text = Formatted(81, {static_cast<long long>(failures.size())});
    for (const NetBatchFailure &failure : failures) {
        text += L"\n- " + Text(BatchLabel(failure.command)) + L": ";
        text += failure.started ? Formatted(82, {static_cast<long long>(failure.exitCode)}) : Text(83);
    }
    Ask(owner, text, Text(84), MB_OK | MB_ICONWARNING);
}

// ---- the value tabs ----

constexpr TweakApplyTexts kApplyTexts{kSection, 49, 85, 86, 87, 88};

// The mode and connection choice are written to the settings as soon as the user confirms on the
// TCP/IP tab, before the values are applied. Passing the baseline limits the writes to what
// changed on this tab.
void ApplyValues(bool advancedTab) {
    const HWND owner = Host().mainWindow;
    if (Ask(owner, Text(47), Text(48), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    ShowBusyBar();
    PageState &state = State();
    const NetControls current = ControlsShown();
    if (!advancedTab) {
        WriteSettingInt(kModem, L"Default", current.mode);
        WriteSettingInt(kModem, L"Config", current.config);
    }
    TweakApplyOptions options;
    options.withUndo = true;
    const NetApplyResult result = ApplyNetTab(advancedTab, state.baseline, current, state.stored, options);
    if (result.report.undoWritten) regclean::UndoSetsChanged();
    const bool failed = !result.report.failed.empty() || result.report.undoRefused;
    if (!failed) {
        // A failed value stays a change against the baseline, so that the next Apply tries it again.
        TakeNetTab(state.baseline, current, advancedTab);
        // The stored state is read again so that it matches what was written.
        state.stored = ReadNetStored();
    }
    // The baseline is already updated here. With no values in the result, message 89 replaces the
    // report.
    if (result.values.empty()) {
        Tell(89, 50, MB_ICONINFORMATION);
        return;
    }
    Ask(owner, TweakApplyMessage(result.report, kApplyTexts), Text(failed ? 90 : 50), MB_OK | MB_ICONWARNING);
}

void Apply() {
    switch (CurrentTab()) {
    case kTcpTab: ApplyValues(false); return;
    case kAdvancedTab: ApplyValues(true); return;
    default: ApplyCommands(); return;
    }
}

// On the commands tab every box is ticked, the two resets included. On a value tab the recommended
// values only reach the controls, and nothing is written until Apply.
void Recommended() {
    const int tab = CurrentTab();
    if (tab == kCommandsTab) {
        for (int i = 0; i < kBatchCount; ++i)
            Tick(IDC_NET_BATCH_FIRST + i, true);
        return;
    }
    NetControls c = ControlsShown();
    if (tab == kTcpTab)
        RecommendedTcp(c);
    else
        RecommendedAdvanced(c);
    ShowControlStates(c);
}

void StartModemSettings() {
    LaunchRequest request;
    request.file = SystemProgramPath(L"control.exe");
    request.parameters = L"modem.cpl";
    // The launch asks control.exe to open modem.cpl. Failure is told with text 91.
    request.direct = true;
    request.owner = Host().mainWindow;
    if (!Launch(request).started()) Tell(91, 6);
}

// Choosing the defaults keeps every value and only disables the tuned controls. Choosing optimise
// fills the controls from the preset of the selected connection type.
void ChooseMode(int id) {
    Tick(IDC_NET_DEFAULTS, id == IDC_NET_DEFAULTS);
    Tick(IDC_NET_OPTIMISE, id == IDC_NET_OPTIMISE);
    if (id == IDC_NET_DEFAULTS) {
        Refresh();
        return;
    }
    NetControls c = ControlsShown();
    ApplyConnectionPreset(c, c.config);
    ShowControlStates(c);
}

// A slider moved: its text follows its position.
void SliderMoved(int id) {
    // Only the window and TTL keep a shown value in the state. The other texts read their slider
    // directly in Refresh.
    if (id == IDC_NET_RWIN_SLIDER) State().rwinShown = Position(id);
    if (id == IDC_NET_TTL_SLIDER) State().ttlShown = Position(id);
    Refresh();
}

bool IsSlider(int id) {
    return id == IDC_NET_RWIN_SLIDER || id == IDC_NET_TTL_SLIDER || id == IDC_NET_DUPACKS_SLIDER ||
           id == IDC_NET_CONN10_SLIDER || id == IDC_NET_CONN11_SLIDER;
}

bool IsTickBox(int id) {
    return id == IDC_NET_PMTU || id == IDC_NET_MTU || id == IDC_NET_RWIN || id == IDC_NET_TTL ||
           id == IDC_NET_TCP1323 || id == IDC_NET_DUPACKS || id == IDC_NET_CONN;
}

// Sliders, the profile box and the two lists are handled by their own notification codes before
// anything else. Everything after that acts only on BN_CLICKED.
void Command(WORD id, WORD code) {
    if (IsSlider(id)) {
        if (code == TB_THUMBTRACK || code == TB_ENDTRACK) SliderMoved(id);
        return;
    }
    if (id == IDC_NET_PROFILE) {
        // The hint is cleared at the first focus only. Setting hintGone is what allows ShowKey to
        // run.
        if (code == EN_SETFOCUS && !State().hintGone) {
            State().hintGone = true;
            SetWindowTextW(Item(IDC_NET_PROFILE), L"");
        }
        return;
    }
    if (id == IDC_NET_CONNECTION) {
        // A confirmed connection type fills the controls from its preset at once. Nothing is
        // written until Apply.
        if (code == CBN_SELENDOK) {
            NetControls c = ControlsShown();
            ApplyConnectionPreset(c, c.config);
            ShowControlStates(c);
        }
        return;
    }
    if (id == IDC_NET_MTU_LIST) {
        if (code == CBN_SELCHANGE) {
            // The window is computed again from the new MSS and the slider: the text shows that one, no
            // longer a stored multiplier the slider could not reach.
            State().rwinShown = Position(IDC_NET_RWIN_SLIDER);
            Refresh();
        }
        return;
    }
    if (code != BN_CLICKED) return;
    // The button index is recovered by subtracting the first id, the reverse of CreateCommandsTab.
    if (id >= IDC_NET_COMMAND_FIRST && id < IDC_NET_COMMAND_FIRST + kCommandCount) {
        RunCommandButton(id - IDC_NET_COMMAND_FIRST);
        return;
    }
    if (IsTickBox(id)) {
        // Once its box is clicked, the window or TTL is the slider's (what Apply writes when it is ticked):
        // its text no longer shows a stored number the slider could not reach.
        if (id == IDC_NET_RWIN) State().rwinShown = Position(IDC_NET_RWIN_SLIDER);
        if (id == IDC_NET_TTL) State().ttlShown = Position(IDC_NET_TTL_SLIDER);
        Refresh();
        return;
    }
    switch (id) {
    case IDC_NET_APPLY: Apply(); return;
    case IDC_NET_RECOMMENDED: Recommended(); return;
    case IDC_NET_MODEM: StartModemSettings(); return;
    // The commands tab and the two value tabs open different help topics.
    case IDC_NET_HELP: OpenHelp(Host().mainWindow, CurrentTab() == kCommandsTab ? 21 : 22); return;
    case IDC_NET_DEFAULTS:
    case IDC_NET_OPTIMISE: ChooseMode(id); return;
    default: return;
    }
}

} // namespace

const PageOps &NetworkPageOps() {
    // One static table of the page's handlers is shared by every caller. Its last two entries are
    // null.
    static const PageOps ops{Create, Command, ShowTab, Status, Layout, Notify, nullptr, nullptr};
    return ops;
}

} // namespace nv
