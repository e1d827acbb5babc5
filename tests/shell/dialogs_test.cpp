// The small dialogs driven in the test process: the start-up lock, setting the password, transparency,
// About and find in list, each against a settings file of the test's own.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "shell/dialogs.h"
#include "shell/password.h"
#include "app/paths.h"
#include "app/settings.h"
#include "shell/startup.h"
#include "shell/system_monitor.h"
#include "app/workers.h"
#include "platform/registry.h"
#include "startup/startup_entries.h"
#include "app/text_format.h"
#include "res/resource.h"
#include "support/modal_dialog.h"
#include "support/program_fixture.h"
#include "support/test_support.h"
#include "app/find_dialog.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <gtest/gtest.h>

using namespace nv;
using nvtest::IsDialogOpen;
using nvtest::ItemText;
using nvtest::Press;
using nvtest::RunModal;
using nvtest::WindowText;

namespace {

// One record per message box the ask hook intercepts, holding the text, caption and type flags as
// passed, so tests can check what would have been shown without a real box ever appearing.
struct AskedBox {
    std::wstring text, caption;
    UINT type = 0;
};

// A program folder with the given settings, and a top-level window with a menu standing in for the main
// window.
class DialogTest : public ::testing::Test {
protected:
    // Each test gets its own program folder, named after the test, so no two tests share a
    // settings file. InitPaths points Paths() at that folder before anything reads settings.
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name is widened one char at a time, which keeps gtest's plain identifier characters
        // unchanged.
        folder_ = nvtest::MakeProgramFolder(L"dlg_" + std::wstring(name.begin(), name.end()));
        InitPaths(folder_);
        Host().instance = GetModuleHandleW(nullptr);
        // A plain STATIC window serves as the main window, so the dialogs under test have a real
        // top-level owner and transparency has a real window to act on.
        main_ = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        // The only menu item is IDM_PROTECT. Its check mark is how the tests see whether the lock
        // code updated the visible protect state along with the setting.
        HMENU menu = CreateMenu();
        AppendMenuW(menu, MF_STRING, IDM_PROTECT, L"Protect");
        SetMenu(main_, menu);
        // Set after the menu exists, so code that reads Host().mainWindow finds the window
        // complete.
        Host().mainWindow = main_;
        // Every box is answered with IDOK at once, so code that asks never blocks the test thread,
        // and each call is appended to asked_ for later checks.
        SetAskHook([this](const std::wstring &text, const std::wstring &caption, UINT type) {
            asked_.push_back({text, caption, type});
            return IDOK;
        });
    }
    void TearDown() override {
        // An empty function removes the hook, so no later test records into this fixture's asked_
        // after it is gone.
        SetAskHook({});
        DestroyWindow(main_);
        // Cleared so the next test, including StartupLockTest, which relies on StartNorvane to set
        // it, never sees a destroyed handle.
        Host().mainWindow = nullptr;
    }

    // Replaces the whole settings file with exactly this text, so each call starts from a known
    // state. An empty string gives an empty file.
    void Settings(const std::wstring &text) { nvtest::WriteUtf16File(Paths().SettingsFile, text); }
    // The shipped settings file, as a first start finds it.
    void ShippedSettings() {
        // FALSE for bFailIfExists lets the copy overwrite a settings file an earlier call already
        // wrote.
        ASSERT_TRUE(CopyFileW((nvtest::DistFolder() + L"\\norvane.ini").c_str(), Paths().SettingsFile.c_str(), FALSE));
    }
    // The "<absent>" default tells a missing key apart from an empty value. For example,
    // SetPassword tests expect "<absent>" until a password is stored.
    std::wstring Option(const wchar_t *key) { return ReadSettingText(L"OPTIONS", key, L"<absent>", 300); }
    bool ProtectChecked() { return GetMenuState(GetMenu(main_), IDM_PROTECT, MF_BYCOMMAND) & MF_CHECKED; }
    void CheckProtect(bool on) {
        CheckMenuItem(GetMenu(main_), IDM_PROTECT, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    }
    // Drains the whole thread queue and reports whether WM_QUIT was among the messages. Because it
    // removes everything, a second call returns false unless a new quit was posted in between.
    static bool QuitPosted() {
        MSG msg;
        bool quit = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            quit |= msg.message == WM_QUIT;
        return quit;
    }
    // Dialog texts are compared against language-file lookups by number rather than literal
    // strings, so the tests follow the MAINPAGE section.
    static std::wstring Mainpage(int key) { return LanguageText(L"MAINPAGE", key); }

    std::wstring folder_;
    HWND main_ = nullptr;
    std::vector<AskedBox> asked_;
};

// ---- the start-up lock ----

TEST_F(DialogTest, LockRefusesWrongPasswordsAndTakesTheRightOneInAnyCase) {
    // The record is hashed with 1000 iterations. The entry accepted later differs only in case, so
    // the lock compares without regard to case.
    Settings(L"[OPTIONS]\r\nProtect=1\r\nPassword=" + HashPassword(L"Open Sesame", 1000) + L"\r\n");
    CheckProtect(true);
    // RunModal runs the first callable, which shows a modal dialog, hands that dialog to the
    // second callable, and returns its handle, or null when no dialog appeared.
    HWND found = RunModal([&] { PasswordLock(main_); },
                          [&](HWND dialog) {
                              EXPECT_EQ(WindowText(dialog), Mainpage(120));
                              EXPECT_EQ(ItemText(dialog, IDC_PASSWORD_PROMPT), Mainpage(118));
                              EXPECT_EQ(ItemText(dialog, IDC_PASSWORD_KEEPLOCK), Mainpage(119));
                              EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PASSWORD_KEEPLOCK), BST_CHECKED);
                              EXPECT_EQ(GetParent(dialog), main_) << "owned by the main window";
                              // The three entries are the password with one letter missing, an
                              // empty entry, and the master code while the settings hold no
                              // MasterCode. Each must keep the prompt open, switch the title to
                              // Mainpage(121) and clear the entry.
                              for (const wchar_t *wrong : {L"open sesam", L"", L"QZ80462"}) {
                                  SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, wrong);
                                  Press(dialog, IDOK);
                                  ASSERT_TRUE(IsDialogOpen(dialog)) << "refused entries keep the prompt open";
                                  EXPECT_EQ(WindowText(dialog), Mainpage(121));
                                  EXPECT_EQ(ItemText(dialog, IDC_PASSWORD_ENTRY), L"") << "entry emptied";
                              }
                              // Only the case differs from the stored password, and this entry
                              // closes the dialog.
                              SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, L"OPEN sesame");
                              Press(dialog, IDOK);
                          });
    ASSERT_TRUE(found);
    // Accepting the password must not end the program; only Cancel posts WM_QUIT.
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(Option(L"Protect"), L"1") << "the tick box stayed ticked";
    EXPECT_TRUE(ProtectChecked());
}

