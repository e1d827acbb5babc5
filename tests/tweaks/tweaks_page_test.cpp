// The System Tweaks page in the program, driven by commands: sub-pages and tabs choose the view, the
// switches show the stored state, Apply writes only what the user changed and says what failed, and the
// session buttons go through their seams. The machine, user and users roots of the test process are turned
// onto scratch keys, so the page reads and writes nothing of the prefix's own there; Wine's classes root is
// not reached by an override, so no test here changes a switch of that root.
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "res/resource.h"
#include "shell/pages.h"
#include "support/ask_recorder.h"
#include "support/launch_recorder.h"
#include "support/predef_key_scope.h"
#include "support/program_fixture.h"
#include "tweaks/drivers.h"
#include "tweaks/family_views.h"
#include "tweaks/repair.h"
#include "tweaks/tweak_views.h"
#include "tweaks/tweaks_page.h"
#include "ui/text_ctrl.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace nv;

namespace {

// The current user's Explorer policy key, shared by the start menu, Explorer policy and autoplay
// checks.
constexpr wchar_t kPolExp[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// nullopt when the key or the value is missing, so a test can tell "not created" from a stored 0.
std::optional<DWORD> Dword(HKEY root, const std::wstring &path, const wchar_t *value) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    return key ? ReadRegDword(key.get(), value) : std::nullopt;
}

// ASSERT_TRUE inside a void helper only leaves the helper; the calling test carries on.
void SetDword(HKEY root, const std::wstring &path, const wchar_t *value, DWORD number) {
    UniqueKey key = CreateRegKey(root, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    WriteRegDword(key.get(), value, number);
}

// The raw value, type and bytes, for checks of exact size or binary contents.
std::optional<RegValue> Value(HKEY root, const std::wstring &path, const wchar_t *value) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    return key ? ReadRegValue(key.get(), value) : std::nullopt;
}

// Each test calls Roots before Start, so the page's first reads already land on the scratch keys.
class TweaksPageTest : public nvtest::ProgramTest {
protected:
    // The roots go onto scratch keys before the page is built; `machineVolatile` makes every key that the
    // page would create under the machine root fail.
    void Roots(bool machineVolatile = false) {
        // The test name gives each test scratch keys of its own, one per root, under the prefixes
        // M, C, U and H.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        machine_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_LOCAL_MACHINE, L"M" + wide, machineVolatile);
        classes_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_CLASSES_ROOT, L"C" + wide);
        users_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_USERS, L"U" + wide);
        user_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_CURRENT_USER, L"H" + wide);
        ASSERT_TRUE(machine_->overridden() && classes_->overridden() && users_->overridden() && user_->overridden());
    }
    // Hooks and the session id override are reset first. The window is closed while the roots
    // still point at the scratch keys, and the roots then come back in reverse order.
    void TearDown() override {
        SetExitWindowsHook({});
        SetOwnSessionIdForTests(static_cast<DWORD>(-1));
        if (window_) Dispose();
        user_.reset();
        users_.reset();
        classes_.reset();
        machine_.reset();
    }
    // Sends a click as WM_COMMAND with BN_CLICKED to the page window.
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    // Sub-page 1 to 7, then a tab of it.
    void Choose(int subPage, int tab) {
        // Sub-page ids run on from IDC_TWEAKS_CATEGORIES_FIRST, so sub-page 6 is that id plus 5.
        Command(IDC_TWEAKS_CATEGORIES_FIRST + subPage - 1);
        static const int kTabs[] = {IDC_TWEAK_TABS1, IDC_TWEAK_TABS2, IDC_TWEAK_TABS3, IDC_TWEAK_TABS4,
                                    IDC_TWEAK_TABS5, IDC_TWEAK_TABS6, IDC_TWEAK_TABS7};
        const int id = kTabs[subPage - 1];
        // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the notification is sent by hand; otherwise
        // the page would never switch the view.
        TabCtrl_SetCurSel(Control(id), tab);
        NMHDR header{Control(id), static_cast<UINT_PTR>(id), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
    }
    bool Ticked(TweakView view, int row) const { return SwitchTicked(view, row); }
    void Click(TweakView view, int row, bool firstOfPair = false) {
        // With firstOfPair set, the id is moved by kFirstRadioOffset to the pair's first button.
        // Without it, the switch's own id is clicked.
        const int id = SwitchId(view, row) + (firstOfPair ? kFirstRadioOffset : 0);
        SendMessageW(Control(id), BM_CLICK, 0, 0);
    }
    static bool Shown(HWND control) { return IsWindowVisible(control) != FALSE; }

    std::unique_ptr<nvtest::PredefKeyScope> machine_, classes_, users_, user_;
};

