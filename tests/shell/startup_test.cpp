// Start-up decisions that need no window: the Windows version classes and where the window is placed.
#include "shell/main_window.h"
#include "app/paths.h"
#include "shell/startup.h"
#include "shell/version.h"
#include "support/test_support.h"
#include <gtest/gtest.h>

using namespace nv;

namespace {

// Drives ClassifyVersion through a fixed table. Among valid records only 5.1 gets RoundedLook.
// Within major 10, build 22000 is where class 5 turns into class 6. Unknown majors and unlisted
// minors fall to class 3. A record marked invalid gives class 0 and RoundedLook whatever numbers
// it carries.
TEST(ClassifyVersion, EveryRowOfTheTable) {
    struct Row {
        const char *label;
        VersionRecord record;
        // These are the expected outputs, compared field by field against the returned
        // VersionInfo.
        int versionClass, buttonLook;
    } rows[] = {
        {"XP", {true, 5, 1, 2600}, 0, RoundedLook},
        {"2000", {true, 5, 0, 2195}, 3, FlatLook},
        {"Server 2003", {true, 5, 2, 3790}, 3, FlatLook},
        {"Vista", {true, 6, 0, 6002}, 1, FlatLook},
        {"7", {true, 6, 1, 7601}, 2, FlatLook},
        {"8", {true, 6, 2, 9200}, 3, FlatLook},
        {"8.1", {true, 6, 3, 9600}, 4, FlatLook},
        {"6.4 preview", {true, 6, 4, 9841}, 3, FlatLook},
        {"10 first", {true, 10, 0, 10240}, 5, FlatLook},
        {"10 last build below 11", {true, 10, 0, 21999}, 5, FlatLook},
        {"11 first build", {true, 10, 0, 22000}, 6, FlatLook},
        {"11 later", {true, 10, 0, 26100}, 6, FlatLook},
        {"unknown major 4", {true, 4, 0, 1381}, 3, FlatLook},
        {"unknown major 11", {true, 11, 0, 30000}, 3, FlatLook},
        {"RtlGetVersion missing or failing", {false, 10, 0, 22000}, 0, RoundedLook},
    };
    // The label is streamed into each failure message so a failing row can be named. EXPECT rather
    // than ASSERT keeps the remaining rows running after a mismatch.
    for (const Row &row : rows) {
        const VersionInfo info = ClassifyVersion(row.record);
        EXPECT_EQ(info.versionClass, row.versionClass) << row.label;
        EXPECT_EQ(info.buttonLook, row.buttonLook) << row.label;
    }
}

// This reads the real machine, so it can only check that the query succeeded and reports a major
// version of at least 5.
TEST(ClassifyVersion, TheRunningSystemAnswers) {
    const VersionRecord record = QueryWindowsVersion();
    EXPECT_TRUE(record.valid);
    EXPECT_GE(record.major, 5u);
}

// InitPaths must run first so that Paths().SettingsFile points into the scratch folder. Each row
// then writes its own settings text there before StartupWindowRect reads it.
TEST(StartupWindowRect, StoredGeometryIsUsedAndKeptOnTheScreen) {
    const std::wstring folder = nvtest::ScratchFolder(L"startup_rect");
    InitPaths(folder);
    const SIZE def{959, 645};
    const RECT work{0, 0, 1280, 760};
    const int screen = 1280;
    // The centred default uses the screen width across and the work-area bottom down. With integer
    // halves this gives cx = 640 - 479 = 161 and cy = 380 - 322 = 58.
    const int cx = screen / 2 - def.cx / 2, cy = work.bottom / 2 - def.cy / 2;
    struct Row {
        const char *label;
        const wchar_t *settings;
        RECT expected;
    } rows[] = {
        {"no settings: centred default", L"", {cx, cy, cx + def.cx, cy + def.cy}},
        {"sizes ignored without SaveSize",
         L"[SIZE]\r\nRight=1000\r\nBottom=700\r\n",
         {cx, cy, cx + def.cx, cy + def.cy}},
        {"saved size, centred",
         L"[OPTIONS]\r\nSaveSize=1\r\n[SIZE]\r\nRight=1000\r\nBottom=700\r\n",
         {640 - 500, 380 - 350, 640 + 500, 380 + 350}},
        {"saved size and position",
         L"[OPTIONS]\r\nSaveSize=1\r\nPosition=1\r\n[SIZE]\r\nLeft=10\r\nTop=20\r\nRight=1000\r\nBottom=700\r\n",
         {10, 20, 1010, 720}},
        {"empty values (closed maximised) give the default",
         L"[OPTIONS]\r\nSaveSize=1\r\nPosition=1\r\n[SIZE]\r\nLeft=\r\nTop=\r\nRight=\r\nBottom=\r\nShowMaximized="
         L"1\r\n",
         {cx, cy, cx + def.cx, cy + def.cy}},
        {"too small size grows to the default",
         L"[OPTIONS]\r\nSaveSize=1\r\n[SIZE]\r\nRight=5\r\nBottom=-300\r\n",
         {cx, cy, cx + def.cx, cy + def.cy}},
        {"huge size shrinks to the work area",
         L"[OPTIONS]\r\nSaveSize=1\r\nPosition=1\r\n[SIZE]\r\nLeft=0\r\nTop=0\r\nRight=99999\r\nBottom=2147483647\r\n",
         {0, 0, 1280, 760}},
        {"position off the screen comes back",
         L"[OPTIONS]\r\nPosition=1\r\n[SIZE]\r\nLeft=-32000\r\nTop=50000\r\n",
         {0, 760 - def.cy, def.cx, 760}},
        {"garbage numbers",
         L"[OPTIONS]\r\nSaveSize=1\r\nPosition=1\r\n[SIZE]\r\nLeft=x\r\nTop=1e9\r\nRight=big\r\nBottom=\x263A\r\n",
         {0, 1, def.cx, 1 + def.cy}},
    };
    // In the saved-size row, Right=1000 and Bottom=700 act as a width and a height centred on
    // 640,380, giving {140,30,1140,730}. In the garbage row, Left=x reads as 0, Top=1e9 yields 1,
    // and the unreadable sizes fall back to the default.
    for (const Row &row : rows) {
        nvtest::WriteUtf16File(Paths().SettingsFile, row.settings);
        const RECT r = StartupWindowRect(def, work, screen);
        EXPECT_EQ(r.left, row.expected.left) << row.label;
        EXPECT_EQ(r.top, row.expected.top) << row.label;
        EXPECT_EQ(r.right, row.expected.right) << row.label;
        EXPECT_EQ(r.bottom, row.expected.bottom) << row.label;
    }
}

} // namespace

