// The free-space wipe on drive W:, a tmpfs of 8 MB made for this program alone (tests/fixtures/wipe-drive.sh):
// both phases fill the drive (the end of the disk answers with short writes), about three bytes are written
// per free byte, the space comes back at the end, at a stop and when the wiping program is killed, leftovers
// of an earlier wipe go first and at the program's start (only the wipe's own files: a user's SWAPFILE
// stays), and the page keeps Start off until a stopped wipe has ended.
#include "app/ask.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "privacy/free_space_wipe.h"
#include "privacy/shredder_page.h"
#include "res/resource.h"
#include "support/program_fixture.h"
#include "support/tree_fixture.h"
#include "app/page_host.h"
#include "app/helpers.h"
#include "app/paths.h"
#include "platform/handles.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <vector>

using namespace nv;

namespace {

const std::wstring kRoot = L"W:\\";

ULONGLONG FreeBytes() {
    ULARGE_INTEGER free{}, total{}, totalFree{};
    EXPECT_TRUE(GetDiskFreeSpaceExW(kRoot.c_str(), &free, &total, &totalFree));
    return totalFree.QuadPart;
}

bool WipeFilesGone() {
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((kRoot + L"*").c_str(), &data));
    if (find) do {
            if (IsWipeFileName(data.cFileName)) return false;
        } while (FindNextFileW(find.get(), &data));
    return true;
}

// Files of a user in the root of W: that a wipe must leave as they are, whatever their names.
struct UserFile {
    std::wstring name;
    std::string bytes;
};
const std::vector<UserFile> kUserFiles = {
    {L"SWAPFILE", std::string(3000, 'u')},
    {L"swapfiles", "a user's own"},
    {L"Norvane free-space wipe notes.txt", "not a name of the wipe's files"},
    {L"Norvane free-space wipe 12345.tmp", "five digits"},
};

void WriteUserFiles() {
    for (const UserFile &file : kUserFiles)
        nvtest::WriteBytes(kRoot + file.name, file.bytes);
}

// Checks that every user file is there as written, then removes them.
void ExpectUserFilesKept(const char *when) {
    for (const UserFile &file : kUserFiles) {
        EXPECT_EQ(nvtest::ReadBytes(kRoot + file.name), file.bytes)
            << when << ": " << std::string(file.name.begin(), file.name.end());
        DeleteFileW((kRoot + file.name).c_str());
    }
}

class WipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GetDriveTypeW(kRoot.c_str()), static_cast<UINT>(DRIVE_NO_ROOT_DIR))
            << "W: is missing: run through tests/fixtures/wipe-drive.sh";
        freeBefore_ = FreeBytes();
        ASSERT_GT(freeBefore_, 4u << 20);
        ASSERT_LT(freeBefore_, 16u << 20) << "W: must be the small tmpfs, never a real disk";
    }
    ULONGLONG freeBefore_ = 0;
};

} // namespace

TEST_F(WipeTest, BothPhasesFillTheDriveWithThreePassesAndGiveTheSpaceBack) {
    ScanState state{ScanStates::Running};
    std::vector<int> progress;
    ULONGLONG leastFree = freeBefore_;
    const WipeTotals totals = RunFreeSpaceWipe(kRoot, state, [&](int percent) {
        progress.push_back(percent);
        leastFree = std::min(leastFree, FreeBytes());
    });
    EXPECT_EQ(totals.end, WipeEnd::Done);
    EXPECT_EQ(totals.freeAtStart, freeBefore_);
    EXPECT_GE(totals.filled, freeBefore_ - 8192) << "the whole free space, up to the last bytes";
    EXPECT_LE(totals.filled, freeBefore_);
    const double perFreeByte = static_cast<double>(totals.bytesWritten) / static_cast<double>(freeBefore_);
    EXPECT_GE(perFreeByte, 2.9);
    EXPECT_LE(perFreeByte, 3.3) << "phase 2 fills only what phase 1 could not";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(WipeFilesGone());
    EXPECT_EQ(FreeBytes(), freeBefore_) << "the drive is never left full";
    RecordProperty("bytes_per_free_byte", std::to_string(perFreeByte));
}

TEST_F(WipeTest, AStopEndsTheWipeAtTheNextChunkAndTheSpaceComesBack) {
    ScanState state{ScanStates::Running};
    bool sawFull = false;
    const WipeTotals totals = RunFreeSpaceWipe(kRoot, state, [&](int percent) {
        if (percent >= 40 && state.load() == ScanStates::Running) {
            sawFull = FreeBytes() < freeBefore_ / 2 + (1 << 20);
            state.store(ScanStates::StopRequested);
        }
    });
    EXPECT_EQ(totals.end, WipeEnd::Stopped);
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(WipeFilesGone());
    EXPECT_EQ(FreeBytes(), freeBefore_);
}