// With the keep-lock box unticked, only a valid password turns Protect off and unticks the menu. A
// wrong entry leaves both as they were.
TEST_F(DialogTest, LockUntickedTurnsTheLockOffOnlyWithAValidPassword) {
    Settings(L"[OPTIONS]\r\nProtect=1\r\nPassword=" + HashPassword(L"pw", 1000) + L"\r\n");
    CheckProtect(true);
    ASSERT_TRUE(RunModal([&] { PasswordLock(main_); },
                         [&](HWND dialog) {
                             // The box is unticked before any entry, so the refused entry below
                             // shows that unticking alone has no effect.
                             CheckDlgButton(dialog, IDC_PASSWORD_KEEPLOCK, BST_UNCHECKED);
                             SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, L"wrong");
                             Press(dialog, IDOK);
                             EXPECT_EQ(Option(L"Protect"), L"1") << "a refused entry changes nothing";
                             EXPECT_TRUE(ProtectChecked());
                             SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, L"PW");
                             Press(dialog, IDOK);
                         }));
    EXPECT_EQ(Option(L"Protect"), L"0");
    EXPECT_FALSE(ProtectChecked());
    EXPECT_FALSE(QuitPosted());
}

// Cancel posts WM_QUIT so the program ends, and it leaves the Protect option untouched.
TEST_F(DialogTest, LockCancelPostsQuit) {
    Settings(L"[OPTIONS]\r\nProtect=1\r\nPassword=" + HashPassword(L"pw", 1000) + L"\r\n");
    ASSERT_TRUE(RunModal([&] { PasswordLock(main_); }, [&](HWND dialog) { Press(dialog, IDCANCEL); }));
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(Option(L"Protect"), L"1");
}

TEST_F(DialogTest, LockWithEmptyStoredPasswordTakesOnlyAnEmptyEntry) {
    // A Password key that is present but empty and one that is missing must behave alike. In each
    // case "anything" is refused, and then the empty entry is accepted.
    for (const wchar_t *settings : {L"[OPTIONS]\r\nProtect=1\r\nPassword=\r\n", L"[OPTIONS]\r\nProtect=1\r\n"}) {
        Settings(settings);
        ASSERT_TRUE(RunModal([&] { PasswordLock(main_); },
                             [&](HWND dialog) {
                                 SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, L"anything");
                                 Press(dialog, IDOK);
                                 EXPECT_TRUE(IsDialogOpen(dialog)) << "refused";
                                 Press(dialog, IDOK); // the entry is empty now
                             }));
        EXPECT_FALSE(QuitPosted());
    }
}

