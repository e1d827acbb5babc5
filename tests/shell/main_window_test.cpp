// The main window made in the test process: start-up state, status bar, geometry, transparency and the
// shutdown path, with good and hostile settings files.
#include "shell/shell_state.h"
#include "app/helpers.h"
#include "app/paths.h"
#include "app/settings.h"
#include "shell/startup.h"
#include "platform/registry.h"
#include "support/program_fixture.h"
#include "support/test_support.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <ctime>

using namespace nv;

namespace {

using MainWindowTest = nvtest::ProgramTest;

// Starts with no settings file and checks the whole start-up state in one run: title and class,
// the status bar's parts and texts, the drive table, the default client size, the fonts, the
// splash and the smallest track size.
TEST_F(MainWindowTest, StartsWithTitleClassStatusBarAndDefaultSize) {
    Start(nullptr);
    wchar_t text[256];
    GetWindowTextW(window_, text, 256);
    EXPECT_STREQ(text, L"Norvane 25.11.1");
    GetClassNameW(window_, text, 256);
    EXPECT_STREQ(text, L"NORVANECLASS");
    // FindWindowW by class name must return this same window, so no other top-level window uses
    // the class.
    EXPECT_EQ(FindWindowW(L"NORVANECLASS", nullptr), window_);

    HWND bar = GetDlgItem(window_, 10000);
    ASSERT_EQ(bar, Host().statusBar);
    EXPECT_TRUE(IsWindowVisible(bar));
    int ends[8] = {};
    // SB_GETPARTS returns the number of parts and fills in their right edges; four parts come
    // back, and only the first three edges are checked.
    ASSERT_EQ(SendMessageW(bar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(ends)), 4);
    EXPECT_EQ(ends[0], 310);
    EXPECT_EQ(ends[1], 700);
    EXPECT_EQ(ends[2], 2000);
    // Part 0 holds MAINPAGE text 105 and must not be empty, so the language file is already loaded
    // when the window shows.
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), LanguageText(L"MAINPAGE", 105));
    EXPECT_FALSE(std::wstring(text).empty());
    SendMessageW(bar, SB_GETTEXTW, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), LanguageText(L"MENUTEXT", 8));
    SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_NE(std::wstring(text).find(L"Windows has been running for"), std::wstring::npos) << "uptime text";
    // The drive table must already be filled when the window shows.
    EXPECT_TRUE(OnFixedDrive(L"C:\\")) << "the drive table is built at start-up";

    RECT client;
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, kDefaultClientWidth);
    EXPECT_EQ(client.bottom, kDefaultClientHeight);
    EXPECT_EQ(Host().versionClass, 5);
    EXPECT_EQ(Host().buttonLook, 512);
    EXPECT_TRUE(Host().normalFont && Host().boldFont && Host().italicFont);
    EXPECT_EQ(MainShell().splashWindow, nullptr) << "the splash is gone once the window shows";

    // The default window size is also the smallest the user can drag it to.
    MINMAXINFO mmi{};
    // The window answers WM_GETMINMAXINFO itself; at the default size, the minimum track size must
    // equal the current outer size.
    SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    RECT windowRect;
    GetWindowRect(window_, &windowRect);
    EXPECT_EQ(mmi.ptMinTrackSize.x, windowRect.right - windowRect.left);
    EXPECT_EQ(mmi.ptMinTrackSize.y, windowRect.bottom - windowRect.top);
    EXPECT_EQ(Close(), 0);
}

// Moves and sizes the window, closes it, and then reads back the SIZE section, the settings file's
// encoding and the LastRun registry value.
TEST_F(MainWindowTest, CloseWritesGeometryAndLastRun) {
    Start(nullptr);
    // LastRun is deleted first, so the value read later can only come from this shutdown.
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quillmark Software\\Norvane", L"LastRun");
    SetWindowPos(window_, nullptr, 30, 40, 1000, 700, SWP_NOZORDER);
    // Taken before Close, so LastRun (seconds since the epoch, from time()) must lie between this
    // value and 60 seconds later.
    const DWORD before = static_cast<DWORD>(time(nullptr));
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(ReadSettingInt(L"SIZE", L"Left", -1), 30);
    EXPECT_EQ(ReadSettingInt(L"SIZE", L"Top", -1), 40);
    EXPECT_EQ(ReadSettingInt(L"SIZE", L"Right", -1), 1000) << "Right holds the width";
    EXPECT_EQ(ReadSettingInt(L"SIZE", L"Bottom", -1), 700) << "Bottom holds the height";
    EXPECT_EQ(ReadSettingText(L"SIZE", L"ShowMaximized", L"", 10), L"0");
    const std::string bytes = nvtest::ReadBytes(Paths().SettingsFile);
    // The settings file is written as UTF-16 little-endian with its byte-order mark, so the first
    // two bytes are FF FE.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quillmark Software\\Norvane", KEY_READ);
    ASSERT_TRUE(key);
    const DWORD lastRun = ReadRegDword(key.get(), L"LastRun").value_or(0);
    EXPECT_GE(lastRun, before);
    EXPECT_LE(lastRun, before + 60);
}

