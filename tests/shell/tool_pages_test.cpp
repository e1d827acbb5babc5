// The eight tool pages made under a main window of the test's own: their tab controls with ids, captions
// and sizes, showing and hiding with the remembered tab, the status texts of a tab, and the shared
// mechanics that show each tab's own controls.
#include "shell/shell_state.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/tab_page.h"
#include "shell/tool_pages.h"
#include "support/test_support.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nv;

namespace {

// Gives the main window only default handling, so a WM_NOTIFY from a tab control never reaches a
// page here. ClickTab therefore calls the page's notify itself.
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

class ToolPagesTest : public ::testing::Test {
protected:
    // Each test gets a program folder named after the test, so every test reads its own language
    // and settings files. The main window, font and status bar are set in Host() before
    // RegisterToolPages and the create calls, which may use them.
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The gtest name is widened byte by byte, which holds for the ASCII test names used here.
        InitPaths(nvtest::MakeProgramFolder(L"pages_" + std::wstring(name.begin(), name.end())));
        ASSERT_STREQ(ReadLanguageText(L"LANGUAGE", 0), L"English") << "the language file is in place";
        // This registers the tab control and status bar classes. Without it, creating the status
        // bar below and the pages' tab controls fails.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);

        PageHost &app = Host();
        app.instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = app.instance;
        wc.lpszClassName = L"NorvanePagesTest";
        RegisterClassExW(&wc);
        // AdjustWindowRect grows the rectangle by the WS_OVERLAPPEDWINDOW frame, so the client
        // area is exactly kDefaultClientWidth by kDefaultClientHeight. Every rectangle checked
        // below is in client coordinates.
        RECT frame{0, 0, kDefaultClientWidth, kDefaultClientHeight};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        app.mainWindow = CreateWindowExW(0, wc.lpszClassName, L"pages", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 0, 0,
                                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                         app.instance, nullptr);
        ASSERT_TRUE(app.mainWindow);
        // The later WM_GETFONT checks compare each tab control's font against this handle.
        app.normalFont = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        // The status bar is made without WS_VISIBLE. Its parts can still be written and read back
        // with SB_SETTEXTW and SB_GETTEXTW.
        app.statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD, 0, 0, 0, 0, app.mainWindow, nullptr,
                                        app.instance, nullptr);
        // These are the right edges of four parts, with -1 running the last part to the bar's
        // edge. The tests read parts 0, 1 and 2.
        int ends[4] = {310, 700, 2000, -1};
        SendMessageW(app.statusBar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(ends));