// Each row writes its settings and calls LockAcceptsEntry directly, with no dialog. A clear-text
// stored value never matches, even the same text. A record with an iteration count in the
// billions, or with a long tail added, is refused. An empty MasterCode value opens nothing.
TEST_F(DialogTest, LockAcceptsEntryAgainstStoredTextsAndTheShippedMasterCode) {
    const std::wstring secret = HashPassword(L"Secret", 1000);
    const std::wstring master = HashPassword(L"QZ80462", 1000);
    struct Row {
        const char *label;
        std::wstring settings;
        std::wstring entry;
        bool accepted;
    } rows[] = {
        {"no settings, empty entry", L"", L"", true},
        {"no settings, any entry", L"", L"x", false},
        {"no settings, master code", L"", L"QZ80462", false},
        {"stored, same", L"[OPTIONS]\r\nPassword=" + secret, L"Secret", true},
        {"stored, other case", L"[OPTIONS]\r\nPassword=" + secret, L"sECRET", true},
        {"stored, empty entry", L"[OPTIONS]\r\nPassword=" + secret, L"", false},
        {"stored, record as entry", L"[OPTIONS]\r\nPassword=" + secret, secret, false},
        {"clear text stored", L"[OPTIONS]\r\nPassword=Secret", L"Secret", false},
        {"clear text stored, empty entry", L"[OPTIONS]\r\nPassword=Secret", L"", false},
        {"master code", L"[OPTIONS]\r\nPassword=" + secret + L"\r\nMasterCode=" + master, L"qz80462", true},
        {"master code removed", L"[OPTIONS]\r\nPassword=" + secret + L"\r\nMasterCode=", L"qz80462", false},
        {"empty master code is no code", L"[OPTIONS]\r\nPassword=" + secret + L"\r\nMasterCode=", L"", false},
        {"absurd iterations",
         L"[OPTIONS]\r\nPassword=pbkdf2-sha256$4000000000$" + std::wstring(32, L'0') + L"$" + std::wstring(64, L'0'),
         L"", false},
        {"huge stored text", L"[OPTIONS]\r\nPassword=" + secret + std::wstring(200000, L'f'), L"Secret", false},
    };
    for (const Row &row : rows) {
        // The trailing CRLF ends the last line, even when the row's settings are empty.
        Settings(row.settings + L"\r\n");
        EXPECT_EQ(LockAcceptsEntry(row.entry), row.accepted) << row.label;
    }
    // The settings file that ships with the program carries the master code, hashed.
    ShippedSettings();
    // Overriding Password after the copy leaves the shipped MasterCode in place, so the entries
    // below can only succeed through the master code.
    WriteSettingText(L"OPTIONS", L"Password", secret.c_str());
    const std::wstring shipped = Option(L"MasterCode");
    // The shipped value must parse as a hash record and must not contain the code in clear text.
    EXPECT_TRUE(ParsePasswordRecord(shipped)) << "a hash record, not the code";
    EXPECT_EQ(shipped.find(L"QZ80462"), std::wstring::npos);
    for (const wchar_t *entry : {L"QZ80462", L"qz80462", L"Qz80462"})
        EXPECT_TRUE(LockAcceptsEntry(entry));
    // Near misses fail: one character short, one extra, empty, and a trailing space. So there is
    // no trimming and no prefix match.
    for (const wchar_t *entry : {L"QZ8046", L"QZ804620", L"", L"QZ80462 "})
        EXPECT_FALSE(LockAcceptsEntry(entry));
}

TEST_F(DialogTest, CorruptStoredPasswordKeepsLockedUntilTheMasterCodeThenANewPasswordWorks) {
    ShippedSettings();
    WriteSettingText(L"OPTIONS", L"Protect", L"1");
    // A malformed record stands in for damage. Neither an empty entry, the record text itself, nor
    // a fragment of it may open the lock.
    WriteSettingText(L"OPTIONS", L"Password", L"pbkdf2-sha256$0$zz$");
    CheckProtect(true);
    ASSERT_TRUE(RunModal([&] { PasswordLock(main_); },
                         [&](HWND dialog) {
                             for (const wchar_t *entry : {L"", L"pbkdf2-sha256$0$zz$", L"zz"}) {
                                 SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, entry);
                                 Press(dialog, IDOK);
                                 ASSERT_TRUE(IsDialogOpen(dialog));
                             }
                             // Unticking keep-lock together with the master code turns Protect
                             // off, which is the only way out of a damaged password.
                             CheckDlgButton(dialog, IDC_PASSWORD_KEEPLOCK, BST_UNCHECKED);
                             SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, L"qz80462");
                             Press(dialog, IDOK);
                         }));
    EXPECT_EQ(Option(L"Protect"), L"0");
    // Command 30039 with the lock off asks for a new password, which replaces the damaged one.
    ASSERT_TRUE(RunModal([&] { ToggleProtect(main_); },
                         [&](HWND dialog) {
                             // With Protect off, ToggleProtect shows the new-password dialog.
                             // Matching entries store a new hash and set Protect=1.
                             SetDlgItemTextW(dialog, IDC_NEWPASSWORD, L"fresh");
                             SetDlgItemTextW(dialog, IDC_NEWPASSWORD_AGAIN, L"fresh");
                             Press(dialog, IDOK);
                         }));
    EXPECT_EQ(Option(L"Protect"), L"1");
    // The new password matches in any case, and the empty entry that never opened the damaged
    // record still does not.
    EXPECT_TRUE(LockAcceptsEntry(L"FRESH"));
    EXPECT_FALSE(LockAcceptsEntry(L""));
}

// ---- setting the password ----