namespace {

// MagnetSnap snaps only towards an edge the window is moving to, judged against the previous
// rectangle. For example, a top of 15 moving up from 30 becomes 0 while the height of 400 is kept.
// Snapping to the bottom or right pushes the window twice the threshold past the work area, to 768
// or 1288.
TEST(MagnetSnap, PullsTowardsTheEdgeItMovesTo) {
    const RECT work{0, 0, 1280, 760};
    // Both thresholds are 4, so these rows cannot tell which threshold each axis uses.
    const int cx = 4, cy = 4; // drag thresholds
    struct Row {
        const char *label;
        RECT proposed, previous, expected;
    } rows[] = {
        {"moving up near the top: top 0", {100, 15, 600, 415}, {100, 30, 600, 430}, {100, 0, 600, 400}},
        {"near the top but moving down: unchanged", {100, 15, 600, 415}, {100, 10, 600, 410}, {100, 15, 600, 415}},
        {"moving down near the bottom: bottom past the work area",
         {100, 345, 600, 745},
         {100, 300, 600, 700},
         {100, 360 + 2 * cx, 600, 760 + 2 * cx}},
        {"moving left near the left edge", {10, 100, 510, 500}, {50, 100, 550, 500}, {-2 * cy, 100, 500 - 2 * cy, 500}},
        {"moving right near the right edge",
         {775, 100, 1275, 500},
         {700, 100, 1200, 500},
         {780 + 2 * cy, 100, 1280 + 2 * cy, 500}},
        {"middle of the screen: unchanged", {300, 200, 800, 600}, {290, 190, 790, 590}, {300, 200, 800, 600}},
        {"first move compares with a zero rectangle", {10, 10, 510, 510}, {0, 0, 0, 0}, {10, 10, 510, 510}},
        {"corner: both directions", {12, 12, 512, 512}, {30, 30, 530, 530}, {-2 * cy, 0, 500 - 2 * cy, 500}},
    };
    // A zero previous rectangle makes the first move count as down and right, so nothing snaps to
    // the top or left.
    for (const Row &row : rows) {
        const RECT r = nv::MagnetSnap(row.proposed, row.previous, work, cx, cy);
        EXPECT_EQ(r.left, row.expected.left) << row.label;
        EXPECT_EQ(r.top, row.expected.top) << row.label;
        EXPECT_EQ(r.right, row.expected.right) << row.label;
        EXPECT_EQ(r.bottom, row.expected.bottom) << row.label;
    }
}

} // namespace
