// The Network Tuning page in the program, driven by its commands and slider messages: the stored values it
// shows, Apply writing only what the user changed (with an undo set), the presets and recommended values,
// and the commands reaching the launch seam (never a real network command). The machine and user roots of
// the test process are turned onto scratch keys, so the page reads and writes nothing of the prefix's own.
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "res/resource.h"
#include "shell/pages.h"
#include "support/ask_recorder.h"
#include "support/launch_recorder.h"
#include "support/predef_key_scope.h"
#include "support/program_fixture.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace nv;

namespace {

constexpr wchar_t kTcpip[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr wchar_t kInternet[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::wstring Net(int key) {
    return LanguageText(L"NET", key);
}

std::wstring Formatted(int key, std::vector<FormatArg> args) {
    return FormatText(Net(key), args);
}

std::optional<DWORD> Dword(HKEY root, const std::wstring &path, const wchar_t *value) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    return key ? ReadRegDword(key.get(), value) : std::nullopt;
}

void SetValue(HKEY root, const std::wstring &path, const wchar_t *value, DWORD type, const void *data, DWORD size) {
    UniqueKey key = CreateRegKey(root, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    ASSERT_EQ(RegSetValueExW(key.get(), value, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
}

void SetDword(HKEY root, const std::wstring &path, const wchar_t *value, DWORD number) {
    SetValue(root, path, value, REG_DWORD, &number, sizeof(number));
}

// Each command the page starts gets a short stand-in process ending with the next of the given codes.
class ExitCodeLauncher {
public:
    explicit ExitCodeLauncher(std::vector<DWORD> codes) : codes_(std::move(codes)) {
        SetLaunchHook([this](const LaunchRequest &request) {
            launched.push_back(request);
            LaunchResult result;
            const DWORD code = launched.size() <= codes_.size() ? codes_[launched.size() - 1] : 0;
            std::wstring line = L"cmd.exe /c exit " + std::to_wstring(code);
            const std::wstring app = SystemProgramPath(L"cmd.exe");
            STARTUPINFOW si{sizeof(si)};
            PROCESS_INFORMATION pi{};
            if (CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &si, &pi)) {
                CloseHandle(pi.hThread);
                result.code = 42;
                result.process.reset(pi.hProcess);
            }
            return result;
        });
    }
    ~ExitCodeLauncher() { SetLaunchHook(nullptr); }
    ExitCodeLauncher(const ExitCodeLauncher &) = delete;
    ExitCodeLauncher &operator=(const ExitCodeLauncher &) = delete;

    std::vector<LaunchRequest> launched;

private:
    std::vector<DWORD> codes_;
};

class NetPageTest : public nvtest::ProgramTest {
protected:
    void Roots(bool machineVolatile = false) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        machine_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_LOCAL_MACHINE, L"NM" + wide, machineVolatile);
        user_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_CURRENT_USER, L"NH" + wide);
        ASSERT_TRUE(machine_->overridden() && user_->overridden());
    }
    void Open(const std::string &settings = {}) {
        if (settings.empty())
            Start(nullptr);
        else
            Start(settings);
        PageSwitch(NetworkPage);
    }
    void TearDown() override {
        if (window_) Dispose();
        user_.reset();
        machine_.reset();
    }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    void Click(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void Notify(int id, WORD code) {
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Control(id)));
    }
    void Tab(int tab) {
        HWND tabs = Control(IDC_NET_TABS);
        TabCtrl_SetCurSel(tabs, tab);
        NMHDR header{tabs, static_cast<UINT_PTR>(IDC_NET_TABS), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_NET_TABS, reinterpret_cast<LPARAM>(&header));
    }
    // The user drags a slider and lets go: the trackbar tells the main window.
    void Slide(int id, int position) {
        SendMessageW(Control(id), TBM_SETPOS, TRUE, position);
        SendMessageW(window_, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(Control(id)));
    }
    void Tick(int id, bool on) { SendMessageW(Control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
    bool Ticked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
    int Position(int id) const { return static_cast<int>(SendMessageW(Control(id), TBM_GETPOS, 0, 0)); }
    int Selected(int id) const { return static_cast<int>(SendMessageW(Control(id), CB_GETCURSEL, 0, 0)); }
    std::wstring Text(int id) const {
        wchar_t text[512] = {};
        GetWindowTextW(Control(id), text, 512);
        return text;
    }
    HKEY Machine() const { return machine_->get(); }
    HKEY User() const { return user_->get(); }

    std::unique_ptr<nvtest::PredefKeyScope> machine_, user_;
};

// Stored values, some of the wrong type or size, a key missing: each control shows what the value says.
TEST_F(NetPageTest, StoredValuesShowInTheControls) {
    Roots();
    SetDword(Machine(), kTcpip, L"EnablePMTUDiscovery", 1);
    SetDword(Machine(), kTcpip, L"MTU", 1500);
    SetDword(Machine(), kTcpip, L"TcpWindowSize", 65535);
    SetDword(Machine(), kTcpip, L"DefaultTTL", 255);
    SetDword(Machine(), kTcpip, L"EnableDeadGWDetect", 0x10001); // the low 16 bits count
    SetDword(Machine(), kTcpip, L"Tcp1323Opts", 3);
    SetDword(Machine(), kTcpip, L"MaxDupAcks", 5);
    SetDword(Machine(), kTcpip, L"SynAttackProtect", 2);
    const wchar_t one[] = L"1";
    SetValue(Machine(), kTcpip, L"EnableICMPRedirect", REG_SZ, one, sizeof(one)); // wrong type
    const BYTE shortData[] = {1, 0};
    SetValue(Machine(), kTcpip, L"SackOpts", REG_BINARY, shortData, sizeof(shortData)); // too short
    SetDword(User(), kInternet, L"MaxConnectionsPerServer", 4);
    const wchar_t yes[] = L"y";
    SetValue(Machine(), L"SOFTWARE\\Microsoft\\Ole", L"EnableRemoteConnect", REG_SZ, yes, sizeof(yes));
    // No NetBT key at all: "RandomAdapter" reads as absent.
    Open("[MODEM]\r\nDefault=1\r\nConfig=2\r\n");
    EXPECT_EQ(nvtest::StatusText(0), Net(53)) << "the commands tab comes first";

    struct Row {
        const char *label;
        int id;
        bool ticked;
    };
    const Row rows[] = {
        {"connection radio from the settings", IDC_NET_OPTIMISE, true},
        {"system defaults radio", IDC_NET_DEFAULTS, false},
        {"PMTU discovery", IDC_NET_PMTU, true},
        {"MTU present", IDC_NET_MTU, true},
        {"window present", IDC_NET_RWIN, true},
        {"TTL present", IDC_NET_TTL, true},
        {"dead gateway, low bits 1", IDC_NET_TCP_SWITCH_FIRST + 1, true},
        {"ICMP redirect as text", IDC_NET_TCP_SWITCH_FIRST + 2, false},
        {"Tcp1323Opts present", IDC_NET_TCP1323, true},
        {"duplicate ACKs present", IDC_NET_DUPACKS, true},
        {"SACK too short", IDC_NET_SACK, false},
        {"SYN protection 2", IDC_NET_SYN, true},
        {"one connection value", IDC_NET_CONN, true},
        {"random adapter, key missing", IDC_NET_ADVANCED_SWITCH_FIRST, false},
        {"remote connect y", IDC_NET_ADVANCED_SWITCH_FIRST + 3, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Ticked(row.id), row.ticked);
    }
    EXPECT_EQ(Selected(IDC_NET_CONNECTION), 2);
    EXPECT_EQ(Selected(IDC_NET_MTU_LIST), 4);
    EXPECT_EQ(Position(IDC_NET_RWIN_SLIDER), 32) << "the slider stops at its end";
    EXPECT_EQ(Text(IDC_NET_RWIN_TEXT), Formatted(29, {1460LL, 44LL, 64240LL})) << "the text shows the stored 44";
    EXPECT_EQ(Position(IDC_NET_TTL_SLIDER), 7);
    EXPECT_EQ(Text(IDC_NET_TTL_TEXT), Formatted(30, {224LL}));
    EXPECT_EQ(Selected(IDC_NET_TCP1323_LIST), 2);
    EXPECT_EQ(Position(IDC_NET_DUPACKS_SLIDER), 5);
    EXPECT_EQ(Position(IDC_NET_CONN10_SLIDER), 7) << "the missing one shows 7";
    EXPECT_EQ(Position(IDC_NET_CONN11_SLIDER), 4);
    EXPECT_EQ(Text(IDC_NET_CONN11_TEXT), Formatted(41, {4LL}));
    for (int id : {IDC_NET_CONNECTION, IDC_NET_MTU_LIST, IDC_NET_RWIN_SLIDER, IDC_NET_TTL_TEXT, IDC_NET_TCP1323_LIST,
                   IDC_NET_DUPACKS_SLIDER, IDC_NET_CONN11_SLIDER})
        EXPECT_TRUE(Enabled(id)) << id;

    // Moving the window slider: the text follows the slider, the MSS the MTU list.
    Tab(1);
    EXPECT_EQ(nvtest::StatusText(0), Net(51));
    Slide(IDC_NET_RWIN_SLIDER, 4);
    EXPECT_EQ(Text(IDC_NET_RWIN_TEXT), Formatted(29, {1460LL, 4LL, 5840LL}));
}

// Nothing stored and no settings file: the system defaults, their controls disabled; Apply there has nothing
// to delete and creates no key.
TEST_F(NetPageTest, NothingStoredShowsTheDefaults) {
    Roots();
    Open();
    EXPECT_TRUE(Ticked(IDC_NET_DEFAULTS));
    for (int id : {IDC_NET_CONNECTION, IDC_NET_PMTU, IDC_NET_MTU, IDC_NET_MTU_LIST, IDC_NET_RWIN_SLIDER,
                   IDC_NET_TCP_SWITCH_FIRST})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_NET_OPTIMISE));
    EXPECT_EQ(Text(IDC_NET_RWIN_TEXT), Formatted(29, {536LL, 2LL, 1072LL}));
    EXPECT_EQ(Text(IDC_NET_TTL_TEXT), Formatted(30, {128LL}));
    EXPECT_EQ(Text(IDC_NET_DUPACKS_TEXT), Formatted(39, {3LL}));
    EXPECT_FALSE(Enabled(IDC_NET_TCP1323_LIST));
    EXPECT_EQ(Text(IDC_NET_PROFILE), Net(57)) << "the hint";
    const bool startTicked[] = {true, true, true, false, false}; // the two resets start unticked
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Ticked(IDC_NET_BATCH_FIRST + i), startTicked[i]) << i;

    nvtest::AskRecorder ask(IDYES);
    Tab(1);
    Click(IDC_NET_APPLY);
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[1].text, Net(89));
    EXPECT_FALSE(OpenRegKey(Machine(), kTcpip, KEY_READ)) << "no key made for nothing";
    EXPECT_EQ(ReadSettingInt(L"MODEM", L"Default", -1), 0);
}