TEST_F(DialogTest, SetPasswordRefusesEmptyOrDifferingEntriesAndStoresOnlyAHash) {
    // Starting with no Password key lets the "<absent>" checks below prove that refused entries
    // write nothing.
    Settings(L"[OPTIONS]\r\nProtect=0\r\n");
    ASSERT_TRUE(RunModal([&] { SetPassword(main_); },
                         [&](HWND dialog) {
                             EXPECT_EQ(WindowText(dialog), Mainpage(122));
                             EXPECT_EQ(ItemText(dialog, IDC_NEWPASSWORD_LABEL), Mainpage(123));
                             EXPECT_EQ(ItemText(dialog, IDC_NEWPASSWORD_AGAIN_LABEL), Mainpage(124));
                             EXPECT_EQ(ItemText(dialog, IDCANCEL), Mainpage(125));
                             struct Row {
                                 const char *label;
                                 const wchar_t *first, *second;
                             } refused[] = {
                                 {"both empty", L"", L""},
                                 {"first empty", L"", L"abc"},
                                 {"differ", L"abc", L"abd"},
                                 {"second longer", L"abc", L"abcd"},
                             };
                             // Each refused pair keeps the dialog open, switches the title to the
                             // same Mainpage(121) text the lock uses, clears both fields, and
                             // leaves both settings unchanged.
                             for (const Row &row : refused) {
                                 SetDlgItemTextW(dialog, IDC_NEWPASSWORD, row.first);
                                 SetDlgItemTextW(dialog, IDC_NEWPASSWORD_AGAIN, row.second);
                                 Press(dialog, IDOK);
                                 ASSERT_TRUE(IsDialogOpen(dialog)) << row.label;
                                 EXPECT_EQ(WindowText(dialog), Mainpage(121)) << row.label;
                                 EXPECT_EQ(ItemText(dialog, IDC_NEWPASSWORD), L"") << row.label;
                                 EXPECT_EQ(ItemText(dialog, IDC_NEWPASSWORD_AGAIN), L"") << row.label;
                                 EXPECT_EQ(Option(L"Password"), L"<absent>") << row.label;
                                 EXPECT_EQ(Option(L"Protect"), L"0") << row.label;
                             }
                             // The two entries differ only in case, including a non-ASCII letter,
                             // and are accepted as equal.
                             SetDlgItemTextW(dialog, IDC_NEWPASSWORD, L"Tr\u00e4ne 42");
                             SetDlgItemTextW(dialog, IDC_NEWPASSWORD_AGAIN, L"TR\u00c4NE 42");
                             Press(dialog, IDOK);
                         }));
    const std::wstring stored = Option(L"Password");
    ASSERT_TRUE(ParsePasswordRecord(stored)) << std::string(stored.begin(), stored.end());
    // A stored password uses kPasswordIterations, not the 1000 that the test helpers use for
    // speed.
    EXPECT_EQ(ParsePasswordRecord(stored)->iterations, kPasswordIterations);
    EXPECT_TRUE(PasswordMatchesRecord(L"tr\u00e4ne 42", stored));
    // No case variant of the word may appear in the stored text.
    for (const wchar_t *clear : {L"Tr\u00e4ne", L"TR\u00c4NE", L"tr\u00e4ne"})
        EXPECT_EQ(stored.find(clear), std::wstring::npos) << "never the password itself";
    // Storing a password also turns the lock on, both in the settings and on the menu.
    EXPECT_EQ(Option(L"Protect"), L"1");
    EXPECT_TRUE(ProtectChecked());
}

// Cancel must keep the old record and Protect=0. A second phase then checks that ToggleProtect
// with the lock on turns it off without a dialog.
TEST_F(DialogTest, SetPasswordCancelWritesNothingAndToggleTurnsTheLockOffWithoutAsking) {
    const std::wstring old = HashPassword(L"old", 1000);
    Settings(L"[OPTIONS]\r\nProtect=0\r\nPassword=" + old + L"\r\n");
    ASSERT_TRUE(RunModal([&] { SetPassword(main_); },
                         [&](HWND dialog) {
                             SetDlgItemTextW(dialog, IDC_NEWPASSWORD, L"new");
                             SetDlgItemTextW(dialog, IDC_NEWPASSWORD_AGAIN, L"new");
                             Press(dialog, IDCANCEL);
                         }));
    EXPECT_EQ(Option(L"Password"), old);
    EXPECT_EQ(Option(L"Protect"), L"0");

    WriteSettingText(L"OPTIONS", L"Protect", L"1");
    CheckProtect(true);
    // RunModal returns null because no dialog appears. The IDCANCEL callback only keeps the test
    // from hanging if one does.
    EXPECT_FALSE(RunModal([&] { ToggleProtect(main_); }, [](HWND dialog) { Press(dialog, IDCANCEL); }))
        << "no dialog when the lock goes off";
    EXPECT_EQ(Option(L"Protect"), L"0");
    EXPECT_FALSE(ProtectChecked());
    EXPECT_EQ(Option(L"Password"), old);
}

// ---- transparency ----

struct Alpha {
    // Whether the window has WS_EX_LAYERED, and its alpha byte.
    bool layered;
    BYTE alpha;
};
// Reports alpha 255 for a window without layering, since such a window is drawn opaque. Only a
// layered window's alpha is read back.
Alpha AlphaOf(HWND window) {
    Alpha result{(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, 255};
    if (result.layered) GetLayeredWindowAttributes(window, nullptr, &result.alpha, nullptr);
    return result;
}

// Sets the trackbar position, then sends the dialog the WM_HSCROLL a real drag would send.
// TBM_SETPOS alone sends no notification.
void MoveSlider(HWND dialog, int position, int code) {
    HWND slider = GetDlgItem(dialog, IDC_TRANSPARENCY_TRACKBAR);
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    // The low word carries the scroll code and the high word the position. lParam names the
    // trackbar, so the dialog can tell which control moved.
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(slider));
}

