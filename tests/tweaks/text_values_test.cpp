// The identity, folders and maker values on scratch machine and user roots: which key the identity goes
// to, that only the boxes the user changed are written (long values, expandable texts and values of other
// types otherwise kept exactly), that unusable boxes are never written, and which file the logo preview
// takes.
#include "platform/registry.h"
#include "support/predef_key_scope.h"
#include "support/test_support.h"
#include "tweaks/text_values.h"
#include <gtest/gtest.h>
#include <memory>

using namespace nv;

namespace {

// Each test turns both the machine and the current-user roots onto scratch keys. options_ sends
// undo sets into a folder of the test's own.
class TextValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        machine_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_LOCAL_MACHINE, L"TM" + wide);
        user_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_CURRENT_USER, L"TU" + wide);
        ASSERT_TRUE(machine_->overridden() && user_->overridden());
        undo_ = nvtest::ScratchFolderOfTest(L"textundo");
        options_.undoFolder = undo_ + L"\\";
    }
    void TearDown() override {
        // The roots come back in reverse of their creation order, before the undo folder is
        // removed.
        user_.reset();
        machine_.reset();
        nvtest::RemoveTree(undo_);
    }
    // Stores the text with its NUL as a value of any type, so tests can seed REG_EXPAND_SZ. Its
    // size is (length + 1) * 2 bytes.
    static void Set(HKEY root, const std::wstring &path, const wchar_t *value, DWORD type, const std::wstring &text) {
        UniqueKey key = CreateRegKey(root, path, KEY_ALL_ACCESS);
        RegSetValueExW(key.get(), value, 0, type, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static std::optional<RegValue> Get(HKEY root, const std::wstring &path, const wchar_t *value) {
        UniqueKey key = OpenRegKey(root, path, KEY_READ);
        return key ? ReadRegValue(key.get(), value) : std::nullopt;
    }
    // The shown text of every row, in order: the boxes exactly as read, which tests then edit.
    // WriteTextRows compares them against the read rows.
    static std::vector<std::wstring> Boxes(const std::vector<TextState> &read) {
        std::vector<std::wstring> boxes;
        for (const TextState &state : read)
            boxes.push_back(state.shown);
        return boxes;
    }

    std::unique_ptr<nvtest::PredefKeyScope> machine_, user_;
    std::wstring undo_;
    TweakApplyOptions options_;
};

TEST_F(TextValuesTest, IdentityGoesToTheKeyThatHoldsTheOwner) {
    struct Row {
        const char *label;
        bool ownerInFirstKey;
        const wchar_t *written;
    };
    const Row rows[] = {
        {"owner in CurrentVersion", true, kIdentityKey},
        {"no owner there: Windows NT", false, kIdentityNtKey},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The whole Software tree of the scratch machine root is deleted between rows, so the
        // first row's owner cannot carry over into the second.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software");
        if (row.ownerInFirstKey) Set(HKEY_LOCAL_MACHINE, kIdentityKey, L"RegisteredOwner", REG_SZ, L"Old");
        Set(HKEY_LOCAL_MACHINE, kIdentityNtKey, L"RegisteredOwner", REG_SZ, L"Nt owner");
        // Row 0 is the owner and row 6 the product key. The owner shown comes from kIdentityKey
        // when it holds one, otherwise from kIdentityNtKey.
        std::vector<TextState> read = ReadTextRows(TweakView::Identity);
        EXPECT_EQ(read[0].shown, row.ownerInFirstKey ? L"Old" : L"Nt owner");
        EXPECT_FALSE(read[6].enabled) << "no product key: its box cannot be used";
        std::vector<std::wstring> boxes = Boxes(read);
        boxes[0] = L"New owner";
        boxes[6] = L"typed into a disabled box";
        // Box 6 changed too, but it is disabled and is not written. Only the owner counts, giving
        // written == 1.
        const TweakApplyReport report = WriteTextRows(TweakView::Identity, read, boxes, options_);
        EXPECT_EQ(report.written, 1);
        EXPECT_TRUE(report.undoWritten);
        const std::optional<RegValue> owner = Get(HKEY_LOCAL_MACHINE, row.written, L"RegisteredOwner");
        ASSERT_TRUE(owner);
        EXPECT_EQ(RegDataToText(owner->data.data(), static_cast<DWORD>(owner->data.size())), L"New owner");
        // "New owner" is nine characters, ten with the NUL: 20 bytes.
        EXPECT_EQ(owner->data.size(), 10u * sizeof(wchar_t)) << "with its terminating NUL";
        EXPECT_FALSE(Get(HKEY_LOCAL_MACHINE, row.written, L"ProductKey"));
    }
}

TEST_F(TextValuesTest, OnlyChangedBoxesAreWrittenAndEverythingElseKeptExactly) {
    constexpr wchar_t kShell[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const std::wstring longText(1500, L'x');
    // 1500 characters is more than a box holds, so the box shows a cut copy of a value that is
    // longer.
    Set(HKEY_CURRENT_USER, kShell, L"Cache", REG_SZ, longText);
    Set(HKEY_CURRENT_USER, kShell, L"Personal", REG_EXPAND_SZ, L"%USERPROFILE%\\Documents");
    DWORD number = 7;
    {
        UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, kShell, KEY_ALL_ACCESS);
        // A 4-byte DWORD among text values; its row reads as an empty box.
        RegSetValueExW(key.get(), L"Recent", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), 4);
    }
    std::vector<TextState> read = ReadTextRows(TweakView::Folders);
    ASSERT_EQ(read.size(), 12u);
    EXPECT_EQ(read[4].shown.size(), kTextBoxChars) << "a long value shows what a box holds";
    EXPECT_TRUE(read[8].shown.empty()) << "a number shows as an empty box";
    EXPECT_FALSE(read[1].enabled) << "empty service pack source";

    std::vector<std::wstring> boxes = Boxes(read);
    // Three boxes change, so three values are written. Box 11 gets "C:\Fonts", and box 10 gets
    // 2000 characters, more than a box holds. Every other box stays as read and is skipped.
    boxes[7] = L"%USERPROFILE%\\Papers";
    boxes[11] = L"C:\\Fonts";
    boxes[10] = std::wstring(2000, L'y');
    const TweakApplyReport report = WriteTextRows(TweakView::Folders, read, boxes, options_);
    EXPECT_TRUE(report.failed.empty());
    EXPECT_EQ(report.written, 3);

    const std::optional<RegValue> cache = Get(HKEY_CURRENT_USER, kShell, L"Cache");
    ASSERT_TRUE(cache);
    EXPECT_EQ(RegDataToText(cache->data.data(), static_cast<DWORD>(cache->data.size())), longText)
        << "a long value the user did not touch is not cut";
    // After the Apply, Personal is still REG_EXPAND_SZ and Recent is still REG_DWORD.
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kShell, L"Personal")->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kShell, L"Recent")->type, static_cast<DWORD>(REG_DWORD));
    // "C:\Fonts" is eight characters, nine with the NUL.
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kShell, L"Fonts")->data.size(), 9u * sizeof(wchar_t));
    const std::optional<RegValue> startup = Get(HKEY_CURRENT_USER, kShell, L"Startup");
    ASSERT_TRUE(startup);
    // The 2000 typed characters are stored as kTextBoxChars characters plus the NUL.
    EXPECT_EQ(startup->data.size(), (kTextBoxChars + 1) * sizeof(wchar_t)) << "a typed text is cut at the box's limit";
    EXPECT_FALSE(Get(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\SetUp", L"SourcePath"))
        << "an empty box left empty writes nothing";
}

TEST_F(TextValuesTest, TheLogoPreviewTakesTheFileThatPassedTheTest) {
    const std::wstring folder = nvtest::ScratchFolderOfTest(L"logo");
    const std::wstring x86 = folder + L"\\Maker (x86)";
    const std::wstring plain = folder + L"\\Maker";
    CreateDirectoryW(x86.c_str(), nullptr);
    CreateDirectoryW(plain.c_str(), nullptr);
    nvtest::WriteBytes(plain + L"\\logo.bmp", "BM");
    nvtest::WriteBytes(plain + L"\\oemlogo.bmp", "BM");
    // The variable lets the expansion row reach the plain folder through %NV_LOGO_FOLDER%.
    SetEnvironmentVariableW(L"NV_LOGO_FOLDER", plain.c_str());
    struct Row {
        const char *label;
        std::wstring logo, expected;
    };
    // The x86 folder is created but holds no logo, so that row only passes through the same path
    // without " (x86)". A folder given on its own resolves to the oemlogo.bmp inside it.
    const Row rows[] = {
        {"the file itself", plain + L"\\logo.bmp", plain + L"\\logo.bmp"},
        {"with variables expanded", L"%NV_LOGO_FOLDER%\\logo.bmp", plain + L"\\logo.bmp"},
        {"without (x86)", x86 + L"\\logo.bmp", plain + L"\\logo.bmp"},
        {"a folder with oemlogo.bmp", plain, plain + L"\\oemlogo.bmp"},
        {"nothing there", folder + L"\\none.bmp", L""},
        {"empty", L"", L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(LogoPictureFile(row.logo), row.expected);
    }
    // Removes the variable so it does not reach later tests.
    SetEnvironmentVariableW(L"NV_LOGO_FOLDER", nullptr);
    nvtest::RemoveTree(folder);
}

} // namespace