// With SaveSize=1, closing while maximised writes ShowMaximized=1 and leaves the four SIZE keys
// present but empty; the "absent" default tells an empty key from a missing one.
TEST_F(MainWindowTest, ClosingMaximisedEmptiesTheSizeAndNextStartRestoresIt) {
    Start(Utf16(L"[OPTIONS]\r\nSaveSize=1\r\n"));
    ShowWindow(window_, SW_MAXIMIZE);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(ReadSettingText(L"SIZE", L"ShowMaximized", L"", 10), L"1");
    for (const wchar_t *key : {L"Left", L"Top", L"Right", L"Bottom"})
        EXPECT_EQ(ReadSettingText(L"SIZE", key, L"absent", 20), L"") << "key present and empty";
    // The next start of the same folder opens maximised and restores to the default size.
    Dispose();
    // Launch starts again in the same folder without writing new settings, so it reads the file
    // that the close above wrote.
    Launch();
    EXPECT_TRUE(IsZoomed(window_));
    WINDOWPLACEMENT placement{sizeof(placement)};
    GetWindowPlacement(window_, &placement);
    // The empty SIZE keys give no stored width, so the normal (restored) width equals the default
    // size.
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, MainShell().defaultWindowSize.cx);
    Close();
}

// A minimised window reports a far-off position, so shutdown must store the normal placement: Left
// stays non-negative, and Right keeps the 1000 width set before minimising.
TEST_F(MainWindowTest, ClosingMinimisedKeepsTheNormalPlace) {
    Start(nullptr);
    SetWindowPos(window_, nullptr, 50, 60, 1000, 700, SWP_NOZORDER);
    ShowWindow(window_, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window_));
    Close();
    EXPECT_GE(ReadSettingInt(L"SIZE", L"Left", -1), 0) << "never the far-off place of a minimised window";
    EXPECT_EQ(ReadSettingInt(L"SIZE", L"Right", -1), 1000);
}

// Each row starts a fresh window. Alpha is (100 - value) * 255 / 100 in integer maths: 30 gives 70
// * 255 / 100 = 178, and an absent key acts as 3, giving 247. Both 0 and 100 leave the window
// without WS_EX_LAYERED.
TEST_F(MainWindowTest, TransparencyFollowsTheSetting) {
    struct Row {
        const char *label;
        std::wstring settings;
        bool layered;
        BYTE alpha;
    } rows[] = {
        {"absent: 97 %", L"", true, 97 * 255 / 100},
        {"30: 70 %", L"[OPTIONS]\r\nTransparent=30\r\n", true, 70 * 255 / 100},
        {"0: opaque", L"[OPTIONS]\r\nTransparent=0\r\n", false, 0},
        {"100: opaque as 0", L"[OPTIONS]\r\nTransparent=100\r\n", false, 0},
    };
    for (const Row &row : rows) {
        Start(Utf16(row.settings));
        const bool layered = (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EXPECT_EQ(layered, row.layered) << row.label;
        // Alpha can only be read from a layered window, so the opaque rows skip this check.
        if (layered) {
            BYTE alpha = 0;
            DWORD flags = 0;
            ASSERT_TRUE(GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags)) << row.label;
            EXPECT_EQ(alpha, row.alpha) << row.label;
        }
        Close();
        // Shutdown removes the layered style while the window still exists, before Dispose
        // destroys it.
        EXPECT_FALSE(GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED) << "opaque after shutdown";
        Dispose();
    }
}