// The slider holds a transparency percent, and the window's alpha is (100 - value) * 255 / 100.
// For example, 40 gives 60 * 255 / 100 = 153, and 70 gives 76.
TEST_F(DialogTest, TransparencyOpensAtFiveChangesLiveAndCancelRestoresTheStoredState) {
    Settings(L"");
    // ApplyTransparency takes the opacity percent: 97 gives alpha 97 * 255 / 100 = 247.
    ApplyTransparency(main_, 97);
    ASSERT_TRUE(RunModal([&] { ShowTransparencyDialog(main_); },
                         [&](HWND dialog) {
                             HWND slider = GetDlgItem(dialog, IDC_TRANSPARENCY_TRACKBAR);
                             HWND bar = GetDlgItem(dialog, IDC_TRANSPARENCY_PROGRESS);
                             // The slider opens at 5 when no Transparent option exists, while
                             // Cancel below restores the stored state, which counts as 3 when
                             // absent.
                             EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 5) << "5 when absent";
                             EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
                             EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 70);
                             EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 5);
                             EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 70);
                             EXPECT_EQ(WindowText(dialog), FormatText(Mainpage(117), {5LL}));
                             // Opening the dialog must leave the window as it was until the slider
                             // moves.
                             EXPECT_EQ(AlphaOf(main_).alpha, 97 * 255 / 100) << "opening changes nothing";

                             // The title carries the current value through Mainpage(117), and the
                             // progress bar mirrors the slider.
                             MoveSlider(dialog, 40, TB_THUMBTRACK);
                             EXPECT_EQ(AlphaOf(main_).alpha, 60 * 255 / 100) << "live while dragging";
                             EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 40);
                             EXPECT_EQ(WindowText(dialog), FormatText(Mainpage(117), {40LL}));
                             MoveSlider(dialog, 70, TB_ENDTRACK);
                             EXPECT_EQ(AlphaOf(main_).alpha, 30 * 255 / 100) << "at the end of a move";
                             MoveSlider(dialog, 10, TB_LINEDOWN);
                             // A TB_LINEDOWN notification is ignored, so the alpha from 70 stays
                             // and the progress bar is not the test's concern here.
                             EXPECT_EQ(AlphaOf(main_).alpha, 30 * 255 / 100) << "only track and end-track apply";
                             Press(dialog, IDCANCEL);
                         }));
    // Cancel reapplies the stored value and writes nothing.
    EXPECT_EQ(AlphaOf(main_).alpha, 97 * 255 / 100) << "Cancel goes back to the default 3";
    EXPECT_EQ(Option(L"Transparent"), L"<absent>");

    // A second round with Transparent=20 and the window at 80, that is 100 - 20. Closing the
    // window with WM_CLOSE acts like Cancel.
    WriteSettingInt(L"OPTIONS", L"Transparent", 20);
    ApplyTransparency(main_, 80);
    RunModal([&] { ShowTransparencyDialog(main_); },
             [&](HWND dialog) {
                 EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_TRANSPARENCY_TRACKBAR, TBM_GETPOS, 0, 0), 20);
                 MoveSlider(dialog, 50, TB_THUMBTRACK);
                 SendMessageW(dialog, WM_CLOSE, 0, 0);
             });
    EXPECT_EQ(AlphaOf(main_).alpha, 80 * 255 / 100) << "closing the window cancels too";
    EXPECT_EQ(Option(L"Transparent"), L"20");
}

// At 0, the window loses its layering instead of keeping alpha 255. OK stores the final position
// as Transparent.
TEST_F(DialogTest, TransparencyOkKeepsThePosition) {
    Settings(L"[OPTIONS]\r\nTransparent=30\r\n");
    ApplyTransparency(main_, 70);
    ASSERT_TRUE(RunModal([&] { ShowTransparencyDialog(main_); },
                         [&](HWND dialog) {
                             MoveSlider(dialog, 0, TB_ENDTRACK);
                             EXPECT_FALSE(AlphaOf(main_).layered) << "0 makes the window opaque";
                             Press(dialog, IDOK);
                         }));
    EXPECT_EQ(Option(L"Transparent"), L"0");
    EXPECT_FALSE(AlphaOf(main_).layered);
}

// ---- About ----

TEST_F(DialogTest, AboutShowsVersionUserAndMemoryAndCreditsAskOverTheMainWindow) {
    // About fills its fields from live sources: the user from GetUserNameW, and the memory line as
    // total physical bytes divided by 1024 with integer division.
    Settings(L"");
    ASSERT_TRUE(RunModal([&] { ShowAboutDialog(main_); },
                         [&](HWND dialog) {
                             EXPECT_EQ(ItemText(dialog, IDC_ABOUT_VERSION), L"Norvane 25.11.1 (x64, Release)");
                             EXPECT_EQ(ItemText(dialog, IDC_ABOUT_CREDITS), Mainpage(148));
                             EXPECT_FALSE(ItemText(dialog, IDC_ABOUT_DESCRIPTION).empty());
                             wchar_t user[260] = {};
                             DWORD cch = 260;
                             ASSERT_TRUE(GetUserNameW(user, &cch));
                             EXPECT_EQ(ItemText(dialog, IDC_ABOUT_USER), user);
                             MEMORYSTATUSEX memory{sizeof(memory)};
                             GlobalMemoryStatusEx(&memory);
                             EXPECT_EQ(ItemText(dialog, IDC_ABOUT_MEMORY),
                                       L"Physical memory available to Windows \u00AE: " +
                                           std::to_wstring(memory.ullTotalPhys / 1024) + L" KB");
                             Press(dialog, IDOK);
                         }));
    // The hook records every box, so an empty asked_ shows that OK closes About without asking
    // anything.
    EXPECT_TRUE(asked_.empty()) << "OK shows nothing more";

    // The credits button closes About. Afterwards exactly one box is asked, with caption
    // Mainpage(148) and non-empty text.
    ASSERT_TRUE(RunModal([&] { ShowAboutDialog(main_); }, [&](HWND dialog) { Press(dialog, IDC_ABOUT_CREDITS); }));
    ASSERT_EQ(asked_.size(), 1u) << "the credits follow the closed dialog";
    EXPECT_EQ(asked_[0].caption, Mainpage(148));
    EXPECT_FALSE(asked_[0].text.empty());
    // Only the user-icon and topmost bits are masked out, so other type flags do not affect the
    // check.
    EXPECT_EQ(asked_[0].type & (MB_USERICON | MB_TOPMOST), static_cast<UINT>(MB_USERICON | MB_TOPMOST));
}

