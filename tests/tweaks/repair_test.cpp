// The association fixes and the measured Disk Cleanup run without a window: the registry-file reader on
// good and hostile text, every shipped fix written below a scratch key (the keys and types it sets, the undo
// set of what it replaced), and the cleanup run through the launch seam with made-up free-space readings.
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "support/launch_recorder.h"
#include "support/test_support.h"
#include "tweaks/repair.h"
#include <gtest/gtest.h>
#include <deque>

using namespace nv;

namespace {

// The header every good and bad body below is appended to, so a failure in the bad table comes
// from the body alone; only the last check changes the header itself.
const std::wstring kHeader(RegFileHeader());

TEST(RegFileValuesTest, ReadsWhatRegistryEditorWritesAndRefusesTheRest) {
    const std::wstring good = kHeader +
                              L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n@=\"a \\\"b\\\" c:\\\\d\"\r\n\"n\"=dword:0000001f\r\n"
                              L"\"e\"=hex(2):25,00,41,00,\\\r\n  25,00,00,00\r\n\"b\"=hex:\r\n\r\n";
    const std::optional<std::vector<RegFileValue>> values = ReadRegFileValues(good);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 4u);
    EXPECT_EQ((*values)[0].key, L"HKEY_CLASSES_ROOT\\.x");
    EXPECT_EQ((*values)[0].name, L"");
    EXPECT_EQ((*values)[0].type, static_cast<DWORD>(REG_SZ));
    // The string is stored with its terminating NUL. Its ten characters (a, space, quote, b,
    // quote, space, c, colon, backslash, d) give (10 + 1) * 2 = 22 bytes.
    const std::wstring text = L"a \"b\" c:\\d";
    EXPECT_EQ((*values)[0].data.size(), (text.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(0, memcmp((*values)[0].data.data(), text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
    // dword:0000001f is stored as four little-endian bytes, low byte first.
    EXPECT_EQ((*values)[1].data, (std::vector<BYTE>{0x1f, 0, 0, 0}));
    EXPECT_EQ((*values)[2].type, static_cast<DWORD>(REG_EXPAND_SZ)) << "the folded line joined";
    // hex(2) bytes pass through exactly as written, including the two zero bytes that end the
    // text; the reader adds no terminator of its own.
    EXPECT_EQ((*values)[2].data, (std::vector<BYTE>{0x25, 0, 0x41, 0, 0x25, 0, 0, 0}));
    EXPECT_EQ((*values)[3].type, static_cast<DWORD>(REG_BINARY));
    // "hex:" with nothing after it is an empty binary value, not an error.
    EXPECT_TRUE((*values)[3].data.empty());

    struct Row {
        const char *label;
        std::wstring body;
    };
    // Each body is well formed except for its one flaw, so a false result can be pinned on that
    // flaw. Removals and link lines are refused outright: reading the whole file fails rather than
    // skipping them.
    const Row bad[] = {
        {"a value before any key", L"\r\n@=\"x\"\r\n\r\n"},
        {"a key removal", L"\r\n[-HKEY_CLASSES_ROOT\\.x]\r\n\r\n"},
        {"a value removal", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n\"v\"=-\r\n\r\n"},
        {"text after the closing quote", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n@=\"x\"y\r\n\r\n"},
        {"an unknown escape", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n@=\"\\t\"\r\n\r\n"},
        {"a short dword", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n\"v\"=dword:1f\r\n\r\n"},
        {"a hex byte of one digit", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n\"v\"=hex:1,02\r\n\r\n"},
        {"hex data that is no hex", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n\"v\"=hex(2):zz,00\r\n\r\n"},
        {"an unknown data form", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n\"v\"=qword:1\r\n\r\n"},
        {"a file cut short", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n\"v\"=hex:01,\\\r\n"},
        {"a link line", L"\r\n[HKEY_CLASSES_ROOT\\.x]\r\n;link \"HKEY_CLASSES_ROOT\\.y\"=\"\\\\REGISTRY\"\r\n\r\n"},
        {"an empty key name", L"\r\n[]\r\n@=\"x\"\r\n\r\n"},
    };
    // The loop shares one assertion, so the trace puts the row's label into any failure message.
    for (const Row &row : bad) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(ReadRegFileValues(kHeader + row.body));
    }
    // This body reads correctly under kHeader, but with the older REGEDIT4 first line the read
    // fails.
    EXPECT_FALSE(ReadRegFileValues(L"REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.x]\r\n@=\"x\"\r\n\r\n")) << "another header";
}

// Every key of a fix goes below a scratch key of the user's: "<root name>\<path>".
constexpr wchar_t kScratch[] = L"Software\\NorvaneTest\\AssociationFix";

// Placer for ImportAssociationFile. It splits a key name into its root and the rest and moves the
// key under the current user's scratch key. For example, HKEY_CLASSES_ROOT\.lnk goes to
// HKEY_CURRENT_USER\<kScratch>\HKEY_CLASSES_ROOT\.lnk, the path the undo test below looks for.
bool PlaceInScratch(std::wstring_view keyName, HKEY &root, std::wstring &path) {
    HKEY named = nullptr;
    std::wstring rest;
    // An empty rest means the name was only a root; it is refused, so nothing is written straight
    // onto the scratch key's root folder.
    if (!ParseKeyText(keyName, named, rest) || rest.empty()) return false;
    root = HKEY_CURRENT_USER;
    path = std::wstring(kScratch) + L"\\" + RootFullName(named) + L"\\" + rest;
    return true;
}

// Reads back what an import stored, through the same placer, so the lookup hits the key the import
// wrote. Returns nullopt if the name cannot be placed, the key is missing or the value is absent.
std::optional<RegValue> ScratchValue(const RegFileValue &value) {
    HKEY root = nullptr;
    std::wstring path;
    if (!PlaceInScratch(value.key, root, path)) return std::nullopt;
    UniqueKey key = OpenRegKey(root, path, KEY_READ);
    return key ? ReadRegValue(key.get(), value.name.c_str()) : std::nullopt;
}

// The shipped files as the distribution holds them: each only sets values of the classes root (Photo Viewer
// also of the machine's software), every value lands with its type and bytes, expandable strings stay
// expandable, and a second import changes nothing.
TEST(AssociationFixTest, EachShippedFileSetsItsValuesWithTheirTypes) {
    // Clears what an earlier run left behind, so any value found afterwards comes from this
    // import.
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    // Set names are appended straight to undoFolder, so it ends in a backslash; the backslash is
    // cut off again before RemoveTree.
    const std::wstring undo = nvtest::ScratchFolderOfTest(L"assocundo") + L"\\";
    TweakApplyOptions options;
    options.undoFolder = undo;
    size_t expandable = 0;
    for (const AssociationFix &fix : kAssociationFixes) {
        // Narrows each wide character of the file name to a char so the trace can show it.
        SCOPED_TRACE(std::string(fix.file, fix.file + wcslen(fix.file)));
        const std::wstring file = nvtest::DistFolder() + L"\\regs\\" + fix.file;
        const std::optional<std::wstring> text = ReadRegFileText(file);
        ASSERT_TRUE(text) << "shipped as a Unicode registry file";
        const std::optional<std::vector<RegFileValue>> values = ReadRegFileValues(*text);
        ASSERT_TRUE(values && !values->empty());
        for (const RegFileValue &value : *values) {
            // rfind with start position 0 only matches at the very start, so it works as a prefix
            // test.
            const bool classes = value.key.rfind(L"HKEY_CLASSES_ROOT\\", 0) == 0;
            const bool photoViewer =
                wcscmp(fix.file, L"photoviewer.reg") == 0 && value.key.rfind(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\", 0) == 0;
            EXPECT_TRUE(classes || photoViewer) << std::string(value.key.begin(), value.key.end());
        }
        // values must equal the parsed count, so the import neither skips nor repeats a value of
        // the file.
        const AssociationImport imported = ImportAssociationFile(file, options, PlaceInScratch);
        ASSERT_TRUE(imported.readable);
        EXPECT_EQ(imported.values, values->size());
        EXPECT_TRUE(imported.report.failed.empty());
        for (const RegFileValue &value : *values) {
            const std::optional<RegValue> stored = ScratchValue(value);
            ASSERT_TRUE(stored) << std::string(value.name.begin(), value.name.end());
            EXPECT_EQ(stored->type, value.type);
            EXPECT_EQ(stored->data, value.data);
            if (value.type == REG_EXPAND_SZ) ++expandable;
        }
        // Same options and same undo folder as the first import, so any undo set written here
        // would sit beside the first one.
        const AssociationImport again = ImportAssociationFile(file, options, PlaceInScratch);
        EXPECT_TRUE(again.readable && again.report.failed.empty());
        EXPECT_FALSE(again.report.undoWritten) << "nothing differs, nothing is written";
    }
    // The count runs over all shipped files together, not per file.
    EXPECT_GE(expandable, 4u) << "the command lines and icon paths of the files are expandable strings";
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    nvtest::RemoveTree(undo.substr(0, undo.size() - 1));
}

// A value the fix replaces is saved as it was, one it adds as a removal; a damaged or missing file, or a
// key the placer refuses, writes nothing.
TEST(AssociationFixTest, TheUndoSetHoldsWhatWasReplacedAndBadFilesWriteNothing) {
    // Starts from an empty scratch tree, so the only existing value the fix can replace is the one
    // seeded just below.
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    const std::wstring folder = nvtest::ScratchFolderOfTest(L"assocfix") + L"\\";
    // The placed form of HKEY_CLASSES_ROOT\.lnk. Seeding its default with "txtfile" gives the fix
    // a value that exists before it runs.
    const std::wstring lnk = std::wstring(kScratch) + L"\\HKEY_CLASSES_ROOT\\.lnk";
    {
        // The block closes the key before the import opens it again.
        UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, lnk, KEY_ALL_ACCESS);
        ASSERT_TRUE(WriteRegText(key.get(), L"", L"txtfile"));
    }
    TweakApplyOptions options;
    options.undoFolder = folder + L"undo\\";
    const std::wstring file = nvtest::DistFolder() + L"\\regs\\fix-lnk.reg";
    const AssociationImport imported = ImportAssociationFile(file, options, PlaceInScratch);
    ASSERT_TRUE(imported.readable && imported.report.undoWritten);
    // The set's folder is the undo folder plus the set name from the report. Only the first .reg
    // file found in it is read.
    const std::wstring set = options.undoFolder + imported.report.undoSet;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((set + L"\\*.reg").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    const std::optional<std::wstring> undo = ReadRegFileText(set + L"\\" + found.cFileName);
    ASSERT_TRUE(undo);
    // The old default is saved under the placed key's full HKEY_CURRENT_USER path, so applying the
    // undo file puts the scratch value back, not a real class.
    EXPECT_NE(undo->find(L"[HKEY_CURRENT_USER\\" + lnk + L"]\r\n@=\"txtfile\""), std::wstring::npos);
    EXPECT_NE(undo->find(L"\"IsShortcut\"=-"), std::wstring::npos) << "an added value is taken back";

    struct Row {
        const char *label;
        // An empty string means the row leaves no file at all.
        std::string bytes; // nothing: no file
    };
    // The rows fail in different ways: a missing file, the right header written as 8-bit text, and
    // arbitrary bytes.
    const Row bad[] = {
        {"missing", ""},
        {"not Unicode", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\.zz]\r\n@=\"x\"\r\n\r\n"},
        {"binary junk", std::string("\xFF\xFE\x01\x02\x03\x00\x00\x00", 8)},
    };
    for (const Row &row : bad) {
        SCOPED_TRACE(row.label);
        const std::wstring path = folder + L"bad.reg";
        // Each row starts with no file, so a row can never read the bytes of the row before it.
        DeleteFileW(path.c_str());
        if (!row.bytes.empty()) nvtest::WriteBytes(path, row.bytes);
        EXPECT_FALSE(ImportAssociationFile(path, options, PlaceInScratch).readable);
    }
    // The last value line has no closing blank line, which counts as a file cut short.
    nvtest::WriteUtf16File(folder + L"cut.reg", kHeader + L"\r\n[HKEY_CLASSES_ROOT\\.zz]\r\n@=\"x\"\r\n");
    EXPECT_FALSE(ImportAssociationFile(folder + L"cut.reg", options, PlaceInScratch).readable);
    // A root the parser does not know; the whole file is refused before anything is written.
    nvtest::WriteUtf16File(folder + L"odd.reg", kHeader + L"\r\n[HKEY_NOWHERE\\.zz]\r\n@=\"x\"\r\n\r\n");
    EXPECT_FALSE(ImportAssociationFile(folder + L"odd.reg", options, PlaceInScratch).readable) << "no such root";
    // .zz appears only in the bad files, so its absence under the scratch tree shows none of them
    // wrote anything.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, std::wstring(kScratch) + L"\\HKEY_CLASSES_ROOT\\.zz", KEY_READ));
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    nvtest::RemoveTree(folder.substr(0, folder.size() - 1));
}

// Disk Cleanup is measured only when it was started and waited for; space that shrank counts as none freed.
TEST(MeasuredCleanupTest, ReportsOnlyAStartedRunAndNeverBelowZero) {
    // answer is the code the fake launch returns and process says whether it also hands back a
    // process. before and after are the two free-space readings in order; measured and freed are
    // the expected result.
    struct Row {
        const char *label;
        INT_PTR answer;
        bool process;
        std::optional<ULONGLONG> before, after;
        bool measured;
        ULONGLONG freed;
    };
    // 5000 - 1000 gives 4000 freed. The reverse would wrap around as an unsigned ULONGLONG, so 0
    // is expected. Answer 2 is not above 32, so the run counts as not started.
    const Row rows[] = {
        {"freed space", 42, true, 1000, 5000, true, 4000},
        {"space shrank meanwhile", 42, true, 5000, 1000, true, 0},
        {"could not start", 2, false, 1000, 5000, false, 0},
        {"started without a process", 42, false, 1000, 5000, false, 0},
        {"a reading failed", 42, true, std::nullopt, 5000, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<LaunchRequest> launched;
        // Replaces the real launch: the hook records the request and answers with the row's code.
        SetLaunchHook([&](const LaunchRequest &request) {
            launched.push_back(request);
            LaunchResult result;
            result.code = row.answer;
            if (row.process) {
                // A process that has ended: the run waits for it without waiting on the clock.
                const std::wstring program = nvtest::TestBinFolder() + L"\\child_program.exe";
                std::wstring line = L"\"" + program + L"\" print-hang";
                STARTUPINFOW startup{sizeof(startup)};
                PROCESS_INFORMATION process{};
                // The thread handle is closed at once and the process is terminated before its
                // handle goes into the result. If CreateProcessW fails, the result carries no
                // process, like the rows that have none.
                if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                                   nullptr, &startup, &process)) {
                    CloseHandle(process.hThread);
                    TerminateProcess(process.hProcess, 0);
                    result.process.reset(process.hProcess);
                }
            }
            return result;
        });
        // Readings are handed out first before, then after. Once both are used, the reader returns
        // nullopt, so a third reading would count as failed.
        std::deque<std::optional<ULONGLONG>> readings{row.before, row.after};
        const CleanupRun run = RunMeasuredCleanup(nullptr, [&](const std::wstring &root) {
            // Each reading is asked for a three-character root such as "C:\".
            EXPECT_EQ(root.size(), 3u);
            std::optional<ULONGLONG> reading;
            if (!readings.empty()) {
                reading = readings.front();
                readings.pop_front();
            }
            return reading;
        });
        // The hook is removed before the assertions, so a failing ASSERT cannot leave the fake
        // launch in place for later tests.
        SetLaunchHook(nullptr);
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].file, SystemProgramPath(L"cleanmgr.exe"));
        EXPECT_EQ(launched[0].parameters, L"/sagerun:1");
        EXPECT_TRUE(launched[0].extended);
        EXPECT_EQ(run.started, row.answer > 32);
        EXPECT_EQ(run.measured, row.measured);
        EXPECT_EQ(run.freed, row.freed);
    }
}

} // namespace