// The user moves one slider: Apply writes that value alone (what the page cannot show, and the other tab,
// stay as stored) and saves the old one as an undo set; No writes nothing.
TEST_F(NetPageTest, ApplyWritesOnlyTheChangedValue) {
    Roots();
    SetDword(Machine(), kTcpip, L"MTU", 1400);
    SetDword(Machine(), kTcpip, L"TcpWindowSize", 65535);
    SetDword(Machine(), kTcpip, L"DefaultTTL", 255);
    SetDword(Machine(), kTcpip, L"Tcp1323Opts", 2);
    SetDword(Machine(), kTcpip, L"SynAttackProtect", 1);
    Open("[MODEM]\r\nDefault=1\r\nConfig=0\r\n");
    nvtest::AskRecorder ask(IDYES);
    Tab(2);
    SendMessageW(Control(IDC_NET_SACK), BM_CLICK, 0, 0); // a change waiting on the other tab
    Tab(1);
    Slide(IDC_NET_TTL_SLIDER, 3);
    EXPECT_EQ(Text(IDC_NET_TTL_TEXT), Formatted(30, {96LL}));
    Click(IDC_NET_APPLY);
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[0].text, Net(47));
    EXPECT_EQ(ask.asked[1].text.find(Net(49)), 0u);
    const std::wstring undo = Net(86);
    EXPECT_NE(ask.asked[1].text.find(undo.substr(0, undo.find(L"%s"))), std::wstring::npos) << "an undo set";
    EXPECT_EQ(Dword(Machine(), kTcpip, L"DefaultTTL"), 96u);
    struct Kept {
        const wchar_t *value;
        DWORD number;
    };
    const Kept kept[] = {{L"MTU", 1400}, {L"TcpWindowSize", 65535}, {L"Tcp1323Opts", 2}, {L"SynAttackProtect", 1}};
    for (const Kept &k : kept)
        EXPECT_EQ(Dword(Machine(), kTcpip, k.value), k.number) << std::string(k.value, k.value + wcslen(k.value));
    EXPECT_FALSE(Dword(Machine(), kTcpip, L"EnablePMTUDiscovery")) << "an untouched switch is not created";
    EXPECT_FALSE(Dword(Machine(), kTcpip, L"SackOpts")) << "the other tab is not applied";
    ask.asked.clear();
    Click(IDC_NET_APPLY);
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[1].text, Net(89)) << "a second Apply has nothing to write";

    // The advanced tab keeps its change waiting: Apply there writes it alone.
    Tab(2);
    Click(IDC_NET_APPLY);
    EXPECT_EQ(Dword(Machine(), kTcpip, L"SackOpts"), 1u);
    EXPECT_EQ(Dword(Machine(), kTcpip, L"SynAttackProtect"), 1u);
    EXPECT_EQ(Dword(Machine(), kTcpip, L"Tcp1323Opts"), 2u);

    ask.Answer(IDNO);
    SendMessageW(Control(IDC_NET_SACK), BM_CLICK, 0, 0);
    Click(IDC_NET_APPLY);
    EXPECT_EQ(Dword(Machine(), kTcpip, L"SackOpts"), 1u) << "No writes nothing";
}