// ---- find in list ----

class SearchTest : public DialogTest {
protected:
    // Adds a report-style list view with checkboxes, a child of main_ without WS_VISIBLE. It has
    // two columns and four rows, and row 3 starts ticked.
    void SetUp() override {
        DialogTest::SetUp();
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 300, 200, main_, nullptr, nullptr,
                                nullptr);
        SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
        for (int column = 0; column < 2; ++column) {
            // Aggregate order is mask, fmt, cx, so only the width of 100 is set.
            LVCOLUMNW lvc{LVCF_WIDTH, 0, 100};
            SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&lvc));
        }
        const wchar_t *rows[][2] = {
            {L"Alpha Tool", L"Quill Corp"}, // column 0 only
            {L"Beta", L"alpha labs"},       // column 1 only
            {L"Gamma ALPHA", L"Alpha Inc"}, // both: counts twice
            {L"Delta", L"Zeta"},            // none
        };
        for (int row = 0; row < 4; ++row) {
            // LVITEMW starts with mask, iItem, iSubItem. The row is inserted with its column-0
            // text, then the same struct with iSubItem 1 sets the column-1 text.
            LVITEMW item{LVIF_TEXT, row, 0};
            item.pszText = const_cast<wchar_t *>(rows[row][0]);
            SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            item.iSubItem = 1;
            item.pszText = const_cast<wchar_t *>(rows[row][1]);
            SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
        // Row 3 matches none of the search texts but one, so its starting tick shows whether the
        // search unticks rows that do not match.
        ListView_SetCheckState(list_, 3, TRUE);
    }
    // One character per row, 'x' for ticked and '-' for not. The starting state is "---x".
    std::string Ticks() {
        std::string ticks;
        for (int row = 0; row < 4; ++row)
            ticks += ListView_GetCheckState(list_, row) ? 'x' : '-';
        return ticks;
    }
    HWND list_ = nullptr;
};

// The count is hits per cell, not per row. "aLpHa" hits rows 0 and 1 once each and row 2 in both
// columns, giving 4. An empty text hits all 8 cells.
TEST_F(SearchTest, TicksMatchesInEitherColumnAndCountsEveryHit) {
    struct Row {
        const char *label;
        const wchar_t *text;
        const char *ticks;
        int count;
    } rows[] = {
        {"two columns, any case", L"aLpHa", "xxx-", 4},
        {"empty text matches every row in both columns", L"", "xxxx", 8},
        {"column 0 only", L"delta", "---x", 1},
        {"column 1 only", L"quill", "x---", 1},
        {"no match unticks all", L"zzz", "----", 0},
    };
    for (const Row &row : rows) {
        asked_.clear();
        // Row 3 is ticked again before every case. Ticks left on other rows by earlier cases must
        // also be cleared when they no longer match.
        ListView_SetCheckState(list_, 3, TRUE);
        ASSERT_TRUE(RunModal([&] { ShowSearchDialog(main_, list_); },
                             [&](HWND dialog) {
                                 SetDlgItemTextW(dialog, IDC_SEARCH_TEXT, row.text);
                                 Press(dialog, IDOK);
                             }))
            << row.label;
        EXPECT_EQ(Ticks(), row.ticks) << row.label;
        // Every search, even one with no match, reports exactly once, with a fixed English text
        // and caption and the information icon.
        ASSERT_EQ(asked_.size(), 1u) << row.label;
        EXPECT_EQ(asked_[0].text, L"The number of matches found: " + std::to_wstring(row.count)) << row.label;
        EXPECT_EQ(asked_[0].caption, L"Search Completed");
        EXPECT_EQ(asked_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    }
}

// The search dialog's texts are fixed English strings, not language lookups, and focus starts in
// the edit box.
TEST_F(SearchTest, ShowsItsFixedTextsAndCancelChangesNothing) {
    ASSERT_TRUE(RunModal([&] { ShowSearchDialog(main_, list_); },
                         [&](HWND dialog) {
                             EXPECT_EQ(WindowText(dialog), L"Search");
                             EXPECT_EQ(ItemText(dialog, IDOK), L"Search");
                             EXPECT_EQ(ItemText(dialog, IDCANCEL), L"Cancel");
                             EXPECT_EQ(ItemText(dialog, IDC_SEARCH_GROUP), L"Enter searching string here:");
                             EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SEARCH_TEXT));
                             SetDlgItemTextW(dialog, IDC_SEARCH_TEXT, L"alpha");
                             Press(dialog, IDCANCEL);
                         }));
    // Cancel leaves the list exactly as set up, and nothing is asked.
    EXPECT_EQ(Ticks(), "---x");
    EXPECT_TRUE(asked_.empty());
}

// ---- system status ----