        // Each page from UninstallerPage up to, but not including, PageCount must have a create
        // function after registration. Creating them all here lets a test look up any page's
        // controls by id.
        RegisterToolPages();
        for (int page = UninstallerPage; page < PageCount; ++page) {
            ASSERT_TRUE(PageOf(page).create) << "page " << page;
            PageOf(page).create();
        }
    }

    // This is a null HWND when no child of the main window has the id.
    static HWND Control(int id) { return GetDlgItem(Host().mainWindow, id); }
    // It reads the WS_VISIBLE bit of the control itself rather than calling IsWindowVisible. The
    // main window is never shown, so IsWindowVisible would report every control hidden.
    static bool Shown(HWND control) { return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

    // The control's rectangle in the main window's client coordinates.
    static RECT RectOf(HWND control) {
        RECT rect;
        GetWindowRect(control, &rect);
        // The rectangle is mapped as two points, top-left and bottom-right, from screen
        // coordinates (nullptr) into the main window's client area.
        MapWindowPoints(nullptr, Host().mainWindow, reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }
    // It checks position and size separately, so a failure says which of the four is off.
    static void ExpectRect(HWND control, int x, int y, int width, int height, const std::string &where) {
        const RECT rect = RectOf(control);
        EXPECT_EQ(rect.left, x) << where;
        EXPECT_EQ(rect.top, y) << where;
        EXPECT_EQ(rect.right - rect.left, width) << where;
        EXPECT_EQ(rect.bottom - rect.top, height) << where;
    }
    // The topmost shown child of the main window at the centre of the control.
    static HWND HitAtCentreOf(HWND control) {
        const RECT rect = RectOf(control);
        POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        // CWP_SKIPINVISIBLE passes over hidden children. A control is found only when it is shown
        // and lies above whatever else covers that point.
        return ChildWindowFromPointEx(Host().mainWindow, centre, CWP_SKIPINVISIBLE);
    }

    static std::wstring StatusText(int part) {
        wchar_t text[1024] = L"";
        // Text longer than the buffer is not expected here; the pages' status texts are short.
        SendMessageW(Host().statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static void SetStatus(int part, const wchar_t *text) {
        SendMessageW(Host().statusBar, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text));
    }

    static std::wstring Expected(const PageText &text) {
        // A PageText with a section comes from the language file by section and key; otherwise its
        // fixed string is used.
        return text.section ? LanguageText(text.section, text.key) : std::wstring(text.fixed);
    }
    static std::wstring TabCaption(HWND tab, int index) {
        wchar_t text[256] = L"";
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 256;
        // Only TCIF_TEXT is asked for, into a buffer of 256 characters.
        TabCtrl_GetItem(tab, index, &item);
        return text;
    }
    static void ExpectCaptions(HWND tab, const std::vector<PageText> &captions, const std::string &where) {
        // ASSERT_EQ returns from this helper alone. When the counts differ, no caption is
        // compared, but the calling test goes on.
        ASSERT_EQ(TabCtrl_GetItemCount(tab), static_cast<int>(captions.size())) << where;
        for (size_t i = 0; i < captions.size(); ++i) {
            const std::wstring expected = Expected(captions[i]);
            EXPECT_FALSE(expected.empty()) << where << " tab " << i << ": the caption is missing";
            EXPECT_EQ(TabCaption(tab, static_cast<int>(i)), expected) << where << " tab " << i;
        }
    }

    // Selects a tab as a click does: the selection changes, then the page hears of it.
    static void ClickTab(int page, HWND tab, int index) {
        // TabCtrl_SetCurSel sends no TCN_SELCHANGE. The header is built by hand with the tab's
        // handle, its control id and the change code, then passed to the page's notify.
        TabCtrl_SetCurSel(tab, index);
        NMHDR header{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), static_cast<UINT>(TCN_SELCHANGE)};
        ASSERT_TRUE(PageOf(page).notify);
        PageOf(page).notify(&header);
    }
};

// This is one page's expectations: its tab control id, captions, and two tabs with their sizes
// before the host's extra size is added, plus what the status bar shows on the second one.
struct TabRow {
    const char *label;
    int page;
    int id;
    std::vector<PageText> captions;
    TabSize first; // the size of tab 0
    int other;     // another tab, and its size
    TabSize otherSize;
    PageText otherStatus0;  // status part 0 on that tab
    const wchar_t *status1; // part 1 on that tab: nullptr when the tool writes it
};

// Each row checks a page's tab control: made hidden with the normal font and its captions, then
// its size on tab 0 and on another tab. It also checks the status it writes, that the selection
// survives hiding, and resizing through layout.
TEST_F(ToolPagesTest, TabControlsShowTheirTabsAndKeepTheChosenOne) {
    const std::vector<TabRow> rows = {
        {"uninstaller",
         UninstallerPage,
         10012,
         {Lang(L"CLEANUN", 52), Lang(L"CLEANUN", 53), Lang(L"CLEANUN", 54), Lang(L"REG", 104)},
         {719, 548, true},
         1,
         {830, 232, false},
         Lang(L"CLEANUN", 106),
         nullptr},
        {"junk files",
         JunkFilesPage,
         10083,
         {Lang(L"FILE", 53), Lang(L"FILE", 54), Lang(L"FILE", 55), Lang(L"FILE", 56), Lang(L"FILE", 57),
          Lang(L"FILE", 58)},
         {719, 264, false},
         4,
         {719, 548, true},
         Lang(L"FILE", 112),
         L""}, // the junk scan's last text: none yet
        {"registry cleaner",
         RegistryPage,
         10157,
         {Lang(L"REG", 102), Lang(L"REG", 103), Lang(L"REG", 104), Lang(L"REG", 105), Lang(L"REG", 106),
          Lang(L"REG", 107)},
         {719, 264, false},
         5,
         {830, 548, true},
         Lang(L"REG", 170),
         L""},
        {"startup control",
         StartupPage,
         10236,
         {Lang(L"STRT", 82), Lang(L"STRT", 190), Lang(L"STRT", 83), Lang(L"STRT", 84), Lang(L"STRT", 85)},
         {719, 548, true},
         4,
         {830, 548, true},
         Lang(L"STRT", 163),
         nullptr},
        {"network tuning",
         NetworkPage,
         10511,
         {Lang(L"NET", 54), Lang(L"NET", 10), Lang(L"NET", 11)},
         {604, 548, true}, // narrower: the page's column of buttons stands at its right
         2,
         {604, 548, true},
         Lang(L"NET", 52),
         L""},
        {"privacy cleaner",
         PrivacyPage,
         10564,
         {Lang(L"PRVCY", 74), Lang(L"PRVCY", 75), Lang(L"PRVCY", 76), Lang(L"PRVCY", 77)},
         {830, 548, true},
         2,
         {830, 548, true},
         Lang(L"PRVCY", 126),
         nullptr},
        {"duplicate finder",
         DuplicatesPage,
         10714,
         {Lang(L"DUP", 36), Lang(L"DUP", 37), Lang(L"DUP", 38)},
         {719, 548, true},
         2,
         {719, 548, true},
         Lang(L"DUP", 67),
         L""},
    };
    for (const TabRow &row : rows) {
        const std::string where = row.label;
        PageHost &app = Host();
        // The host's extra size is added to a tab's width always, and to its height only when that
        // tab grows down.
        app.extraWidth = 40;
        app.extraHeight = 25;
        const PageOps &ops = PageOf(row.page);
        // All four operations are used below; a page without one cannot be checked.
        ASSERT_TRUE(ops.command && ops.showTab && ops.status && ops.layout) << where;
        HWND tab = Control(row.id);
        ASSERT_TRUE(tab) << where;
        wchar_t className[64];
        GetClassNameW(tab, className, 64);
        EXPECT_STREQ(className, WC_TABCONTROLW) << where;
        EXPECT_FALSE(Shown(tab)) << where << ": made hidden";
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(tab, WM_GETFONT, 0, 0)), app.normalFont) << where;
        ExpectCaptions(tab, row.captions, where);

        // For example, the uninstaller's tab 0, {719, 548, true}, with extras 40 and 25 becomes
        // 759 by 573. Its tab 1, {830, 232, false}, becomes 870 by 232, because its height ignores
        // the extra.
        const auto size = [&](const TabSize &s) {
            return std::pair{s.width + app.extraWidth, s.height + (s.growsDown ? app.extraHeight : 0)};
        };
        ops.showTab(true);
        EXPECT_TRUE(Shown(tab)) << where;
        // No next sibling means the tab control is last in z order, so controls of its tabs lie
        // above it.
        EXPECT_EQ(GetWindow(tab, GW_HWNDNEXT), nullptr) << where << ": the tab control lies below its tabs' controls";
        ExpectRect(tab, 108, 8, size(row.first).first, size(row.first).second, where + " tab 0");

        SetStatus(1, L"tool text");
        ClickTab(row.page, tab, row.other);
        const std::string other = where + " tab " + std::to_string(row.other);
        ExpectRect(tab, 108, 8, size(row.otherSize).first, size(row.otherSize).second, other);
        EXPECT_EQ(StatusText(0), Expected(row.otherStatus0)) << other;
        EXPECT_FALSE(StatusText(0).empty()) << other;
        EXPECT_EQ(StatusText(1), row.status1 ? row.status1 : L"tool text") << other;

        ops.showTab(false);
        EXPECT_FALSE(Shown(tab)) << where;
        // Part 0 is cleared while hidden, so the next check proves that showing writes it again.
        SetStatus(0, L"");
        ops.showTab(true);
        EXPECT_TRUE(Shown(tab)) << where;
        EXPECT_EQ(TabCtrl_GetCurSel(tab), row.other) << where << ": the chosen tab survives hiding";
        EXPECT_EQ(StatusText(0), Expected(row.otherStatus0)) << other << ": showing writes the status";

        // layout must follow the host's extras again. For example, the registry cleaner's tab 5,
        // {830, 548, true}, becomes 1030 by 638 with extras 200 and 90.
        app.extraWidth = 200;
        app.extraHeight = 90;
        ops.layout();
        ExpectRect(tab, 108, 8, size(row.otherSize).first, size(row.otherSize).second, other + " grown");
        // With both extras at zero, the tab control takes exactly the row's own size.
        app.extraWidth = 0;
        app.extraHeight = 0;
        ops.layout();
        ExpectRect(tab, 108, 8, row.otherSize.width, row.otherSize.height, other + " default size");
        // Leaving the page hidden means the next row's page starts as the only one shown.
        ops.showTab(false);
    }
    // The duplicate finder also names itself in the third status part.
    SetStatus(2, L"");
    PageOf(DuplicatesPage).status();
    EXPECT_EQ(StatusText(2), LanguageText(L"MAINPAGE", 196));
    EXPECT_FALSE(StatusText(2).empty());
}