// Another MTU chosen under a stored window the slider cannot show: the text tells the window Apply writes.
TEST_F(NetPageTest, WindowTextIsWhatApplyWrites) {
    Roots();
    SetDword(Machine(), kTcpip, L"MTU", 1500);
    SetDword(Machine(), kTcpip, L"TcpWindowSize", 65535);
    Open("[MODEM]\r\nDefault=1\r\n");
    Tab(1);
    SendMessageW(Control(IDC_NET_MTU_LIST), CB_SETCURSEL, 3, 0);
    Notify(IDC_NET_MTU_LIST, CBN_SELCHANGE);
    EXPECT_EQ(Text(IDC_NET_RWIN_TEXT), Formatted(29, {1452LL, 32LL, 46464LL}));
    nvtest::AskRecorder ask(IDYES);
    Click(IDC_NET_APPLY);
    EXPECT_EQ(Dword(Machine(), kTcpip, L"TcpWindowSize"), 46464u);
    EXPECT_EQ(Dword(Machine(), kTcpip, L"MTU"), 1492u);
}

// A stored window or TTL the slider cannot show, removed and then ticked again: the text tells what Apply
// writes.
TEST_F(NetPageTest, RetickedSliderTextIsWhatApplyWrites) {
    Roots();
    SetDword(Machine(), kTcpip, L"MTU", 1500);
    SetDword(Machine(), kTcpip, L"TcpWindowSize", 65535);
    SetDword(Machine(), kTcpip, L"DefaultTTL", 20);
    Open("[MODEM]\r\nDefault=1\r\n");
    Tab(1);
    struct Row {
        const char *label;
        const wchar_t *value;
        int box, text;
        std::wstring shown; // once ticked again
        DWORD written;
    };
    const Row rows[] = {
        {"window 65535", L"TcpWindowSize", IDC_NET_RWIN, IDC_NET_RWIN_TEXT, Formatted(29, {1460LL, 32LL, 46720LL}),
         46720},
        {"TTL 20", L"DefaultTTL", IDC_NET_TTL, IDC_NET_TTL_TEXT, Formatted(30, {32LL}), 32},
    };
    nvtest::AskRecorder ask(IDYES);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        SendMessageW(Control(row.box), BM_CLICK, 0, 0);
        Click(IDC_NET_APPLY);
        EXPECT_FALSE(Dword(Machine(), kTcpip, row.value));
        SendMessageW(Control(row.box), BM_CLICK, 0, 0);
        EXPECT_EQ(Text(row.text), row.shown);
        Click(IDC_NET_APPLY);
        EXPECT_EQ(Dword(Machine(), kTcpip, row.value), row.written);
    }
}