// A wipe that did not end (its files left in the root, not delete-on-close: a power loss) is cleaned up by
// the next one, and by the program's next start. Only the wipe's own files go: a user's files in the root
// stay, whatever their names, through a stopped wipe and a whole one alike; and so does a file of a wipe's
// name that is a hard link of another file.
TEST_F(WipeTest, OnlyTheWipesOwnFilesAreRemoved) {
    const auto leaveLeftovers = [] {
        nvtest::WriteBytes(kRoot + WipeFileName(1), std::string(1 << 20, 'x'));
        nvtest::WriteBytes(kRoot + WipeFileName(2), std::string(1000, 'y'));
        ASSERT_FALSE(WipeFilesGone());
    };
    WriteUserFiles();
    const ULONGLONG withUserFiles = FreeBytes();
    leaveLeftovers();
    ScanState state{ScanStates::Running};
    const WipeTotals stopped = RunFreeSpaceWipe(kRoot, state, [&](int percent) {
        if (percent >= 40) state.store(ScanStates::StopRequested);
    });
    EXPECT_EQ(stopped.end, WipeEnd::Stopped);
    EXPECT_TRUE(WipeFilesGone());
    EXPECT_EQ(FreeBytes(), withUserFiles);
    for (const UserFile &file : kUserFiles)
        EXPECT_EQ(nvtest::ReadBytes(kRoot + file.name), file.bytes) << "a stopped wipe";

    // A file of the first wipe file's name that is a hard link of a user's file is neither removed nor
    // written: the wipe takes the next name.
    leaveLeftovers();
    ASSERT_TRUE(DeleteFileW((kRoot + WipeFileName(1)).c_str()));
    ASSERT_TRUE(CreateHardLinkW((kRoot + WipeFileName(1)).c_str(), (kRoot + L"SWAPFILE").c_str(), nullptr));
    state.store(ScanStates::Running);
    EXPECT_EQ(RunFreeSpaceWipe(kRoot, state, {}).end, WipeEnd::Done);
    EXPECT_EQ(nvtest::ReadBytes(kRoot + WipeFileName(1)), kUserFiles[0].bytes) << "a hard link is no wipe file";
    ASSERT_TRUE(DeleteFileW((kRoot + WipeFileName(1)).c_str()));
    EXPECT_TRUE(WipeFilesGone());
    EXPECT_EQ(FreeBytes(), withUserFiles);
    for (const UserFile &file : kUserFiles)
        EXPECT_EQ(nvtest::ReadBytes(kRoot + file.name), file.bytes) << "a whole wipe";

    // The start of the program: every drive of the drive table that answered.
    leaveLeftovers();
    ASSERT_TRUE(CreateHardLinkW((kRoot + WipeFileName(7)).c_str(), (kRoot + L"SWAPFILE").c_str(), nullptr));
    BuildDriveTable();
    RemoveInterruptedWipes();
    EXPECT_EQ(nvtest::ReadBytes(kRoot + WipeFileName(7)), kUserFiles[0].bytes) << "a hard link is no wipe file";
    ASSERT_TRUE(DeleteFileW((kRoot + WipeFileName(7)).c_str()));
    EXPECT_TRUE(WipeFilesGone());
    ExpectUserFilesKept("at start");
    EXPECT_EQ(FreeBytes(), freeBefore_);
}

// W: as an ext2 file system on a loop device, its image V:\\wipe.img on a tmpfs (tests/fixtures/wipe-drive.sh
// with WIPE_DEVICE=ext2): a deleted file's data is on the device, and after a wipe no block of it is.
constexpr char kMarker[] = "Norvane deleted marker ";

size_t MarkerBlocksInImage(const std::wstring &image) {
    const std::string bytes = nvtest::ReadBytes(image);
    size_t count = 0;
    for (size_t at = bytes.find(kMarker); at != std::string::npos; at = bytes.find(kMarker, at + 1))
        ++count;
    return count;
}

