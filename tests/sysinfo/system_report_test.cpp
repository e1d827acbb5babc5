// The system report's layout from fixed rows, byte for byte: the byte-order mark, CR LF line ends, the
// columns of every section, the sections left out when empty, and the texts that do not fit.
#include "sysinfo/system_report.h"
#include "support/test_support.h"
#include <gtest/gtest.h>

using namespace nv;

namespace {

// Builds the runs of dots and blanks that pad the report's columns in the expected text below.
std::wstring Fill(size_t count, wchar_t fill) {
    return std::wstring(count, fill);
}

// Turns the expected wide text into UTF-8 so it can be compared byte for byte with what
// FormatSystemReport returns. The first call, with -1 as the length, asks only for the size
// needed, which includes the terminating NUL. The second call fills the buffer.
std::string Utf8(const std::wstring &text) {
    std::string bytes(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                                              nullptr)),
                      '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    // Drops the NUL that the -1 length made WideCharToMultiByte write. An empty input gives a
    // one-byte buffer, which leaves an empty string here.
    bytes.pop_back();
    return bytes;
}

// The full-width rule of 89 dashes that opens and closes the report and its footer.
const std::wstring kRule = Fill(89, L'-');

// Every field is set to reach an edge of the layout: a value too long for its column, a disabled
// start-up entry, process rows that are hidden or masked, non-ASCII text, an over-long service
// name and services with empty fields.
SystemReport Fixed() {
    SystemReport report;
    report.dateText = L"Mon Dec 14 08:20:00 2026";
    report.footer = L"   the end";
    // A 100-character value cannot fit after its label, so the expected text puts it on a line of
    // its own under " Long:".
    report.systemRows = {{L"Windows:", L"Windows 10"}, {L"Long:", Fill(100, L'x')}};
    report.programFolder = L"C:\\Program Files\\Norvane";
    report.drives = {{L" [C:]", L"Fixed", L"", L"10 GB", L"5 GB"}};
    report.startup = {{L"App", L"C:\\a.exe", true}, {L"Old", L"C:\\old.exe", false}};
    // The row with id 0 has no line in the expected output. The "[ ACCESS DENIED ]" text comes out
    // as "[Locked]" in both of the last two columns. The accented name checks the UTF-8 encoding
    // and the column arithmetic, which counts characters, not bytes.
    report.processes = {{0, L"[System Process]", L"", L""},
                        {4, L"System", L"[ ACCESS DENIED ]", L""},
                        {65000, L"\u00e9t\u00e9.exe", L"1.2 MB", L"C:\\\u00e9t\u00e9.exe"}};
    // The 60-character name appears as 39 characters in the expected service line.
    report.services = {{L"Running", L"Auto", Fill(60, L'n'), L"C:\\svc.exe"}, {L"On", L"", L"Short", L""}};
    report.installed = {{L"Tool", L"{KEY}"}};
    return report;
}

} // namespace