TEST_F(TweaksPageTest, SubPagesAndTabsChooseTheViewApplyAndStatus) {
    Roots();
    Start(nullptr);
    WNDCLASSEXW painter{sizeof(painter)};
    // The window class must exist before any view that uses the text painter is built.
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kUserTextCtrlClassName, &painter))
        << "the text painters are registered at start-up";
    // No view is current before the page has been shown once.
    EXPECT_EQ(CurrentTweakView(), TweakView::None);
    PageSwitch(TweaksPage);
    // The first showing opens sub-page 1 on its first tab.
    EXPECT_EQ(CurrentTweakView(), TweakView::DesktopIcons);
    EXPECT_TRUE(Shown(Control(IDC_TWEAK_TABS1)));
    EXPECT_TRUE(Shown(Control(SwitchId(TweakView::DesktopIcons, 0))));
    EXPECT_TRUE(SendMessageW(Control(IDC_TWEAK_ICON_FIRST + 1), STM_GETICON, 0, 0)) << "the shell's icon of Computer";
    EXPECT_EQ(nvtest::StatusText(0), LanguageText(L"TWEAK", 264));

    struct Row {
        const char *label;
        int subPage, tab;
        TweakView view;
        int status0;
        bool apply;
    };
    // status0 is the TWEAK text expected in status part 0 for the row's sub-page. apply says
    // whether Apply is enabled on the row's view.
    const Row rows[] = {
        {"association fixes have no writer", 1, 1, TweakView::AssociationFix, 264, false},
        {"OneDrive", 1, 2, TweakView::OneDrive, 264, true},
        {"owner: an editor Apply writes", 2, 0, TweakView::Identity, 241, true},
        {"shell", 3, 0, TweakView::Shell, 242, true},
        {"screen savers", 3, 2, TweakView::ScreenSavers, 242, false},
        {"autoplay", 4, 1, TweakView::Autorun, 246, true},
        {"start menu", 5, 0, TweakView::StartMenu, 248, true},
        {"printing policy", 6, 3, TweakView::PrintingPolicy, 249, true},
        {"applets: Apply writes the hidden ones", 7, 0, TweakView::ControlPanel, 250, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        Choose(row.subPage, row.tab);
        EXPECT_EQ(CurrentTweakView(), row.view);
        EXPECT_EQ(nvtest::StatusText(0), LanguageText(L"TWEAK", row.status0));
        EXPECT_EQ(IsWindowEnabled(Control(IDC_TWEAK_APPLY)) != FALSE, row.apply);
        EXPECT_TRUE(Shown(Control(IDC_TWEAK_GROUP_FIRST + static_cast<int>(row.view))));
        // The tab control of sub-page 1 may be visible only in the sub-page 1 rows.
        EXPECT_FALSE(Shown(Control(IDC_TWEAK_TABS1)) && row.subPage != 1) << "one sub-page at a time";
    }
    // The page's frame lies under the shown tab control, which lies under its view's controls.
    const auto below = [](HWND upper, HWND lower) {
        // GW_HWNDNEXT walks downward in z-order, so reaching lower means it lies beneath upper.
        for (HWND next = GetWindow(upper, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
            if (next == lower) return true;
        return false;
    };
    EXPECT_TRUE(below(Control(IDC_TWEAK_TABS6), Control(IDC_TWEAKS_FIRST_VIEW)));
    EXPECT_TRUE(below(Control(SwitchId(TweakView::PrintingPolicy, 0)), Control(IDC_TWEAK_TABS6)));
    // The sub-page keeps its tab: back on sub-page 6, the printing view is still the one.
    Command(IDC_TWEAKS_CATEGORIES_FIRST + 5);
    // Choosing the sub-page without a tab restores its last tab, not its first.
    EXPECT_EQ(CurrentTweakView(), TweakView::PrintingPolicy);
    // Leaving the page hides its controls; coming back shows the last view, not the first one.
    PageSwitch(HomePage);
    EXPECT_FALSE(Shown(Control(IDC_TWEAK_TABS6)));
    PageSwitch(TweaksPage);
    EXPECT_EQ(CurrentTweakView(), TweakView::PrintingPolicy);
}

// Values the user never touched survive an Apply of their view: a scancode map of the user's own, a name of
// the computer's own, a stronger anonymous restriction, a drive mask and the autorun bit 0x80.
TEST_F(TweaksPageTest, ApplyWritesOnlyWhatTheUserChanged) {
    Roots();
    // A binary value of the user's own. Only its bytes matter here: they must come back unchanged
    // after an Apply of its view.
    const BYTE map[] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x1D, 0, 0x3A, 0, 0, 0, 0, 0};
    {
        UniqueKey key =
            CreateRegKey(machine_->get(), L"SYSTEM\\CurrentControlSet\\Control\\Keyboard Layout", KEY_ALL_ACCESS);
        RegSetValueExW(key.get(), L"Scancode Map", 0, REG_BINARY, map, sizeof(map));
    }
    // A 2, not the 1 that the network box writes, so the box reads unticked and the value must
    // survive.
    SetDword(machine_->get(), L"SYSTEM\\CurrentControlSet\\Control\\LSA", L"RestrictAnonymous", 2);
    SetDword(user_->get(), kPolExp, L"NoDrives", 0x0000000C);
    // Every bit set, so all seven autoplay boxes read ticked.
    SetDword(user_->get(), kPolExp, L"NoDriveTypeAutoRun", 0xFF);
    Start(nullptr);
    PageSwitch(TweaksPage);
    // Every question is answered Yes and recorded.
    nvtest::AskRecorder ask(IDYES);

    Choose(5, 0); // start menu
    EXPECT_TRUE(Ticked(TweakView::StartMenu, 8)) << "a map of the user's own shows ticked";
    // The only change is row 0, so Apply may write only that switch's value.
    Click(TweakView::StartMenu, 0);
    Command(IDC_TWEAK_APPLY);
    // Apply asks twice: first the confirmation, text 233, then the closing message, which starts
    // with text 235.
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[0].text, LanguageText(L"TWEAK", 233));
    EXPECT_EQ(ask.asked[1].text.find(LanguageText(L"TWEAK", 235)), 0u);
    EXPECT_EQ(ask.asked[1].text.find(LanguageText(L"TWEAK", 341).substr(3)), std::wstring::npos) << "no failures";
    EXPECT_EQ(Dword(user_->get(), kPolExp, L"NoStartMenuPinnedList"), 1u);
    const std::optional<RegValue> kept =
        Value(machine_->get(), L"SYSTEM\\CurrentControlSet\\Control\\Keyboard Layout", L"Scancode Map");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->data, std::vector<BYTE>(map, map + sizeof(map)));
    EXPECT_FALSE(Value(user_->get(), kPolExp, L"NoUserNameInStartMenu")) << "an untouched switch is not created";

    Choose(6, 2); // network policy
    EXPECT_FALSE(Ticked(TweakView::NetworkPolicy, 6)) << "RestrictAnonymous 2 is not the box's 1";
    Click(TweakView::NetworkPolicy, 0);
    Command(IDC_TWEAK_APPLY);
    // The box was not clicked, so Apply leaves RestrictAnonymous at 2, while row 0 wrote
    // NoNetSetup.
    EXPECT_EQ(Dword(machine_->get(), L"SYSTEM\\CurrentControlSet\\Control\\LSA", L"RestrictAnonymous"), 2u);
    EXPECT_EQ(Dword(user_->get(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network", L"NoNetSetup"),
              1u);

    Choose(6, 1); // explorer policy
    // The box reads ticked from the seeded NoDrives mask.
    EXPECT_TRUE(Ticked(TweakView::ExplorerPolicy, 2));
    Click(TweakView::ExplorerPolicy, 0);
    Command(IDC_TWEAK_APPLY);
    EXPECT_EQ(Dword(user_->get(), kPolExp, L"NoDrives"), 0x0000000Cu) << "the drive mask of the user's own";

    Choose(4, 1); // autoplay
    for (int row = 0; row < 7; ++row)
        EXPECT_TRUE(Ticked(TweakView::Autorun, row));
    Click(TweakView::Autorun, 2);
    Command(IDC_TWEAK_APPLY);
    // Unticking row 2 clears its bit: 0xFF with 0x04 removed is 0xFB.
    EXPECT_EQ(Dword(user_->get(), kPolExp, L"NoDriveTypeAutoRun"), 0xFBu) << "bit 0x80 stays, bit 0x04 goes";

    // No, and nothing is written.
    ask.Answer(IDNO);
    // Clicking again would tick the box back; with No, the stored value stays 0xFB.
    Click(TweakView::Autorun, 2);
    Command(IDC_TWEAK_APPLY);
    EXPECT_EQ(Dword(user_->get(), kPolExp, L"NoDriveTypeAutoRun"), 0xFBu);
}

// The fonts and the maker's editor: Defaults and Apply write only the fonts whose size changed, each as a
// whole record; a cancelled logo choice changes nothing; a long value nobody touched survives an Apply.
TEST_F(TweaksPageTest, FontsAndEditorsWriteOnlyWhatTheUserChanged) {
    Roots();
    constexpr wchar_t kMetrics[] = L"Control Panel\\Desktop\\WindowMetrics";
    constexpr wchar_t kOem[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OEMInformation";
    // A LOGFONTW with the given height and weight 400, cut or zero-filled to size bytes. 30 bytes
    // is shorter than a LOGFONTW.
    const auto record = [](LONG height, size_t size) {
        LOGFONTW font{};
        font.lfHeight = height;
        font.lfWeight = 400;
        std::vector<BYTE> bytes(size);
        memcpy(bytes.data(), &font, std::min(size, sizeof(font)));
        return bytes;
    };
    {
        UniqueKey key = CreateRegKey(user_->get(), kMetrics, KEY_ALL_ACCESS);
        const std::pair<const wchar_t *, std::vector<BYTE>> fonts[] = {{L"CaptionFont", record(-12, sizeof(LOGFONTW))},
                                                                       {L"MenuFont", record(16, sizeof(LOGFONTW))},
                                                                       {L"MessageFont", record(-10, sizeof(LOGFONTW))},
                                                                       {L"SmCaptionFont", record(-12, 30)}};
        for (const auto &[name, bytes] : fonts)
            RegSetValueExW(key.get(), name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        UniqueKey oem = CreateRegKey(machine_->get(), kOem, KEY_ALL_ACCESS);
        const std::wstring longMaker(1100, L'm');
        WriteRegText(oem.get(), L"Manufacturer", longMaker);
        WriteRegText(oem.get(), L"Logo", L"C:\\nowhere\\logo.bmp");
    }
    Start(nullptr);
    PageSwitch(TweaksPage);
    nvtest::AskRecorder ask(IDYES);

    Choose(1, 3); // font sizes
    const auto position = [&](int row) {
        return SendMessageW(Control(IDC_TWEAK_FONT_SLIDER_FIRST + row), TBM_GETPOS, 0, 0);
    };
    // The caption's -12 shows as position 3 and the message font's -10 as 2.
    EXPECT_EQ(position(0), 3);
    EXPECT_EQ(position(1), 18) << "a positive height shows the largest size";
    EXPECT_EQ(position(2), 2);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_TWEAK_FONT_SLIDER_FIRST + 3))) << "a short record is no font";
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_TWEAK_APPLY)));
    // Defaults puts the menu slider back at position 3, labelled 9 through text 313.
    Command(IDC_TWEAK_FONTS_DEFAULTS);
    EXPECT_EQ(position(1), 3);
    EXPECT_EQ(ItemText(window_, IDC_TWEAK_FONT_VALUE_FIRST + 1),
              FormatText(LanguageText(L"TWEAK", 313), {FormatArg(9LL)}));
    // Apply writes MenuFont and MessageFont as -12. CaptionFont already had that size and keeps
    // its exact bytes; the short SmCaptionFont record is left as it was.
    Command(IDC_TWEAK_APPLY);
    // lfHeight is the first LOGFONTW field, so the first four bytes of the record are the height.
    const auto height = [&](const wchar_t *name) {
        const std::optional<RegValue> value = Value(user_->get(), kMetrics, name);
        LONG number = 0;
        if (value && value->data.size() >= sizeof(number)) memcpy(&number, value->data.data(), sizeof(number));
        return number;
    };
    EXPECT_EQ(height(L"MenuFont"), -12) << "the whole height field";
    EXPECT_EQ(height(L"MessageFont"), -12);
    EXPECT_EQ(Value(user_->get(), kMetrics, L"CaptionFont")->data, record(-12, sizeof(LOGFONTW)));
    // CaptionHeight is absent while MenuHeight is present: a metric is written only together with
    // a font that changed.
    EXPECT_FALSE(Value(user_->get(), kMetrics, L"CaptionHeight")) << "an unchanged font writes no metrics";
    ASSERT_TRUE(Value(user_->get(), kMetrics, L"MenuHeight"));
    EXPECT_EQ(Value(user_->get(), kMetrics, L"SmCaptionFont")->data, record(-12, 30));

    Choose(2, 2); // maker
    // The maker view's boxes start 19 past the first text box; +5 is the logo box, and +1 further
    // down is the model.
    const int logoBox = IDC_TWEAK_TEXT_EDIT_FIRST + 19 + 5;
    EXPECT_EQ(ItemText(window_, logoBox), L"C:\\nowhere\\logo.bmp");
    // The hook returns false, like a Cancel in the open dialog.
    SetOpenFileHook([](OPENFILENAMEW &) { return false; });
    Command(IDC_TWEAK_TEXT_BROWSE_FIRST + 12);
    SetOpenFileHook({});
    EXPECT_EQ(ItemText(window_, logoBox), L"C:\\nowhere\\logo.bmp") << "Cancel changes nothing";
    // The logo file does not exist, yet the preview still holds a bitmap.
    EXPECT_TRUE(SendMessageW(Control(IDC_TWEAK_OEM_PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0)) << "the placeholder";
    SetWindowTextW(Control(IDC_TWEAK_TEXT_EDIT_FIRST + 19 + 1), L"Model 7");
    Command(IDC_TWEAK_APPLY);
    const std::optional<RegValue> maker = Value(machine_->get(), kOem, L"Manufacturer");
    ASSERT_TRUE(maker);
    // 1100 characters plus the NUL. The value was not cut to a box's limit, because its box was
    // not changed.
    EXPECT_EQ(maker->data.size(), 1101u * sizeof(wchar_t)) << "a long value nobody touched is kept whole";
    EXPECT_TRUE(Value(machine_->get(), kOem, L"Model"));
    // Model was typed and written; Logo stays even though its file is missing.
    EXPECT_TRUE(Value(machine_->get(), kOem, L"Logo"));
}