// The connection list and its radio set the presets, Recommended sets each tab's controls without writing,
// and the system defaults delete the tuned values, also those the page cannot show.
TEST_F(NetPageTest, PresetsRecommendedAndSystemDefaults) {
    Roots();
    SetDword(Machine(), kTcpip, L"MTU", 1400);
    SetDword(Machine(), kTcpip, L"EnableICMPRedirect", 0);
    Open("[MODEM]\r\nDefault=2\r\nConfig=0\r\n");
    Tab(1);
    EXPECT_FALSE(Ticked(IDC_NET_DEFAULTS) || Ticked(IDC_NET_OPTIMISE)) << "neither radio";
    SendMessageW(Control(IDC_NET_CONNECTION), CB_SETCURSEL, 2, 0);
    Notify(IDC_NET_CONNECTION, CBN_SELENDOK);
    EXPECT_TRUE(Ticked(IDC_NET_TTL));
    EXPECT_EQ(Position(IDC_NET_TTL_SLIDER), 2);
    EXPECT_EQ(Text(IDC_NET_TTL_TEXT), Formatted(30, {64LL}));
    EXPECT_FALSE(Ticked(IDC_NET_MTU));
    EXPECT_FALSE(Enabled(IDC_NET_MTU_LIST));
    EXPECT_TRUE(Ticked(IDC_NET_TCP_SWITCH_FIRST + 2)) << "ICMP redirect on";
    Click(IDC_NET_OPTIMISE);
    EXPECT_TRUE(Ticked(IDC_NET_OPTIMISE));

    Click(IDC_NET_RECOMMENDED);
    EXPECT_FALSE(Ticked(IDC_NET_TTL));
    EXPECT_EQ(Position(IDC_NET_TTL_SLIDER), 1);
    EXPECT_FALSE(Enabled(IDC_NET_TTL_SLIDER));
    EXPECT_TRUE(Ticked(IDC_NET_TCP_SWITCH_FIRST + 2));
    EXPECT_TRUE(Ticked(IDC_NET_OPTIMISE)) << "the radios stay";
    Tab(2);
    Click(IDC_NET_RECOMMENDED);
    EXPECT_TRUE(Ticked(IDC_NET_TCP1323) && Ticked(IDC_NET_DUPACKS) && Ticked(IDC_NET_SACK) && Ticked(IDC_NET_CONN));
    EXPECT_EQ(Selected(IDC_NET_TCP1323_LIST), 2);
    EXPECT_EQ(Position(IDC_NET_CONN10_SLIDER), 7);
    EXPECT_TRUE(Enabled(IDC_NET_CONN11_SLIDER));
    Tab(0);
    Click(IDC_NET_RECOMMENDED);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Ticked(IDC_NET_BATCH_FIRST + i));
    EXPECT_EQ(Dword(Machine(), kTcpip, L"MTU"), 1400u) << "nothing written before Apply";
    EXPECT_FALSE(Dword(Machine(), kTcpip, L"SackOpts"));

    nvtest::AskRecorder ask(IDYES);
    Tab(1);
    Click(IDC_NET_DEFAULTS);
    EXPECT_FALSE(Enabled(IDC_NET_CONNECTION));
    EXPECT_FALSE(Enabled(IDC_NET_TTL));
    Click(IDC_NET_APPLY);
    EXPECT_FALSE(Dword(Machine(), kTcpip, L"MTU"));
    EXPECT_FALSE(Dword(Machine(), kTcpip, L"EnableICMPRedirect"));
    EXPECT_FALSE(Dword(Machine(), kTcpip, L"SackOpts")) << "the advanced tab is not applied with it";
    EXPECT_EQ(ReadSettingInt(L"MODEM", L"Default", -1), 0);
    EXPECT_EQ(ReadSettingInt(L"MODEM", L"Config", -1), 2);
}

