// The update description read as the check reads it: versions compared by their numbers, error pages and
// files that are no description refused, only https download pages, the notes' line breaks.
#include "shell/update_check.h"
#include "shell/maker.h"
#include "support/test_support.h"
#include <gtest/gtest.h>

using namespace nv;

namespace {

// Verdicts are turned into names so a mismatch in EXPECT_STREQ prints readable words instead of
// enumerator values.
const char *Name(UpdateVerdict verdict) {
    return verdict == UpdateVerdict::Newer ? "newer" : verdict == UpdateVerdict::UpToDate ? "up to date" : "failed";
}

} // namespace

// The rows treat both 25111 and 25.11.1 as the running version. Section and key names match in any
// case and with spaces around the equals sign. A missing or refused download page falls back to
// the maker's page.
TEST(UpdateDescription, VersionsPagesAndNotes) {
    const std::wstring folder = nvtest::ScratchFolder(L"update_description");
    const std::wstring file = folder + L"\\Updates.ini";
    const std::wstring page = kMakerDownloadPage;
    // url and notes are checked only for rows that do not fail.
    struct Row {
        const char *label;
        std::string bytes;
        UpdateVerdict verdict;
        std::wstring url, notes;
    } rows[] = {
        {"newer by the old number", "[NORVANE]\r\nAppVersion=25112\r\n", UpdateVerdict::Newer, page, L""},
        {"the same number", "[NORVANE]\r\nAppVersion=25111\r\n", UpdateVerdict::UpToDate, page, L""},
        {"older number", "[NORVANE]\r\nAppVersion=25001\r\n", UpdateVerdict::UpToDate, page, L""},
        {"26.1.1 is newer than 25.11.1", "[NORVANE]\nAppVersion=26.1.1\n", UpdateVerdict::Newer, page, L""},
        {"25.11.1 itself", "[norvane]\nappversion = 25.11.1\n", UpdateVerdict::UpToDate, page, L""},
        {"25.9.9 is older", "[NORVANE]\nAppVersion=25.9.9\n", UpdateVerdict::UpToDate, page, L""},
        {"25.11.2", "[NORVANE]\nAppVersion=25.11.2\n", UpdateVerdict::Newer, page, L""},
        {"https download page kept", "[NORVANE]\nAppVersion=26.0.0\nDownloadUrl=https://example.test/get\n",
         UpdateVerdict::Newer, L"https://example.test/get", L""},
        {"plain http page replaced", "[NORVANE]\nAppVersion=26.0.0\nDownloadUrl=http://example.test/get\n",
         UpdateVerdict::Newer, page, L""},
        {"a program is no page", "[NORVANE]\nAppVersion=26.0.0\nDownloadUrl=C:\\Windows\\notepad.exe\n",
         UpdateVerdict::Newer, page, L""},
        {"notes: the character after a tilde goes", "[NORVANE]\nAppVersion=26.0.0\nWhatIsNew=one~xtwo~\n",
         UpdateVerdict::Newer, page, L"one\r\ntwo\r\n"},
        {"a server's error page", "<html><body>404 Not Found</body></html>", UpdateVerdict::Failed, L"", L""},
        {"no version key", "[NORVANE]\nWhatIsNew=hello\n", UpdateVerdict::Failed, L"", L""},
        {"the key in another section", "[OTHER]\nAppVersion=26.0.0\n", UpdateVerdict::Failed, L"", L""},
        {"no version", "[NORVANE]\nAppVersion=soon\n", UpdateVerdict::Failed, L"", L""},
        {"too many parts", "[NORVANE]\nAppVersion=1.2.3.4\n", UpdateVerdict::Failed, L"", L""},
        {"binary", std::string("[NORVANE]\nAppVersion=26.0.0\n\0\0\x01", 31), UpdateVerdict::Failed, L"", L""},
        {"ten megabytes", "[NORVANE]\nAppVersion=26.0.0\n" + std::string(10 << 20, 'x'), UpdateVerdict::Failed, L"",
         L""},
        {"empty", "", UpdateVerdict::Failed, L"", L""},
    };
    // Every row overwrites the same file, so each read sees only that row's bytes.
    for (const Row &row : rows) {
        nvtest::WriteBytes(file, row.bytes);
        const UpdateDescription description = ReadUpdateDescription(file);
        EXPECT_STREQ(Name(description.verdict), Name(row.verdict)) << row.label;
        // A failed read promises no url or notes, so those are not compared.
        if (row.verdict == UpdateVerdict::Failed) continue;
        EXPECT_EQ(description.downloadUrl, row.url) << row.label;
        EXPECT_EQ(description.notes, row.notes) << row.label;
    }
    DeleteFileW(file.c_str());
    // A description file that does not exist fails like an unreadable one.
    EXPECT_EQ(ReadUpdateDescription(file).verdict, UpdateVerdict::Failed) << "no file";
    // A description saved as UTF-16 with its byte-order mark reads the same.
    const std::wstring wide = L"\xFEFF[NORVANE]\r\nAppVersion=26.1.1\r\n";
    // The UTF-16 text, byte-order mark included, is written as raw bytes. Its length times two
    // assumes the 2-byte wchar_t of Windows.
    nvtest::WriteBytes(file, std::string(reinterpret_cast<const char *>(wide.data()), wide.size() * 2));
    EXPECT_EQ(ReadUpdateDescription(file).verdict, UpdateVerdict::Newer);
}