// The uninstaller's second tab control, id 10044, is tied to the outer tab. It is shown on outer
// tab 1 only, hidden with the page, and keeps its own selection across hiding.
TEST_F(ToolPagesTest, UninstallerChangeTabsShowOnlyWithTheInstallationsTab) {
    const PageOps &ops = PageOf(UninstallerPage);
    HWND outer = Control(10012);
    HWND changes = Control(10044);
    ASSERT_TRUE(outer && changes);
    EXPECT_FALSE(Shown(changes));
    ExpectCaptions(changes,
                   {Lang(L"CLEANUN", 44), Lang(L"CLEANUN", 45), Fixed(L"Win.ini   "), Fixed(L"System.ini "),
                    Fixed(L"Autoexec.bat "), Fixed(L"Config.sys ")},
                   "change tabs");

    ops.showTab(true);
    EXPECT_TRUE(Shown(outer));
    EXPECT_FALSE(Shown(changes)) << "tab 0 has no change tabs";

    // With extras 30 and 20, the change tabs are expected at (108, 244), 860 by 332.
    Host().extraWidth = 30;
    Host().extraHeight = 20;
    ClickTab(UninstallerPage, outer, 1);
    EXPECT_TRUE(Shown(changes));
    ExpectRect(changes, 108, 244, 860, 332, "change tabs");

    // The inner tab's header goes through the same page notify, so the page must tell the two tab
    // controls apart by the header.
    ClickTab(UninstallerPage, changes, 3);
    EXPECT_TRUE(Shown(changes));
    ops.showTab(false);
    EXPECT_FALSE(Shown(outer));
    EXPECT_FALSE(Shown(changes));
    ops.showTab(true);
    EXPECT_TRUE(Shown(changes));
    EXPECT_EQ(TabCtrl_GetCurSel(changes), 3);

    // Outer tab 3 hides the change tabs even though their selection is still 3, and writes its own
    // part 0.
    ClickTab(UninstallerPage, outer, 3);
    EXPECT_TRUE(Shown(outer));
    EXPECT_FALSE(Shown(changes)) << "the uninstall entries have no change tabs";
    EXPECT_EQ(StatusText(0), LanguageText(L"REG", 167));
}