TEST(WipeBlockDevice, NoBlockOfADeletedFileSurvivesOnTheDevice) {
    const std::wstring image = L"V:\\wipe.img";
    if (!nvtest::Exists(image)) GTEST_SKIP() << "W: is no block device in this run (WIPE_DEVICE=ext2 makes one)";
    // One marker in every 512 bytes, so that any surviving block of the file shows.
    std::string data;
    for (unsigned i = 0; data.size() < (2u << 20); ++i) {
        std::string record = kMarker + std::to_string(i);
        record.resize(512, '#');
        data += record;
    }
    {
        UniqueFile file(CreateFileW((kRoot + L"deleted.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
        ASSERT_TRUE(FlushFileBuffers(file.get()));
    }
    ASSERT_TRUE(DeleteFileW((kRoot + L"deleted.bin").c_str()));
    const size_t before = MarkerBlocksInImage(image);
    ASSERT_GE(before, data.size() / 512) << "the deleted file's data is on the device";
    ScanState state{ScanStates::Running};
    const WipeTotals totals = RunFreeSpaceWipe(kRoot, state, {});
    EXPECT_EQ(totals.end, WipeEnd::Done);
    EXPECT_TRUE(WipeFilesGone());
    EXPECT_EQ(MarkerBlocksInImage(image), 0u) << "of " << before << " markers of deleted data on the device";
}

ULONGLONG EnvironmentNumber(const wchar_t *name) {
    wchar_t text[32] = L"";
    return GetEnvironmentVariableW(name, text, 32) ? _wcstoui64(text, nullptr, 10) : 0;
}

size_t WipeFilesNow() {
    size_t count = 0;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((kRoot + L"*").c_str(), &data));
    if (find) do {
            count += IsWipeFileName(data.cFileName);
        } while (FindNextFileW(find.get(), &data));
    return count;
}

// Run with a per-file size limit (WIPE_FILE_LIMIT KiB, set with ulimit -f by tests/fixtures/wipe-drive.sh): a
// wipe file that reaches it is kept and another goes on, until the drive is full. Where no further file can
// be made (the tmpfs W: with room for a few files only: WIPE_INODES), the wipe tells the share it really
// overwrote, never that the free space was overwritten.
TEST(WipeFileSizeLimit, FurtherFilesFillTheDriveOrTheTrueShareIsTold) {
    const ULONGLONG limit = EnvironmentNumber(L"WIPE_FILE_LIMIT") * 1024;
    if (limit == 0) GTEST_SKIP() << "no file size limit in this run (WIPE_FILE_LIMIT sets one)";
    const bool fewFiles = EnvironmentNumber(L"WIPE_INODES") != 0;
    InitPaths(nvtest::MakeProgramFolder(L"wipe_texts"));
    const ULONGLONG freeBefore = FreeBytes();
    ASSERT_GT(freeBefore, 4 * limit) << "the limit is to be reached several times";
    ScanState state{ScanStates::Running};
    size_t files = 0;
    const WipeTotals totals = RunFreeSpaceWipe(kRoot, state, [&](int) { files = std::max(files, WipeFilesNow()); });
    EXPECT_TRUE(WipeFilesGone());
    EXPECT_EQ(FreeBytes(), freeBefore);
    EXPECT_EQ(totals.freeAtStart, freeBefore);
    EXPECT_GT(files, 1u) << "the wipe went on with another file";
    EXPECT_GT(totals.filled, 2 * limit);
    EXPECT_LE(totals.filled, freeBefore);
    if (!fewFiles) {
        EXPECT_EQ(totals.end, WipeEnd::Done);
        EXPECT_GE(totals.filled, freeBefore - 8192) << "the whole free space, up to the last bytes";
        EXPECT_EQ(WipeEndText(totals, L"W:"), FormatText(LanguageText(L"PRVCY", 143), {std::wstring(L"W:")}));
        return;
    }
    EXPECT_EQ(totals.end, WipeEnd::Partial);
    EXPECT_LT(totals.filled, freeBefore - limit) << "room was left";
    EXPECT_GE(totals.filled + totals.leftFree + 8192, freeBefore) << "what was not overwritten was left free";
    const int percent = static_cast<int>(totals.filled * 100 / freeBefore);
    EXPECT_EQ(OverwrittenPercent(totals), percent);
    const std::wstring text = WipeEndText(totals, L"W:");
    EXPECT_EQ(text, FormatText(LanguageText(L"PRVCY", 150), {static_cast<long long>(percent), std::wstring(L"W:")}));
    EXPECT_NE(text.find(std::to_wstring(percent) + L"%"), std::wstring::npos) << "the share is told";
    RecordProperty("share_overwritten", percent);
}

TEST(WipeErrors, AMissingDriveIsReportedAndNothingIsWritten) {
    ScanState state{ScanStates::Running};
    EXPECT_EQ(RunFreeSpaceWipe(L"Q:\\", state, {}).end, WipeEnd::NoDrive);
}

// The child side of the next test: a wipe that stops moving once the drive is half full.
TEST(WipeChild, DISABLED_WipeThatHangsHalfway) {
    ScanState state{ScanStates::Running};
    RunFreeSpaceWipe(kRoot, state, [](int percent) {
        if (percent >= 50)
            for (;;)
                Sleep(1000);
    });
}

// The wiping program is killed mid-wipe: its files were made delete-on-close, so the space comes back.
TEST_F(WipeTest, AKilledWipeLeavesNoFullDrive) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=WipeChild.DISABLED_WipeThatHangsHalfway";
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    const ULONGLONG until = GetTickCount64() + 60000;
    while (FreeBytes() > freeBefore_ / 2 && GetTickCount64() < until)
        Sleep(20);
    EXPECT_LE(FreeBytes(), freeBefore_ / 2) << "the child filled half the drive";
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 20000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    const ULONGLONG back = GetTickCount64() + 20000;
    while (FreeBytes() != freeBefore_ && GetTickCount64() < back)
        Sleep(50);
    EXPECT_EQ(FreeBytes(), freeBefore_);
    EXPECT_TRUE(WipeFilesGone());
}

namespace {

class WipePageTest : public nvtest::ProgramTest {
protected:
    void TearDown() override { SetAskHook({}); }
    HWND Control(int id) { return GetDlgItem(window_, id); }
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void PumpUntilIdle() {
        const ULONGLONG until = GetTickCount64() + 120000;
        while (privacy::WipeState().load() != ScanStates::Idle && GetTickCount64() < until) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(5);
        }
    }
};

} // namespace