// The driver list of a scratch INF folder: "older versions" selects by catalog, and removing a package
// starts the system's tool through cmd with the package name quoted; a name cmd cannot be given safely is
// refused. The applet list starts from both hidden stores, and Apply writes only the changed applet.
TEST_F(TweaksPageTest, DriverPackagesAndAppletsGoThroughTheirSeams) {
    Roots();
    const std::wstring folder = nvtest::ScratchFolderOfTest(L"pageinf") + L"\\";
    nvtest::WriteBytes(folder + L"oem1.inf",
                       "[Version]\r\nClass=Net\r\nCatalogFile=a.cat\r\nDriverVer=1/1/2020,1.0.0.0\r\n");
    nvtest::WriteBytes(folder + L"oem2.inf",
                       "[Version]\r\nClass=Net\r\nCatalogFile=a.cat\r\nDriverVer=1/1/2021,2.0.0.0\r\n");
    // A package name with a percent sign, used below for the refused removal.
    nvtest::WriteBytes(folder + L"oem%PATH%.inf", "[Version]\r\nClass=Odd\r\n");
    CreateDirectoryW((folder + L"system").c_str(), nullptr);
    nvtest::WriteBytes(folder + L"system\\desk.cpl", "MZ");
    nvtest::WriteBytes(folder + L"system\\mouse.cpl", "MZ");
    // Two applet stores: control.ini in the scratch folder and the current user's registry.
    // mouse.cpl starts hidden in the file.
    const AppletStores stores{folder + L"control.ini", HKEY_CURRENT_USER};
    nvtest::WriteBytes(stores.controlIni, "[don't load]\r\nmouse.cpl=yes\r\n");
    // The page reads INF files and applets from the scratch folder; the real places are restored
    // at the end.
    SetDriverPlaces(folder, stores, {folder + L"system"});
    Start(nullptr);
    PageSwitch(TweaksPage);
    nvtest::AskRecorder ask(IDYES);
    nvtest::LaunchRecorder launches;

    Choose(4, 3); // drivers
    HWND list = Control(IDC_TWEAK_DRIVERS_LIST);
    // Pumps messages until the list holds the three INF files.
    ASSERT_TRUE(nvtest::PumpUntil([&] { return ListView_GetItemCount(list) == 3; }));
    Command(IDC_TWEAK_DRIVERS_OLDER);
    ASSERT_EQ(ListView_GetSelectedCount(list), 1u);
    const int older = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    wchar_t name[64] = L"";
    ListView_GetItemText(list, older, 0, name, 64);
    EXPECT_STREQ(name, L"oem1.inf");
    Command(IDC_TWEAK_DRIVERS_REMOVE);
    ASSERT_EQ(launches.launched.size(), 1u);
    EXPECT_EQ(launches.launched[0].file, SystemProgramPath(L"cmd.exe"));
    // /K keeps the console open after pnputil ends, and /T:97 sets its colours. The package name
    // reaches cmd in quotes.
    EXPECT_EQ(launches.launched[0].parameters, L"/T:97 /K " + SystemProgramPath(L"pnputil.exe") + L" -d \"oem1.inf\"");
    for (int item = 0; item < ListView_GetItemCount(list); ++item) {
        ListView_GetItemText(list, item, 0, name, 64);
        // Selects only the percent-named package, so the next removal concerns that one alone.
        ListView_SetItemState(list, item, wcscmp(name, L"oem%PATH%.inf") == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    const size_t asked = ask.asked.size();
    Command(IDC_TWEAK_DRIVERS_REMOVE);
    EXPECT_EQ(launches.launched.size(), 1u) << "a name with a percent sign never reaches cmd";
    EXPECT_EQ(ask.asked.size(), asked + 1) << "and the user is told";

    Choose(7, 0); // applets
    HWND applets = Control(IDC_TWEAK_APPLETS_LIST);
    ASSERT_TRUE(nvtest::PumpUntil([&] { return ListView_GetItemCount(applets) == 2; }));
    for (int item = 0; item < 2; ++item) {
        ListView_GetItemText(applets, item, 0, name, 64);
        // desk.cpl lists ticked; mouse.cpl lists unticked because control.ini hides it.
        EXPECT_EQ(ListView_GetCheckState(applets, item) != FALSE, wcscmp(name, L"desk.cpl") == 0)
            << "mouse.cpl is hidden";
        if (wcscmp(name, L"desk.cpl") == 0) ListView_SetCheckState(applets, item, FALSE);
    }
    Command(IDC_TWEAK_APPLY);
    wchar_t text[16] = L"";
    // Unticking desk.cpl hides it in both stores: control.ini's [don't load] section and a 6-byte
    // value under the user's Control Panel\don't load.
    GetPrivateProfileStringW(L"don't load", L"mouse.cpl", L"-", text, 16, stores.controlIni.c_str());
    EXPECT_STREQ(text, L"yes") << "the applet hidden before stays hidden";
    GetPrivateProfileStringW(L"don't load", L"desk.cpl", L"-", text, 16, stores.controlIni.c_str());
    EXPECT_STREQ(text, L"yes");
    EXPECT_EQ(Value(user_->get(), L"Control Panel\\don't load", L"desk.cpl")->data.size(), 6u);
    SetDriverPlaces(InfFolder(), DefaultAppletStores(), AppletFolders());
    nvtest::RemoveTree(folder.substr(0, folder.size() - 1));
}

// Keys that cannot be created: the switches are counted and named in the closing message.
TEST_F(TweaksPageTest, FailuresAreNamedInTheMessage) {
    // Every key the page would create under the machine root now fails.
    Roots(true);
    Start(nullptr);
    PageSwitch(TweaksPage);
    nvtest::AskRecorder ask(IDYES);
    Choose(4, 4); // hardware
    // Three boxes are clicked. The message names two failures, texts 137 and 142, with error 1021
    // (the Win32 error for a key that cannot be created under a volatile parent); the third
    // switch, 140, is written under the user root.
    Click(TweakView::Hardware, 1);
    Click(TweakView::Hardware, 4);
    Click(TweakView::Hardware, 6);
    Command(IDC_TWEAK_APPLY);
    ASSERT_EQ(ask.asked.size(), 2u);
    const std::wstring &message = ask.asked[1].text;
    EXPECT_NE(message.find(L"2 "), std::wstring::npos) << "two switches failed";
    EXPECT_NE(message.find(LanguageText(L"TWEAK", 137)), std::wstring::npos);
    EXPECT_NE(message.find(LanguageText(L"TWEAK", 142)), std::wstring::npos);
    EXPECT_NE(message.find(L"(1021)"), std::wstring::npos);
    EXPECT_EQ(message.find(LanguageText(L"TWEAK", 140)), std::wstring::npos) << "the user's switch was written";
    EXPECT_EQ(message.find(LanguageText(L"TWEAK", 235)), std::wstring::npos) << "not told that all were written";
    // The message starts with text 345 formatted with a count of 1.
    EXPECT_EQ(message.find(FormatText(LanguageText(L"TWEAK", 345), {FormatArg(1LL)})), 0u) << "one was written";
    EXPECT_EQ(ask.asked[1].caption, LanguageText(L"TWEAK", 346));
    EXPECT_EQ(Dword(user_->get(), kPolExp, L"NoCDBurning"), 1u);
}

// Reading never writes: the OneDrive policy stays missing and shows the first button; the long-path texts
// follow the pair; a missing boot file leaves its boxes disabled.
TEST_F(TweaksPageTest, SpecialViewsReadWithoutWriting) {
    Roots();
    // The date value is 0 and no seconds value exists; the tray clock rows below read from this.
    SetDword(user_->get(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
             L"ShowSystrayDateTimeValueName", 0);
    Start(nullptr);
    PageSwitch(TweaksPage);
    // Showing the page reads the OneDrive policy without creating its key.
    EXPECT_FALSE(OpenRegKey(machine_->get(), L"SOFTWARE\\Policies\\Microsoft\\Windows\\OneDrive", KEY_READ));
    EXPECT_FALSE(Control(SwitchId(TweakView::OneDrive, 0))) << "a view's controls are made when it is first shown";
    Choose(1, 2);
    EXPECT_FALSE(Ticked(TweakView::OneDrive, 0));
    // With the policy missing, the pair's first button is the checked one.
    EXPECT_EQ(IsDlgButtonChecked(window_, SwitchId(TweakView::OneDrive, 0) + kFirstRadioOffset),
              static_cast<UINT>(BST_CHECKED));

    // The clock's previews follow its pairs at once.
    Choose(1, 5);
    EXPECT_FALSE(Ticked(TweakView::TrayClock, 0)) << "no seconds value: the seconds are hidden";
    EXPECT_TRUE(Ticked(TweakView::TrayClock, 1)) << "date value 0 chooses the second button";
    // The pixels a preview shows (its bitmap is a DIB section of 340 x 46).
    const auto picture = [&](int id) {
        BITMAP info{};
        GetObjectW(reinterpret_cast<HBITMAP>(SendMessageW(Control(id), STM_GETIMAGE, IMAGE_BITMAP, 0)), sizeof(info),
                   &info);
        // Anything other than the 340-pixel DIB gives an empty string, so no pixel bits are read
        // from another image.
        if (info.bmWidth != 340 || !info.bmBits) return std::string();
        // 46 rows of bmWidthBytes each.
        return std::string(static_cast<const char *>(info.bmBits), static_cast<size_t>(info.bmWidthBytes) * 46);
    };
    const std::string hidden = picture(IDC_TWEAK_SECONDS_PICTURE);
    ASSERT_FALSE(hidden.empty());
    EXPECT_NE(picture(IDC_TWEAK_DATE_PICTURE), hidden) << "the date is hidden: the time alone";
    // Ticking seconds changes the picture. Choosing the pair's first button gives back exactly the
    // first bits.
    Click(TweakView::TrayClock, 0);
    EXPECT_NE(picture(IDC_TWEAK_SECONDS_PICTURE), hidden);
    Click(TweakView::TrayClock, 0, true);
    EXPECT_EQ(picture(IDC_TWEAK_SECONDS_PICTURE), hidden);

    nvtest::AskRecorder ask(IDYES);
    Choose(1, 6); // long paths
    EXPECT_TRUE(Shown(Control(IDC_TWEAK_PATHS_OFF_STATE)));
    EXPECT_FALSE(Shown(Control(IDC_TWEAK_PATHS_ON_STATE)));
    wchar_t first[200] = {};
    GetWindowTextW(Control(SwitchId(TweakView::LongPaths, 0) + kFirstRadioOffset), first, 200);
    EXPECT_EQ(first, LanguageText(L"TWEAK", 335)) << "the pair's first button, not its description";
    Click(TweakView::LongPaths, 0);
    EXPECT_FALSE(Shown(Control(IDC_TWEAK_PATHS_OFF_STATE)));
    EXPECT_TRUE(Shown(Control(IDC_TWEAK_PATHS_ON_STATE)));
    Command(IDC_TWEAK_APPLY);
    EXPECT_EQ(Dword(machine_->get(), L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"LongPathsEnabled"), 1u);

    Choose(4, 2); // boot options
    // The boot checks run only when no boot file exists.
    if (GetFileAttributesW(L"c:\\msdos.sys") == INVALID_FILE_ATTRIBUTES) {
        EXPECT_FALSE(IsWindowEnabled(Control(SwitchId(TweakView::BootOptions, 0))));
        EXPECT_EQ(GetWindowTextLengthW(Control(IDC_TWEAK_BOOT_MISSING)) > 0, true);
        Command(IDC_TWEAK_APPLY);
        EXPECT_EQ(GetFileAttributesW(L"c:\\msdos.sys"), INVALID_FILE_ATTRIBUTES) << "Apply makes no file";
    }
}

// Restart and log off go through the exit hook after a Yes; restart shell ends only this session's
// explorer.exe and starts the Windows folder's one; OneDrive's uninstallers go through the launch seam.
TEST_F(TweaksPageTest, SessionButtonsGoThroughTheirSeams) {
    Roots();
    Start(nullptr);
    PageSwitch(TweaksPage);
    std::vector<UINT> exits;
    // Records the EWX flags and reports success, so no session really ends.
    SetExitWindowsHook([&](UINT flags, DWORD) {
        exits.push_back(flags);
        return TRUE;
    });
    nvtest::AskRecorder ask(IDNO);
    Choose(1, 5);
    // With No, the restart button asks but calls nothing.
    Command(IDC_TWEAK_CLOCK_RESTART);
    EXPECT_TRUE(exits.empty()) << "No keeps the session";
    ask.Answer(IDYES);
    Command(IDC_TWEAK_CLOCK_RESTART);
    Choose(1, 3);
    Command(IDC_TWEAK_FONTS_LOG_OFF);
    EXPECT_EQ(exits, (std::vector<UINT>{EWX_REBOOT, EWX_LOGOFF}));
    // asked[0] is the No; the next two questions belong to the restart and the log off.
    EXPECT_EQ(ask.asked[1].text, LanguageText(L"TWEAK", 316));
    EXPECT_EQ(ask.asked[2].text, LanguageText(L"TWEAK", 315));

    // The prefix's own explorer.exe counts as another session's: it must survive.
    const auto explorers = [] {
        std::vector<DWORD> ids;
        for (const ProcessInfo &process : TakeProcessSnapshot(false))
            if (EqualsNoCase(process.exeName, L"explorer.exe")) ids.push_back(process.id);
        return ids;
    };
    const std::vector<DWORD> before = explorers();
    // A made-up session id, so no running explorer.exe counts as this session's and none is ended.
    SetOwnSessionIdForTests(4242);
    nvtest::LaunchRecorder launches;
    Choose(1, 6);
    Command(IDC_TWEAK_PATHS_RESTART_SHELL);
    EXPECT_EQ(explorers(), before);
    ASSERT_EQ(launches.launched.size(), 1u);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_TRUE(EqualsNoCase(launches.launched[0].file, std::wstring(windows) + L"\\explorer.exe"));
    // The Windows folder's explorer.exe is started hidden.
    EXPECT_EQ(launches.launched[0].show, SW_HIDE);

    Choose(1, 2);
    Command(IDC_TWEAK_ONEDRIVE_UNINSTALL);
    // Both uninstallers come after the explorer launch, System32's first and SysWOW64's second.
    ASSERT_EQ(launches.launched.size(), 3u);
    EXPECT_NE(launches.launched[1].file.find(L"\\System32\\OneDriveSetup.exe"), std::wstring::npos);
    EXPECT_NE(launches.launched[2].file.find(L"\\SysWOW64\\OneDriveSetup.exe"), std::wstring::npos);
    EXPECT_EQ(launches.launched[2].parameters, L"/uninstall");
}

// The repair buttons through the launch seam (the tools are missing under Wine): a No starts nothing, the
// system programs go by their full paths, the console's program quoted for cmd; a Disk Cleanup that cannot
// start is reported as such, with no freed size.
TEST_F(TweaksPageTest, RepairCommandsGoThroughTheLaunchSeam) {
    Roots();
    Start(nullptr);
    PageSwitch(TweaksPage);
    Choose(1, 4);
    EXPECT_EQ(CurrentTweakView(), TweakView::Repair);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_TWEAK_APPLY)));
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // The cmd parameters with the program's full path quoted, after /T:97 /K.
    const auto console = [](const wchar_t *program, const std::wstring &parameters) {
        return L"/T:97 /K \"" + SystemProgramPath(program) + L"\" " + parameters;
    };
    struct Row {
        const char *label;
        int label_key;
        std::wstring file, parameters;
        bool asks;
    };
    const Row rows[] = {
        {"file check", 17, SystemProgramPath(L"cmd.exe"), console(L"SFC.exe", L"/scannow"), true},
        {"CBS log", 19, SystemProgramPath(L"notepad.exe"), std::wstring(windows) + L"\\logs\\cbs\\cbs.log", false},
        {"scan health", 23, SystemProgramPath(L"cmd.exe"), console(L"DISM.exe", L"/Online /Cleanup-Image /ScanHealth"),
         true},
        {"reset base", 31, SystemProgramPath(L"cmd.exe"),
         console(L"Dism.exe", L"/online /Cleanup-Image /StartComponentCleanup /ResetBase"), true},
        {"mount points", 33, SystemProgramPath(L"cmd.exe"), console(L"Dism.exe", L"/Cleanup-Mountpoints"), true},
        {"cleanup items", 35, SystemProgramPath(L"cleanmgr.exe"), L"/sageset:1", false},
        {"low disk", 39, SystemProgramPath(L"cleanmgr.exe"), L"/verylowdisk", true},
        {"device manager", 11, L"Shell:::{74246bfc-4c96-11d0-abef-0020af6b0b7a}", L"", false},
        {"troubleshooting", 9, SystemProgramPath(L"control.exe"), L"/name Microsoft.Troubleshooting", false},
    };
    // Finds a button id from the command's position in kRepairCommands; 0 if the label is not
    // there.
    const auto idOf = [](int labelKey) {
        for (size_t i = 0; i < std::size(kRepairCommands); ++i)
            if (kRepairCommands[i].label == labelKey) return IDC_TWEAK_REPAIR_FIRST + static_cast<int>(i);
        return 0;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        nvtest::LaunchRecorder launches;
        nvtest::AskRecorder ask(IDNO);
        // The first click is under No: commands that ask start nothing, and the others start at
        // once.
        Command(idOf(row.label_key));
        EXPECT_EQ(launches.launched.size(), row.asks ? 0u : 1u) << "No starts nothing";
        ask.Answer(IDYES);
        // A command that asks is clicked again, this time under Yes; the other kind has already
        // launched.
        if (row.asks) Command(idOf(row.label_key));
        ASSERT_EQ(launches.launched.size(), 1u);
        // A command that asks is asked once per click, so two questions in all.
        EXPECT_EQ(ask.asked.size(), row.asks ? 2u : 0u);
        if (row.asks) EXPECT_EQ(ask.asked[0].caption, LanguageText(L"REG", 1));
        EXPECT_EQ(launches.launched[0].file, row.file);
        EXPECT_EQ(launches.launched[0].parameters, row.parameters);
    }
    // Every launch answers 2, not above 32, so Disk Cleanup counts as not started.
    nvtest::LaunchRecorder refused(2);
    nvtest::AskRecorder ask(IDYES);
    Command(idOf(37));
    ASSERT_EQ(refused.launched.size(), 1u);
    ASSERT_EQ(ask.asked.size(), 2u);
    // The failure message formats text 51 with the code 2 and no freed size.
    EXPECT_EQ(ask.asked[1].text, FormatText(LanguageText(L"WNFX", 51), {FormatArg(2LL)}));
}

