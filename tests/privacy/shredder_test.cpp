// The file shredder on fixture files: what it writes is read back before the file goes, files in use,
// read-only files and links are left alone, and adding a folder never reaches through a link. The pattern
// writer of the free-space wipe leaves its last pass on the disk.
#include "privacy/free_space_wipe.h"
#include "privacy/shredder.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>

using namespace nv;
using nvtest::Exists;
using nvtest::MakeTree;
using nvtest::ReadBytes;
using nvtest::WriteBytes;

namespace {

std::wstring Folder() {
    return nvtest::ScratchFolderOfTest(L"shred_");
}

// What the shredder left in the file, read through its own handle before the file is closed or deleted.
struct Inspected {
    std::string bytes;
    int calls = 0;
};
Inspected g_seen;

void Inspect(HANDLE file) {
    ++g_seen.calls;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    g_seen.bytes.assign(static_cast<size_t>(size.QuadPart), '?');
    SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN);
    DWORD read = 0;
    ReadFile(file, g_seen.bytes.data(), static_cast<DWORD>(g_seen.bytes.size()), &read, nullptr);
    g_seen.bytes.resize(read);
}

FILETIME LastWrite(const std::wstring &path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

class ShredderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = {};
        SetShredInspector(Inspect);
    }
    void TearDown() override { SetShredInspector({}); }
};

} // namespace

// Kept or deleted, every byte of the file is zero on the disk before it goes; a kept file keeps its name,
// length and time stamps. A file of more than one block and an empty one are covered.
TEST_F(ShredderTest, FilesAreOverwrittenWithZerosFlushedAndKeptOrDeleted) {
    const std::wstring folder = Folder();
    const struct {
        const char *label;
        size_t size;
        bool deleteAfter;
    } rows[] = {{"small kept", 100, false},
                {"large kept", 200000, false},
                {"small deleted", 5000, true},
                {"empty kept", 0, false}};
    for (const auto &row : rows) {
        const std::wstring path = folder + L"\\" + std::wstring(row.label, row.label + strlen(row.label)) + L".doc";
        WriteBytes(path, std::string(row.size, 'S'));
        const FILETIME before = LastWrite(path);
        g_seen = {};
        EXPECT_EQ(ShredFile(path, row.deleteAfter), ShredOutcome::Shredded) << row.label;
        EXPECT_EQ(g_seen.calls, 1) << row.label;
        EXPECT_EQ(g_seen.bytes, std::string(row.size, '\0')) << row.label << ": zeros over the whole length";
        EXPECT_EQ(Exists(path), !row.deleteAfter) << row.label;
        if (!row.deleteAfter) {
            EXPECT_EQ(ReadBytes(path), std::string(row.size, '\0')) << row.label;
            const FILETIME after = LastWrite(path);
            EXPECT_EQ(CompareFileTime(&before, &after), 0) << row.label << ": the time stamps stay";
        }
    }
}