// Start asks first, naming the drive; Stop shows Start again but keeps it off until the stopped worker has
// ended (a second wipe beside it could not be stopped); then a wipe runs to its end.
TEST_F(WipePageTest, StartStaysOffUntilAStoppedWipeHasEnded) {
    Start(std::string("[OPTIONS]\r\nSystemTray=0\r\n"));
    PageSwitch(PrivacyPage);
    HWND tabs = Control(IDC_PRIVACY_TABS);
    TabCtrl_SetCurSel(tabs, privacy::kShredderTab);
    NMHDR change{tabs, IDC_PRIVACY_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(window_, WM_NOTIFY, IDC_PRIVACY_TABS, reinterpret_cast<LPARAM>(&change));
    HWND drives = Control(IDC_WIPE_DRIVE);
    int w = -1;
    for (int i = 0, n = static_cast<int>(SendMessageW(drives, CB_GETCOUNT, 0, 0)); i < n; ++i)
        if (SendMessageW(drives, CB_GETITEMDATA, i, 0) == L'W') w = i;
    ASSERT_GE(w, 0) << "W: is offered";
    SendMessageW(drives, CB_SETCURSEL, w, 0);

    std::vector<std::wstring> asked;
    int answer = IDNO;
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return answer;
    });
    Command(IDC_WIPE_START);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"W:"), std::wstring::npos) << "the question names the drive";
    EXPECT_EQ(privacy::WipeState().load(), ScanStates::Idle) << "No starts nothing";

    answer = IDYES;
    Command(IDC_WIPE_START);
    EXPECT_EQ(privacy::WipeState().load(), ScanStates::Running);
    EXPECT_TRUE(IsWindowVisible(Control(IDC_WIPE_STOP)));
    Command(IDC_WIPE_STOP);
    EXPECT_TRUE(IsWindowVisible(Control(IDC_WIPE_START)));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_WIPE_START))) << "until the stopped worker has ended";
    Command(IDC_WIPE_START);
    EXPECT_EQ(asked.size(), 2u) << "a disabled Start starts nothing";
    PumpUntilIdle();
    EXPECT_EQ(privacy::WipeState().load(), ScanStates::Idle);
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_WIPE_START)));
    EXPECT_TRUE(WipeFilesGone());

    Command(IDC_WIPE_START);
    PumpUntilIdle();
    wchar_t status[512] = L"";
    SendMessageW(Host().statusBar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(status));
    EXPECT_EQ(std::wstring(status), FormatText(LanguageText(L"PRVCY", 143), {std::wstring(L"W:")}));
    EXPECT_TRUE(WipeFilesGone());
    Dispose();
}

// The program's start removes what a wipe cut off by a power loss left, and nothing of the user's.
TEST_F(WipePageTest, TheStartRemovesWhatAnInterruptedWipeLeft) {
    WriteUserFiles();
    nvtest::WriteBytes(kRoot + WipeFileName(1), std::string(1 << 20, 'x'));
    nvtest::WriteBytes(kRoot + WipeFileName(2), std::string(1000, 'y'));
    Start(std::string("[OPTIONS]\r\nSystemTray=0\r\n"));
    EXPECT_TRUE(WipeFilesGone());
    ExpectUserFilesKept("at start");
    Dispose();
}