// An association fix asks first, then writes the shipped file's values (here below a scratch key) and says
// so; a damaged file in the program's regs folder is reported and writes nothing.
TEST_F(TweaksPageTest, AssociationFixWritesTheShippedFileOrReportsIt) {
    Roots();
    // Between Prepare and Launch, the program's regs folder is filled with the shipped files, so
    // the program finds them in its own folder.
    Prepare(nullptr);
    CreateDirectoryW((folder_ + L"\\regs").c_str(), nullptr);
    for (const AssociationFix &fix : kAssociationFixes)
        CopyFileW((nvtest::DistFolder() + L"\\regs\\" + fix.file).c_str(), (folder_ + L"\\regs\\" + fix.file).c_str(),
                  FALSE);
    // The icon fix is overwritten with 8-bit junk, so it cannot be read.
    nvtest::WriteBytes(folder_ + L"\\regs\\fix-ico.reg", "damaged");
    Launch();
    const std::wstring scratch = L"Software\\NorvaneTest\\PageAssociation";
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str());
    // Like PlaceInScratch, but an empty rest is not refused; keys land under the page's own
    // scratch key.
    SetAssociationKeyPlacer([&](std::wstring_view keyName, HKEY &root, std::wstring &path) {
        HKEY named = nullptr;
        std::wstring rest;
        if (!ParseKeyText(keyName, named, rest)) return false;
        root = HKEY_CURRENT_USER;
        path = scratch + L"\\" + RootFullName(named) + L"\\" + rest;
        return true;
    });
    PageSwitch(TweaksPage);
    Choose(1, 1);
    nvtest::AskRecorder ask(IDNO);
    // Under No, the drives fix asks once and writes nothing.
    Command(IDC_TWEAK_ASSOC_FIRST + 5); // drives
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, scratch, KEY_READ)) << "No writes nothing";
    ask.Answer(IDYES);
    Command(IDC_TWEAK_ASSOC_FIRST + 5);
    // Three questions: the first No, the Yes confirmation (text 298), and the result, which starts
    // with text 291.
    ASSERT_EQ(ask.asked.size(), 3u);
    EXPECT_EQ(ask.asked[1].text, LanguageText(L"TWEAK", 298));
    EXPECT_EQ(ask.asked[2].text.find(LanguageText(L"TWEAK", 291)), 0u);
    EXPECT_EQ(ask.asked[2].caption, LanguageText(L"STRT", 3));
    UniqueKey drive = OpenRegKey(HKEY_CURRENT_USER, scratch + L"\\HKEY_CLASSES_ROOT\\Drive\\shell", KEY_READ);
    ASSERT_TRUE(drive);
    EXPECT_EQ(ReadRegText(drive.get(), L""), L"none");

    // The damaged file brings two more questions; the last one names fix-ico.reg, and nothing is
    // written under .ico.
    Command(IDC_TWEAK_ASSOC_FIRST + 1); // icons: the damaged file
    ASSERT_EQ(ask.asked.size(), 5u);
    EXPECT_NE(ask.asked[4].text.find(L"fix-ico.reg"), std::wstring::npos);
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, scratch + L"\\HKEY_CLASSES_ROOT\\.ico", KEY_READ));
    // The real placer comes back before the scratch tree is removed.
    SetAssociationKeyPlacer({});
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str());
}

} // namespace