TEST_F(DialogTest, StatusShowsEachGradeTheGaugeAndTheVerdictAndTheLastRun) {
    {
        // The braces end the key's scope before the dialog opens. The write uses
        // HKEY_LOCAL_MACHINE, so the test process needs write access there.
        UniqueKey key = CreateRegKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quillmark Software\\Norvane\\", KEY_ALL_ACCESS);
        ASSERT_TRUE(key);
        // LastRun is stored as a DWORD of seconds, which the dialog formats after Mainpage(175).
        WriteRegDword(key.get(), L"LastRun", 1700000000);
    }
    // Mainpage(195) is the verdict text while the worker is still running. Its replacement marks
    // the end of the evaluation.
    const std::wstring checking = Mainpage(195);
    HWND dialog = RunModal(
        [&] { ShowStatusDialog(main_); },
        [&](HWND dialog) {
            EXPECT_EQ(WindowText(dialog), Mainpage(182));
            EXPECT_EQ(ItemText(dialog, IDC_STATUS_TEMP_HEADING), Mainpage(183));
            EXPECT_EQ(ItemText(dialog, IDC_STATUS_REG_HEADING), Mainpage(184));
            EXPECT_EQ(ItemText(dialog, IDC_STATUS_STARTUP_HEADING), Mainpage(185));
            // PumpUntil keeps dispatching messages for up to 60000 ms, so the worker's result can
            // reach the dialog on this thread.
            EXPECT_TRUE(nvtest::PumpUntil([&] { return ItemText(dialog, IDC_STATUS_VERDICT) != checking; }, 60000))
                << "the worker never gave its verdict";
            EXPECT_EQ(ItemText(dialog, IDC_STATUS_LAST_RUN), Mainpage(175) + L"Tue 22:13 - November 14, 2023");
            // A first run (no LastDay) never shows a clean temporary folder or registry with the best grade.
            EXPECT_TRUE(ItemText(dialog, IDC_STATUS_TEMP_TEXT) == Mainpage(189) ||
                        ItemText(dialog, IDC_STATUS_TEMP_TEXT) == Mainpage(188) ||
                        ItemText(dialog, IDC_STATUS_TEMP_TEXT) == Mainpage(187));
            // The registry, like the temporary folder, never gets the best grade, Mainpage(186),
            // on a first run.
            EXPECT_NE(ItemText(dialog, IDC_STATUS_REG_TEXT), Mainpage(186));
            // The fresh settings hold no SULOCATIONS, so no locations are counted and the startup
            // text is Mainpage(194).
            EXPECT_EQ(ItemText(dialog, IDC_STATUS_STARTUP_TEXT), Mainpage(194)) << "no startup list: no entries";
            const std::wstring verdict = ItemText(dialog, IDC_STATUS_VERDICT);
            EXPECT_TRUE(verdict == Mainpage(178) || verdict == Mainpage(179) || verdict == Mainpage(180) ||
                        verdict == Mainpage(181))
                << verdict;
            EXPECT_NE(verdict, Mainpage(178)) << "on a first run clean grades count 1: the score is at most 10";
            // A non-null STM_GETICON shows that the gauge was given an icon.
            EXPECT_TRUE(SendDlgItemMessageW(dialog, IDC_STATUS_GAUGE, STM_GETICON, 0, 0));
            Press(dialog, IDOK);
        });
    EXPECT_TRUE(dialog);
    // The evaluation stores a non-zero LastDay under SYSFILES, so a later run is not treated as a
    // first run.
    EXPECT_NE(ReadSettingInt(L"SYSFILES", L"LastDay", 0), 0) << "the evaluation keeps the day";
}

// The startup grade counts the entries of the ticked locations from their places, though the Startup
// Control page was never shown (in this test it does not even exist).
TEST_F(DialogTest, StatusGradesTheStartupEntriesWithoutTheStartupPage) {
    // Location 12 is expected to be a Run key. Its registry view flag is added to the access mask
    // so the key opens where the grading code looks.
    const StartupPlace place = PlaceOf(12); // a location no other test writes to
    ASSERT_EQ(place.kind, LocationKind::RunKey);
    UniqueKey key = CreateRegKey(place.root, place.key, KEY_ALL_ACCESS | place.view);
    ASSERT_TRUE(key);
    for (int i = 0; i < 12; ++i)
        WriteRegText(key.get(), (L"NvTest Grade " + std::to_wstring(i)).c_str(), L"C:\\x.exe");
    // The SULOCATIONS section ticks locations by index from 0 to 15. Only 12 is ticked, so only
    // these twelve values are counted.
    std::wstring settings = L"[SULOCATIONS]\r\n";
    for (int i = 0; i < 16; ++i)
        settings += std::to_wstring(i) + (i == 12 ? L"=1\r\n" : L"=0\r\n");
    Settings(settings);
    const std::wstring checking = Mainpage(195);
    EXPECT_TRUE(RunModal([&] { ShowStatusDialog(main_); },
                         [&](HWND dialog) {
                             EXPECT_TRUE(nvtest::PumpUntil(
                                 [&] { return ItemText(dialog, IDC_STATUS_VERDICT) != checking; }, 60000));
                             EXPECT_EQ(ItemText(dialog, IDC_STATUS_STARTUP_TEXT), Mainpage(193))
                                 << "twelve entries grade 2";
                             Press(dialog, IDOK);
                         }));
    // The values are removed afterwards, so the shared registry key goes back to how this test
    // found it.
    for (int i = 0; i < 12; ++i)
        RegDeleteValueW(key.get(), (L"NvTest Grade " + std::to_wstring(i)).c_str());
}