// Files that must not be touched: in use by another program, read-only, gone, a folder, a file link made
// outside Windows (overwriting it would overwrite its target) and a file with another hard link.
TEST_F(ShredderTest, FilesInUseReadOnlyOrLinkedAreLeftAlone) {
    const std::wstring folder = Folder();
    MakeTree(folder, {L"busy.doc", L"readonly.doc", L"sub\\"});
    // A hard link in the chosen folder to a file outside it: both names are one file.
    const std::wstring outside = nvtest::ScratchFolder(L"shred_outside");
    MakeTree(outside, {L"original.doc"});
    const std::string originalBytes = ReadBytes(outside + L"\\original.doc");
    ASSERT_TRUE(CreateHardLinkW((folder + L"\\hardlink.doc").c_str(), (outside + L"\\original.doc").c_str(), nullptr));
    const std::string busyBytes = ReadBytes(folder + L"\\busy.doc"),
                      readOnlyBytes = ReadBytes(folder + L"\\readonly.doc");
    SetFileAttributesW((folder + L"\\readonly.doc").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring fixture = nvtest::LinkFixture(L"shred");
    ASSERT_TRUE(Exists(fixture + L"\\junk\\filelink.tmp")) << "fixture missing: run through ctest";
    std::wstring deep = folder;
    while (deep.size() < 1000)
        deep += L"\\" + std::wstring(49, L'p');
    {
        UniqueFile busy(CreateFileW((folder + L"\\busy.doc").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(busy);
        const struct {
            const char *label;
            std::wstring path;
            ShredOutcome outcome;
        } rows[] = {
            {"in use", folder + L"\\busy.doc", ShredOutcome::InUse},
            {"read-only", folder + L"\\readonly.doc", ShredOutcome::Refused},
            {"gone", folder + L"\\gone.doc", ShredOutcome::NotFound},
            {"a path of 1,000 characters", deep, ShredOutcome::NotFound},
            {"a folder", folder + L"\\sub", ShredOutcome::Refused},
            {"a file link", fixture + L"\\junk\\filelink.tmp", ShredOutcome::Refused},
            {"a file below a directory link", fixture + L"\\junk\\tolink\\keep1.tmp", ShredOutcome::Refused},
            {"a hard link of a file outside", folder + L"\\hardlink.doc", ShredOutcome::Refused},
            {"the original of that hard link", outside + L"\\original.doc", ShredOutcome::Refused},
        };
        for (const auto &row : rows)
            for (bool deleteAfter : {false, true})
                EXPECT_EQ(ShredFile(row.path, deleteAfter), row.outcome) << row.label;
    }
    EXPECT_EQ(g_seen.calls, 0) << "nothing was written";
    EXPECT_EQ(ReadBytes(folder + L"\\busy.doc"), busyBytes);
    EXPECT_EQ(ReadBytes(folder + L"\\readonly.doc"), readOnlyBytes);
    EXPECT_EQ(ReadBytes(outside + L"\\original.doc"), originalBytes) << "the file outside keeps its bytes";
    EXPECT_EQ(ReadBytes(fixture + L"\\precious\\keep1.tmp"), "precious one\n");
    SetFileAttributesW((folder + L"\\readonly.doc").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Adding a folder lists the files at every depth, never its folders, never what lies behind a directory link
// or a file link.
TEST_F(ShredderTest, AddingAFolderListsItsOwnFilesOnly) {
    const std::wstring fixture = nvtest::LinkFixture(L"shred");
    ASSERT_TRUE(Exists(fixture + L"\\junk\\a.tmp")) << "fixture missing: run through ctest";
    std::set<std::wstring> listed;
    for (const ShredRow &row : FilesBelow(fixture + L"\\junk")) {
        listed.insert(row.path.substr(fixture.size() + 6));
        if (row.path.ends_with(L"a.tmp")) {
            EXPECT_EQ(row.size, 7u);
        }
    }
    EXPECT_EQ(listed, (std::set<std::wstring>{L"a.tmp", L"sub\\b.tmp", L"sub\\deeper\\c.tmp"}));
    EXPECT_TRUE(FilesBelow(fixture + L"\\junk\\tolink").empty()) << "a link given as the folder";
    EXPECT_TRUE(FilesBelow(fixture + L"\\nothing here").empty());
}

// Three passes over the same place, the last one (pseudo-random) left on the disk, the file pointer after
// the chunk.
TEST(PatternWrite, ThreePassesLeaveTheLastPatternAndEndAfterTheChunk) {
    const std::wstring path = Folder() + L"\\pattern.bin";
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    ULONGLONG written = 0;
    ASSERT_TRUE(PatternWrite(file.get(), 100000, &written));
    EXPECT_EQ(written, 100000u);
    ASSERT_TRUE(PatternWrite(file.get(), 10, &written));
    LARGE_INTEGER at{};
    SetFilePointerEx(file.get(), LARGE_INTEGER{}, &at, FILE_CURRENT);
    EXPECT_EQ(at.QuadPart, 100010);
    file.reset();
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 100010u);
    EXPECT_NE(bytes.find_first_not_of('\0'), std::string::npos) << "not the zeros of the first pass";
    EXPECT_NE(bytes.find_first_not_of('\xFF'), std::string::npos) << "not the 0xFF of the second pass";
    EXPECT_EQ(bytes.substr(0, 10), bytes.substr(65536, 10)) << "the same random block, block after block";
}

// A listed file that changed before the shred (grown, or replaced by another file) is no longer what the user
// was shown: it is left alone. An unchanged one is shredded.
TEST_F(ShredderTest, AFileChangedSinceItWasListedIsLeftAlone) {
    const std::wstring folder = Folder();
    const struct {
        const char *label;
        std::function<void(const std::wstring &path)> change;
        ShredOutcome outcome;
    } rows[] = {
        {"unchanged", [](const std::wstring &) {}, ShredOutcome::Shredded},
        {"grown", [](const std::wstring &path) { WriteBytes(path, "listed bytes and then some more"); },
         ShredOutcome::Changed},
        {"replaced by another file of its size",
         [](const std::wstring &path) {
             ASSERT_TRUE(DeleteFileW(path.c_str()));
             WriteBytes(path, "LISTED BYTES");
             UniqueFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
             FILETIME later{};
             GetSystemTimeAsFileTime(&later);
             later.dwHighDateTime += 1;
             ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &later));
         },
         ShredOutcome::Changed},
    };
    for (const auto &row : rows) {
        const std::wstring path = folder + L"\\" + std::wstring(row.label, row.label + strlen(row.label)) + L".doc";
        WriteBytes(path, "listed bytes");
        const std::vector<ShredRow> listed = FilesBelow(folder);
        ASSERT_EQ(listed.size(), 1u) << row.label;
        row.change(path);
        const std::string before = ReadBytes(path);
        g_seen = {};
        EXPECT_EQ(ShredFile(listed[0], true), row.outcome) << row.label;
        if (row.outcome != ShredOutcome::Shredded) {
            EXPECT_EQ(g_seen.calls, 0) << row.label;
            EXPECT_EQ(ReadBytes(path), before) << row.label << ": untouched";
            DeleteFileW(path.c_str());
        }
        EXPECT_FALSE(Exists(path)) << row.label;
    }
}