// The tweaks page has a frame, id 10746, in place of a tab control. It is placed by layout even
// while hidden, and writes parts 0 and 1 when shown.
TEST_F(ToolPagesTest, TweaksPageShowsItsFrameAndStatus) {
    const PageOps &ops = PageOf(TweaksPage);
    HWND frame = Control(10746);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(Shown(frame));
    Host().extraWidth = 50;
    Host().extraHeight = 10;
    ops.layout();
    // With extras 50 and 10, the frame is 769 by 558 at (108, 8).
    ExpectRect(frame, 108, 8, 769, 558, "frame");

    SetStatus(1, L"tool text");
    ops.showTab(true);
    EXPECT_TRUE(Shown(frame));
    EXPECT_EQ(StatusText(0), LanguageText(L"TWEAK", 264));
    EXPECT_FALSE(StatusText(0).empty());
    // Part 1 was set to "tool text" before showing, and showing empties it.
    EXPECT_EQ(StatusText(1), L"");
    ops.showTab(false);
    EXPECT_FALSE(Shown(frame));
}

// A page of the test's own, with controls on its tabs, as the tools give them.
TabPage g_testPage{10990,
                   {108, 8},
                   {
                       {Fixed(L"one"), {300, 200}, Fixed(L"first tab"), Fixed(L"")},
                       {Fixed(L"two"), {300, 200, true}, Fixed(L"second tab")},
                   }};