// Keys that cannot be made: the values are named in the message, never told as written, and the next Apply
// tries them again.
TEST_F(NetPageTest, WriteFailuresAreTold) {
    Roots(true);
    Open();
    nvtest::AskRecorder ask(IDYES);
    Tab(2);
    SendMessageW(Control(IDC_NET_SACK), BM_CLICK, 0, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Click(IDC_NET_APPLY);
        ASSERT_EQ(ask.asked.size(), 2u * (attempt + 1));
        const nvtest::AskedBox box = ask.asked.back();
        EXPECT_NE(box.text.find(Formatted(87, {1LL})), std::wstring::npos);
        EXPECT_NE(box.text.find(Net(33) + L" (1021)"), std::wstring::npos);
        EXPECT_EQ(box.text.find(Net(49)), std::wstring::npos) << "not told as done";
        EXPECT_EQ(box.caption, Net(90));
    }
}

// The command buttons and Apply of the commands tab reach the launch seam only: the key display waits for a
// typed name and quotes it, the question names the ticked resets, No runs nothing, and a failing command is
// named in the message.
TEST_F(NetPageTest, CommandsGoThroughTheLaunchSeam) {
    Roots();
    Open();
    nvtest::AskRecorder ask(IDYES);
    {
        nvtest::LaunchRecorder recorder;
        Click(IDC_NET_COMMAND_FIRST);
        ASSERT_EQ(ask.asked.size(), 1u);
        EXPECT_EQ(ask.asked[0].text, Net(72)) << "the hint is still there";
        EXPECT_TRUE(recorder.launched.empty());
    }
    Notify(IDC_NET_PROFILE, EN_SETFOCUS);
    EXPECT_EQ(Text(IDC_NET_PROFILE), L"");

    const std::wstring netsh = SystemProgramPath(L"netsh.exe");
    struct Row {
        const char *label;
        std::wstring profile;
        std::wstring parameters; // empty: refused
    };
    const Row rows[] = {
        {"ampersand stays in the name", L"AT&T Wi-Fi",
         L"/T:97 /K \"\"" + netsh + L"\" wlan show profile name=\"AT&T Wi-Fi\" key=clear\""},
        {"quote", L"x\" & calc & \"", L""},
        {"percent", L"%PATH%", L""},
        {"empty", L"", L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        nvtest::LaunchRecorder recorder;
        ask.asked.clear();
        SetWindowTextW(Control(IDC_NET_PROFILE), row.profile.c_str());
        Click(IDC_NET_COMMAND_FIRST);
        if (row.parameters.empty()) {
            EXPECT_TRUE(recorder.launched.empty());
            ASSERT_EQ(ask.asked.size(), 1u);
            EXPECT_EQ(ask.asked[0].text, Net(75));
            continue;
        }
        EXPECT_TRUE(ask.asked.empty());
        ASSERT_EQ(recorder.launched.size(), 1u);
        EXPECT_EQ(recorder.launched[0].file, SystemProgramPath(L"cmd.exe"));
        EXPECT_EQ(recorder.launched[0].parameters, row.parameters);
    }

    {
        nvtest::LaunchRecorder recorder;
        Click(IDC_NET_MODEM);
        ASSERT_EQ(recorder.launched.size(), 1u);
        EXPECT_EQ(recorder.launched[0].file, SystemProgramPath(L"control.exe"));
        EXPECT_EQ(recorder.launched[0].parameters, L"modem.cpl");
        EXPECT_TRUE(recorder.launched[0].direct);
    }

    // The IP reset ticked as well: the question names it (and not the Winsock reset); No runs nothing.
    Tick(IDC_NET_BATCH_FIRST + 3, true);
    ask.asked.clear();
    ask.Answer(IDNO);
    {
        nvtest::LaunchRecorder recorder;
        Click(IDC_NET_APPLY);
        ASSERT_EQ(ask.asked.size(), 1u);
        EXPECT_NE(ask.asked[0].text.find(Net(77)), std::wstring::npos);
        EXPECT_NE(ask.asked[0].text.find(Net(78)), std::wstring::npos);
        EXPECT_EQ(ask.asked[0].text.find(Net(79)), std::wstring::npos);
        EXPECT_TRUE(recorder.launched.empty());
    }

    ask.Answer(IDYES);
    struct Run {
        const char *label;
        std::vector<DWORD> codes;
        std::wstring message; // the start of the closing message
    };
    const Run runs[] = {
        {"all succeed", {0, 0, 0, 0}, Net(49)},
        {"the NetBIOS refresh fails",
         {0, 0, 3, 0},
         Formatted(81, {1LL}) + L"\n- " + Net(67) + L": " + Formatted(82, {3LL})},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.label);
        ask.asked.clear();
        ExitCodeLauncher launcher(run.codes);
        Click(IDC_NET_APPLY);
        ASSERT_EQ(launcher.launched.size(), 4u) << "the three ticked by default and the IP reset";
        EXPECT_EQ(launcher.launched[0].parameters,
                  L"/T:97 /C \"\"" + SystemProgramPath(L"ipconfig.exe") + L"\" /flushdns\"");
        EXPECT_EQ(launcher.launched[3].parameters, L"/T:97 /C \"\"" + netsh + L"\" int ip reset\"");
        ASSERT_EQ(ask.asked.size(), 2u);
        EXPECT_EQ(ask.asked[1].text.find(run.message), 0u);
    }

    // Commands that do not start are told so.
    ask.asked.clear();
    nvtest::LaunchRecorder missing(2);
    Click(IDC_NET_APPLY);
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_NE(ask.asked[1].text.find(Net(63) + L": " + Net(83)), std::wstring::npos);
    EXPECT_EQ(ask.asked[1].caption, Net(84));

    // Restart goes to the shell's question; No restarts nothing.
    ask.asked.clear();
    ask.Answer(IDNO);
    Click(IDC_NET_RESTART);
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0].text, LanguageText(L"MAINPAGE", 113));
}

} // namespace