// Every hostile file must still give a window inside the work area and at least the default size;
// a window wider than the work area may sit at the work area's left edge.
TEST_F(MainWindowTest, HostileSettingsFilesStillGiveAWindowOnTheScreen) {
    std::string huge = Utf16(L"[OPTIONS]\r\nSaveSize=1\r\nPosition=1\r\n");
    huge.reserve(10 * 1024 * 1024 + 100);
    while (huge.size() < 10 * 1024 * 1024)
        huge += Utf16(L"[JUNK]\r\nkey=" + std::wstring(500, L'z') + L"\r\n").substr(2);
    // The SIZE section comes after the 10 MB of junk and holds values that would put the window
    // off screen at a size of 1 by 1.
    huge += Utf16(L"[SIZE]\r\nLeft=-9999\r\nTop=-9999\r\nRight=1\r\nBottom=1\r\n").substr(2);
    struct Row {
        const char *label;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"binary", std::string("\x00\x13\x88\xFF\xFE\x00[SIZE]\x00\xC0", 12) + std::string(4000, '\x01')},
        {"truncated", Utf16(L"[OPTIONS]\r\nSaveSize=1\r\n[SIZE]\r\nRight=12").substr(0, 61)},
        {"duplicate sections",
         Utf16(
             L"[OPTIONS]\r\nSaveSize=1\r\n[OPTIONS]\r\nSaveSize=0\r\n[SIZE]\r\nRight=900\r\n[SIZE]\r\nRight=5000\r\n")},
        {"out of range sizes", Utf16(L"[OPTIONS]\r\nSaveSize=1\r\nPosition=1\r\n[SIZE]\r\nLeft=-40000\r\nTop="
                                     L"99999\r\nRight=-5\r\nBottom=2147483647\r\n")},
        {"empty size values",
         Utf16(L"[OPTIONS]\r\nSaveSize=1\r\nPosition=1\r\n[SIZE]\r\nLeft=\r\nTop=\r\nRight=\r\nBottom=\r\n")},
        {"10 MB", huge},
    };
    // Read once, so every row is checked against the same work area.
    const RECT work = WorkArea();
    for (const Row &row : rows) {
        Start(row.bytes);
        RECT r;
        GetWindowRect(window_, &r);
        EXPECT_GE(r.left, work.left) << row.label;
        EXPECT_GE(r.top, work.top) << row.label;
        EXPECT_GE(r.right - r.left, MainShell().defaultWindowSize.cx) << row.label;
        EXPECT_GE(r.bottom - r.top, MainShell().defaultWindowSize.cy) << row.label;
        // The left edge may be no further right than the point where the window's right edge meets
        // the work area's right side, or the work area's left side when the window is wider.
        EXPECT_LE(r.left, std::max(work.left, work.right - (r.right - r.left))) << row.label;
        EXPECT_EQ(Close(), 0) << row.label;
        Dispose();
    }
}

TEST_F(MainWindowTest, MissingLanguageFileGivesEmptyTextsAndNoFailure) {
    Prepare(nullptr);
    // The language file is removed after Prepare and before Launch, so start-up finds no language
    // file.
    DeleteFileW((folder_ + L"\\lang\\default.lng").c_str());
    Launch();
    // Without a language file every text is empty, so status part 0 has length 0.
    EXPECT_EQ(LOWORD(SendMessageW(Host().statusBar, SB_GETTEXTLENGTHW, 0, 0)), 0);
    EXPECT_EQ(Paths().HelpFile, folder_ + L"\\help\\") << "no name: the help folder itself, which exists";
    EXPECT_EQ(Close(), 0);
}

TEST_F(MainWindowTest, SettingsFileInUseStartsAndClosesWithoutChange) {
    const std::string settings = Utf16(L"[OPTIONS]\r\nSaveSize=1\r\n[SIZE]\r\nRight=1000\r\n");
    // Prepare writes the settings. The handle below opens them with share mode 0, so no other open
    // of the file can succeed while the handle is held.
    Prepare(&settings);
    // Held open without sharing by another program for the whole run: the program starts with defaults,
    // closes normally and the file keeps what it had.
    nv::UniqueFile held(
        CreateFileW((folder_ + L"\\norvane.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    Launch();
    // The window width equals the default rather than the stored Right=1000, because the settings
    // could not be read.
    EXPECT_EQ(MainShell().defaultWindowSize.cx, [&] {
        RECT r;
        GetWindowRect(window_, &r);
        return r.right - r.left;
    }()) << "the stored size cannot be read, so the default is used";
    EXPECT_EQ(Close(), 0);
    // The handle is released first, since the file cannot be opened while it is held.
    held.reset();
    // The file must be byte-for-byte the same as written, so shutdown wrote nothing to the locked
    // file.
    EXPECT_EQ(nvtest::ReadBytes(folder_ + L"\\norvane.ini"), settings);
}

} // namespace