// This exercises the shared tab-page code on the test's own page. Only the controls listed for the
// selected tab are shown, ids with no window are passed over, and a lost selection falls back to
// tab 0.
TEST_F(ToolPagesTest, TabPageShowsOnlyTheShownTabsControls) {
    // The tab control must exist before the statics, so the statics, made later, lie above it in z
    // order.
    ASSERT_TRUE(CreateTabPage(g_testPage));
    const auto makeStatic = [](int id, int y) {
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 120, y, 100, 20, Host().mainWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Host().instance, nullptr);
    };
    // The first and second statics share one spot at y 40. Only one of them may be shown at a
    // time, or the hit test could find the wrong one.
    HWND first = makeStatic(10991, 40);
    HWND second = makeStatic(10992, 40);
    HWND third = makeStatic(10993, 80);
    g_testPage.tabs[0].controls = {10991};
    g_testPage.tabs[1].controls = {10992, 10999, 10993}; // 10999 does not exist
    // TabControlOf is the handle the page created, found through the page rather than by id.
    HWND tab = TabControlOf(g_testPage);

    ShowTabPage(g_testPage, true);
    EXPECT_TRUE(Shown(tab) && Shown(first));
    EXPECT_FALSE(Shown(second) || Shown(third));
    EXPECT_EQ(HitAtCentreOf(first), first) << "controls made after the tab control lie over it";

    // Without a notification, the page learns of the new selection only on the next ShowTabPage,
    // which reads the current selection itself.
    TabCtrl_SetCurSel(tab, 1);
    ShowTabPage(g_testPage, true);
    EXPECT_FALSE(Shown(first)) << "the tab shown before is hidden";
    EXPECT_TRUE(Shown(second) && Shown(third));
    EXPECT_EQ(HitAtCentreOf(third), third);

    // Hiding takes down the tab control and every tab's controls, whichever tab they belong to.
    ShowTabPage(g_testPage, false);
    EXPECT_FALSE(Shown(tab) || Shown(first) || Shown(second) || Shown(third));
    ShowTabPage(g_testPage, true);
    EXPECT_FALSE(Shown(first));
    EXPECT_TRUE(Shown(second) && Shown(third));

    // A selection the tab control lost falls back to the first tab.
    TabCtrl_SetCurSel(tab, -1);
    ShowTabPage(g_testPage, true);
    EXPECT_TRUE(Shown(first));
    EXPECT_FALSE(Shown(second) || Shown(third));
    SetStatus(1, L"old");
    // Tab 0 has a part 1 text of Fixed(L""), so writing its status empties part 1 over "old".
    WriteTabStatus(g_testPage);
    EXPECT_EQ(StatusText(0), L"first tab");
    EXPECT_EQ(StatusText(1), L"");
}

} // namespace