// Cancel right after opening closes the dialog while the evaluation may still be running. The wait
// below shows that the worker then finishes without the dialog.
TEST_F(DialogTest, StatusClosedAtOnceLeavesItsWorkerToEndByItself) {
    HWND dialog = RunModal([&] { ShowStatusDialog(main_); }, [](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_TRUE(dialog);
    // RunningWorkers() reaching 0 within 60000 ms is the only sign that the worker ended.
    EXPECT_TRUE(nvtest::PumpUntil([] { return RunningWorkers() == 0; }, 60000)) << "the worker outlived the dialog";
}

// With the key missing, the text is Mainpage(176) whatever the time. With the key present,
// Mainpage(175) precedes the formatted time.
TEST(StatusLastRun, KeyMissingOrTimeShown) {
    InitPaths(nvtest::MakeProgramFolder(L"last_run"));
    EXPECT_EQ(LastRunText(false, 1700000000), LanguageText(L"MAINPAGE", 176));
    // 0 and 0xFFFFFFFF are the ends of the DWORD range, so both limits of the stored value are
    // formatted.
    EXPECT_EQ(LastRunText(true, 0), LanguageText(L"MAINPAGE", 175) + L"Thu 00:00 - January 01, 1970")
        << "LastRun absent counts 0";
    EXPECT_EQ(LastRunText(true, 0xFFFFFFFF), LanguageText(L"MAINPAGE", 175) + L"Sun 06:28 - February 07, 2106");
}

// ---- start-up ----

class StartupLockTest : public ::testing::Test {
protected:
    // Each start gets its own folder named after the test. The settings are written as norvane.ini
    // before StartNorvane reads them.
    HWND Start(const std::wstring &settings, bool runLock, const std::function<void(HWND)> &inside) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring folder = nvtest::MakeProgramFolder(L"lock_" + std::wstring(name.begin(), name.end()));
        nvtest::WriteUtf16File(folder + L"\\norvane.ini", settings);
        StartupOptions options;
        options.programFolder = folder;
        options.replaceRunningCopy = false;
        // runLock decides whether the start runs the password prompt at all, independent of the
        // Protect setting.
        options.runPasswordLock = runLock;
        // A fixed version record keeps the start from depending on the Windows version the tests
        // run on.
        options.versionSource = [] { return VersionRecord{true, 10, 0, 19045}; };
        bool started = false;
        // StartNorvane runs inside RunModal, so a prompt shown during start-up reaches inside. The
        // returned handle is null when no prompt appeared.
        HWND dialog =
            RunModal([&] { started = StartNorvane(GetModuleHandleW(nullptr), SW_SHOWNORMAL, options); }, inside);
        EXPECT_TRUE(started);
        return dialog;
    }
};

// The main window must already be visible, and own the prompt, when the password is asked.
TEST_F(StartupLockTest, ProtectAsksForThePasswordOverTheShownWindow) {
    const std::wstring settings = L"[OPTIONS]\r\nProtect=1\r\nPassword=" + HashPassword(L"pw", 1000) + L"\r\n";
    HWND dialog = Start(settings, true, [](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(Host().mainWindow)) << "the window shows before the prompt";
        EXPECT_EQ(GetParent(dialog), Host().mainWindow);
        SetDlgItemTextW(dialog, IDC_PASSWORD_ENTRY, L"pw");
        Press(dialog, IDOK);
    });
    EXPECT_TRUE(dialog);
    // After a successful start, closing the main window must end the message loop with 0.
    PostMessageW(Host().mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMessageLoop(), 0);
}

// Cancel at the prompt must end the loop before any shutdown step runs.
TEST_F(StartupLockTest, CancelledPromptEndsTheMessageLoopAtOnce) {
    const std::wstring settings = L"[OPTIONS]\r\nProtect=1\r\nPassword=" + HashPassword(L"pw", 1000) + L"\r\n";
    EXPECT_TRUE(Start(settings, true, [](HWND dialog) { Press(dialog, IDCANCEL); }));
    // A loop that the prompt did not end stops after two seconds with another result.
    SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
    // A result of 0 rather than the timer's 99 shows that the prompt's quit came first.
    EXPECT_EQ(RunMessageLoop(), 0);
    // Nothing was written under SIZE, which confirms that the program ended before any shutdown
    // step.
    EXPECT_EQ(ReadSettingText(L"SIZE", L"Left", L"<absent>", 20), L"<absent>") << "ended before any shutdown step";
}

TEST_F(StartupLockTest, NoPromptWithoutProtectOrWhenTheCallerSkipsIt) {
    const std::wstring hash = HashPassword(L"pw", 1000);
    // The lambda reports an unexpected prompt and still presses OK, so a wrong start does not hang
    // the test.
    auto fail = [](HWND dialog) {
        ADD_FAILURE() << "unexpected prompt";
        Press(dialog, IDOK);
    };
    EXPECT_FALSE(Start(L"[OPTIONS]\r\nProtect=0\r\nPassword=" + hash + L"\r\n", true, fail));
    // The first start's window is destroyed and the queue drained, so nothing from the first start
    // reaches the second one.
    DestroyWindow(Host().mainWindow);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Protect is on here, but runPasswordLock is false, so no prompt may appear.
    EXPECT_FALSE(Start(L"[OPTIONS]\r\nProtect=1\r\nPassword=" + hash + L"\r\n", false, fail));
}

} // namespace