TEST(SystemReport, ColumnsSectionsAndLineEnds) {
    // Header arithmetic: 3 blanks plus the 21 characters of "Norvane System Report" make 24. With
    // 38 blanks added, the 24-character date starts at column 63 and ends at 86. System rows are
    // right-aligned to 88: for example, 14 label characters plus 50 dots plus the 24-character
    // path.
    const std::vector<std::wstring> lines = {
        kRule,
        L"",
        L"   Norvane System Report" + Fill(62 - 24, L' ') + L"Mon Dec 14 08:20:00 2026",
        L"",
        kRule,
        L"",
        L"",
        L"---------------------------------- System Information: ----------------------------------",
        L"",
        // Ten characters of data get 77 characters of label and dots after the leading blank.
        L" Windows:" + Fill(77 - 8, L'.') + L"Windows 10",
        L" Long:",
        Fill(100, L'x'),
        L" Norvane Path:" + Fill(88 - 24 - 14, L'.') + L"C:\\Program Files\\Norvane",
        L"",
        L"",
        L"---------------------------------- Drives Information: ----------------------------------",
        L"",
        L" [C:]  Fixed      " L"  [ " + Fill(31, L'.') + L" ]  Size: 10 GB    " L" Free: 5 GB",
        L"",
        L"",
        L"----------------------------------- Start Up Entries: -----------------------------------",
        L"",
        L"[x] App" + Fill(23, L'.') + L"C:\\a.exe",
        L"[ ] Old" + Fill(23, L'.') + L"C:\\old.exe",
        L"",
        L"",
        L"----------------------------------- Loaded Processes: -----------------------------------",
        L"",
        L"4      System" + Fill(15, L'.') + L"[Locked]" + Fill(4, L'.') + L"[Locked]",
        L"65000  \u00e9t\u00e9.exe" + Fill(14, L'.') + L"1.2 MB" + Fill(6, L'.') + L"C:\\\u00e9t\u00e9.exe",
        L"",
        L"",
        L"------------------------------------ Loaded Services: -----------------------------------",
        L"",
        L"[nniuto ] " + Fill(39, L'n') + L" C:\\svc.exe",
        L"[       ] Short" + Fill(35, L' '),
        L"",
        L"",
        L"----------------------------------- Installed Software: ---------------------------------",
        L"",
        L" Tool" + Fill(83, L'.') + L"{KEY}",
        L"",
        L"",
        kRule,
        L"   the end",
        kRule,
    };
    // Every line, the last one included, ends in CR LF.
    std::wstring expected;
    for (const std::wstring &line : lines)
        expected += line + L"\r\n";
    const std::string bytes = FormatSystemReport(Fixed());
    // ASSERT rather than EXPECT: with no byte-order mark, the comparison after the first three
    // bytes would be meaningless.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // The expected wide text is encoded the same way as the report, so the accented process name
    // counts as two bytes per accented letter.
    EXPECT_EQ(bytes.substr(3), Utf8(expected));
    // Checks the test's own arithmetic, so an error in the padding sums above fails here by name
    // rather than in the long comparison.
    EXPECT_EQ(lines[2].size(), 86u) << "the date ends at column 86, its line feed at 87";
    // 9 characters of " Windows:" plus 69 dots plus 10 characters of data make 88.
    EXPECT_EQ(lines[9].size(), 88u);
}

// A report with only a date set: the information and process headings still appear, but each
// list-driven section is left out entirely.
TEST(SystemReport, EmptyListsLeaveOutTheirSectionsButNotTheFixedOnes) {
    SystemReport report;
    report.dateText = L"Mon Dec 14 08:20:00 2026";
    const std::string bytes = FormatSystemReport(report);
    for (const char *kept : {"System Information:", "Drives Information:", "Loaded Processes:"})
        EXPECT_NE(bytes.find(kept), std::string::npos) << kept;
    for (const char *left : {"Start Up Entries:", "Loaded Services:", "Software Entries:", "Installed Software:"})
        EXPECT_EQ(bytes.find(left), std::string::npos) << left;
    // Blank lines are "\r\n\r\n", so two bare line feeds next to each other would mean a line end
    // was written without its carriage return.
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos) << "every line feed comes with its carriage return";
}

TEST(SystemReport, DateTextAndAFileThatCannotBeWritten) {
    // The fields are year, month, day of week (1 being Monday), day, hour, minute, second and
    // milliseconds. Minutes and seconds come out zero-padded to two digits.
    SYSTEMTIME time{2026, 12, 1, 14, 8, 5, 9, 0};
    EXPECT_EQ(ReportDateText(time), L"Mon Dec 14 08:05:09 2026");
    const std::wstring folder = nvtest::ScratchFolder(L"system_report");
    EXPECT_TRUE(WriteReportFile(folder + L"\\sysreport.txt", "abc"));
    EXPECT_EQ(nvtest::ReadBytes(folder + L"\\sysreport.txt"), "abc");
    // A path through a folder that does not exist gives false; the folder is not created for it.
    EXPECT_FALSE(WriteReportFile(folder + L"\\no such folder\\sysreport.txt", "abc"));
}
