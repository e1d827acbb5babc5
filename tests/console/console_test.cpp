// The console companion run as the user runs it: the built norvane-console.exe in a copy of the distribution
// folder, its output redirected to files. Its listings against the engines' rows for the same settings, junk
// clean on the link fixture, registry fix and undo restore byte for byte, the exit codes, and bad input.
#include "app/helpers.h"
#include "app/paths.h"
#include "app/removal_lock.h"
#include "app/settings.h"
#include "app/undo_store.h"
#include "console/console_commands.h"
#include "junkfiles/junk_scan.h"
#include "platform/registry.h"
#include "registrycleaner/registry_scan.h"
#include "support/test_support.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>

using namespace nv;

namespace {

// exit is the child's exit code; out and err are the bytes it wrote to its standard output and
// standard error.
struct ConsoleResult {
    DWORD exit = 0;
    std::string out, err;
};

// Runs the companion of `folder` with the arguments, its standard output and error going to files, and waits
// for it to end.
// With `readOnlyOutput` standard output is a handle that refuses every write, as a full disk would.
ConsoleResult RunConsoleIn(const std::wstring &folder, const std::wstring &arguments, bool readOnlyOutput = false) {
    const std::wstring program = folder + L"\\norvane-console.exe";
    const std::wstring outFile = folder + L"\\out.txt", errFile = folder + L"\\err.txt";
    // Inheritable handles, so the child started with bInheritHandles TRUE receives them as its
    // standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    // Opened for reading only when readOnlyOutput is set, so every write the child makes to
    // standard output fails.
    HANDLE out = CreateFileW(outFile.c_str(), readOnlyOutput ? GENERIC_READ : GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{sizeof(startup)};
    // With STARTF_USESTDHANDLES the child uses the handles below. Standard input is left null.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The program path is quoted as the first word. CreateProcessW may write into this buffer, so
    // a mutable copy is passed.
    std::wstring line = L"\"" + program + L"\" " + arguments;
    ConsoleResult result;
    // This code is reported when the child could not be started, so tests expecting a real exit
    // code fail.
    result.exit = 0xDEAD;
    // DETACHED_PROCESS gives the child no console, so its output goes only to the redirected
    // files.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        // A bound against a hung child, not a timing: every run here ends by itself.
        if (WaitForSingleObject(process.hProcess, 240000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 9);
        // A terminated child reports exit code 9.
        GetExitCodeProcess(process.hProcess, &result.exit);
        CloseHandle(process.hProcess);
    }
    // This process's copies are closed before the files are read back.
    CloseHandle(out);
    CloseHandle(err);
    result.out = nvtest::ReadBytes(outFile);
    result.err = nvtest::ReadBytes(errFile);
    return result;
}

// UTF-8 never yields more UTF-16 units than bytes, so bytes.size() is enough room. The result is
// cut to the count returned, which is 0 on failure, giving an empty string.
std::wstring FromUtf8(const std::string &bytes) {
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                    static_cast<int>(text.size())));
    return text;
}

// A minimal reader of the companion's JSON lines: one flat object of strings, numbers and flags per line.
using JsonObject = std::map<std::string, std::wstring>;
// Accepts only one flat object per line: spaces are the only whitespace, and a value is either a
// string or the raw text up to the next comma or closing brace. A repeated name keeps its last
// value. {} fails because a name must follow the brace.
bool ParseJsonLine(const std::wstring &line, JsonObject &object) {
    size_t at = 0;
    auto skip = [&] {
        while (at < line.size() && line[at] == L' ')
            ++at;
    };
    auto string = [&](std::wstring &text) {
        if (at >= line.size() || line[at] != L'"') return false;
        for (++at; at < line.size() && line[at] != L'"'; ++at) {
            if (line[at] != L'\\') {
                text += line[at];
                continue;
            }
            if (++at >= line.size()) return false;
            if (line[at] == L'u') {
                // Four hex digits must follow the u, with at least one more character after them.
                if (at + 4 >= line.size()) return false;
                text += static_cast<wchar_t>(std::stoi(std::wstring(line.substr(at + 1, 4)), nullptr, 16));
                at += 4;
            } else {
                text += line[at];
            }
        }
        // This is true only when the closing quote was found. It then steps past the quote.
        return at++ < line.size();
    };
    skip();
    if (at >= line.size() || line[at++] != L'{') return false;
    for (;;) {
        skip();
        std::wstring name, value;
        if (!string(name)) return false;
        skip();
        if (at >= line.size() || line[at++] != L':') return false;
        skip();
        if (at < line.size() && line[at] == L'"') {
            if (!string(value)) return false;
        } else {
            // Numbers and flags are kept as their raw text, for example "123" or "true".
            while (at < line.size() && line[at] != L',' && line[at] != L'}')
                value += line[at++];
        }
        object[std::string(name.begin(), name.end())] = value;
        skip();
        if (at < line.size() && line[at] == L',') {
            ++at;
            continue;
        }
        // The closing brace must be the line's last character.
        return at < line.size() && line[at] == L'}' && at + 1 == line.size();
    }
}

// Splits the output on CR LF and parses each line. A line that fails is recorded as a test failure
// but its partial object is still kept, so the line count stays right.
std::vector<JsonObject> JsonLines(const std::string &bytes) {
    std::vector<JsonObject> objects;
    const std::wstring text = FromUtf8(bytes);
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        JsonObject object;
        EXPECT_TRUE(ParseJsonLine(text.substr(start, end - start), object)) << "a JSON line";
        objects.push_back(object);
    }
    // Text after the last CR LF leaves start short of the end and fails this check.
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return objects;
}

class ConsoleTest : public ::testing::Test {
protected:
    // A copy of the distribution folder with the companion, as the program folder of this process too.
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A fresh copy of the distribution folder for each test, named after it, so settings
        // written by one test never reach another.
        folder_ = nvtest::CopyDistTo(L"console_" + std::wstring(test.begin(), test.end()));
        // This process then reads and writes the settings file the child reads, so Set and the
        // engine calls below use the same settings as the companion.
        InitPaths(folder_);
        BuildDriveTable();
    }
    void Set(const wchar_t *section, const wchar_t *key, const std::wstring &value) {
        WriteSettingText(section, key, value.c_str());
    }
    // The junk-folder step alone, over one ticked user junk folder; no drive, no other step; removal for good.
    void UseJunkFolder(const std::wstring &junk) {
        // Every drive letter is unticked, so no whole drive is scanned.
        for (wchar_t letter = L'A'; letter <= L'Z'; ++letter)
            Set(kScanDriveSection, std::wstring(1, letter).c_str(), L"0");
        for (const wchar_t *key : {L"LogFiles", L"StartMenu", L"ProgramFiles", L"WinSystem"})
            Set(kJunkOptionSection, key, L"0");
        Set(kJunkOptionSection, L"CleanDir", L"1");
        Set(kJunkOptionSection, L"Remove", L"2");
        // The built-in folders are unticked by index 0 to N-1. The one user folder written below
        // is ticked at index N, after them.
        const size_t builtIn = BuiltInJunkFolders().size();
        for (size_t i = 0; i < builtIn; ++i)
            Set(kJunkFolderTicks, std::to_wstring(i).c_str(), L"0");
        // The section text holds one entry ended by a NUL character.
        WriteSettingSection(kJunkFolderSection, L"0=1" + junk + L">Test junk" + std::wstring(1, L'\0'));
        Set(kJunkFolderTicks, std::to_wstring(builtIn).c_str(), L"1");
    }
    // Runs the junk engine in this process on the request built from the stored settings. Batches
    // are appended in arrival order, so the comparison with the companion's lines also checks
    // order.
    std::vector<ResultRow> EngineJunkRows() {
        std::vector<ResultRow> rows;
        ScanState state{ScanStates::Running};
        JunkScanSink sink;
        sink.rows = [&](std::vector<ResultRow> &&batch) { rows.insert(rows.end(), batch.begin(), batch.end()); };
        RunJunkScan(StoredJunkScanRequest(StoredScanDriveRoots()), state, sink);
        return rows;
    }
    ConsoleResult Console(const std::wstring &arguments, bool readOnlyOutput = false) {
        return RunConsoleIn(folder_, arguments, readOnlyOutput);
    }
    std::wstring folder_;
};

// Junk folders of several shapes, listed by the companion and by the engine from the same settings: the same
// rows in the same order, and the settings file untouched.
TEST_F(ConsoleTest, JunkScanListsTheEngineRowsForTheStoredSettings) {
    const std::wstring work = nvtest::ScratchFolderOfTest(L"console_junk");
    nvtest::MakeTree(work, {L"plain\\a.tmp", L"plain\\sub\\b.log", L"plain\\empty\\", L"excluded\\keep\\mine.doc",
                            L"excluded\\gone.tmp", L"unicode\\caf\u00e9 \u2713\\\u65e5\u672c.tmp"});
    const struct {
        const char *label;
        std::wstring junk;
        std::wstring exclusion;
        size_t rows;
    } cases[] = {
        {"files, a subfolder and an empty folder", work + L"\\plain", L"", 4},
        {"an excluded subfolder", work + L"\\excluded", L"1keep>mine", 1},
        {"Unicode names", work + L"\\unicode", L"", 2},
        {"a junk folder that is missing", work + L"\\missing", L"", 0},
        {"100,000 exclusions", work + L"\\plain", L"many", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        UseJunkFolder(c.junk);
        // One exclusion entry, ended by a NUL character. An empty string stands for no exclusions.
        std::wstring exclusions = c.exclusion.empty() ? std::wstring() : L"0=" + c.exclusion + std::wstring(1, L'\0');
        // 100,000 entries naming nothing0 to nothing99999, none of which exists under plain, so
        // the expected row count stays plain's 4.
        if (c.exclusion == L"many") {
            exclusions.clear();
            for (int i = 0; i < 100000; ++i)
                exclusions += std::to_wstring(i) + L"=1nothing" + std::to_wstring(i) + L">x" + std::wstring(1, L'\0');
        }
        WriteSettingSection(kExclusionSection, exclusions);
        // A snapshot taken before the run, so the check at the end compares the settings file byte
        // for byte.
        const std::string settings = nvtest::ReadBytes(Paths().SettingsFile);
        const ConsoleResult run = Console(L"junk scan --json");
        EXPECT_EQ(run.exit, 0u) << run.err;
        std::vector<JsonObject> lines = JsonLines(run.out);
        const std::vector<ResultRow> engine = EngineJunkRows();
        // One JSON line for each engine row, plus a summary line last.
        ASSERT_EQ(lines.size(), engine.size() + 1);
        EXPECT_EQ(engine.size(), c.rows);
        ULONGLONG bytes = 0;
        for (size_t i = 0; i < engine.size(); ++i) {
            EXPECT_EQ(lines[i]["path"], engine[i].path);
            EXPECT_EQ(lines[i]["type"], engine[i].isFolder ? L"folder" : L"file");
            // Folders are listed with size 0 and add nothing to the byte total.
            EXPECT_EQ(lines[i]["size"], std::to_wstring(engine[i].isFolder ? 0 : engine[i].size));
            EXPECT_EQ(lines[i]["rule"], engine[i].label);
            bytes += engine[i].isFolder ? 0 : engine[i].size;
        }
        EXPECT_EQ(lines.back()["items"], std::to_wstring(engine.size()));
        EXPECT_EQ(lines.back()["bytes"], std::to_wstring(bytes));
        EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), settings) << "the settings file is never written";
    }
}

// A redirected run keeps Unicode paths: UTF-8 with --json, the console's code page as text.
TEST_F(ConsoleTest, RedirectedOutputKeepsUnicodePaths) {
    const std::wstring work = nvtest::ScratchFolderOfTest(L"console_unicode");
    // name holds characters outside most code pages and is only checked in the JSON run. textName
    // is checked in the console's code page.
    const std::wstring name = L"\u00e9t\u00e9 \u65e5\u672c \u2713.tmp", textName = L"caf\u00e9.tmp";
    nvtest::MakeTree(work, {L"junk\\\u00e9t\u00e9 \u65e5\u672c \u2713.tmp"});
    nvtest::MakeTree(work, {L"junk2\\caf\u00e9.tmp"});
    UseJunkFolder(work + L"\\junk");
    const ConsoleResult json = Console(L"junk scan --json");
    std::vector<JsonObject> lines = JsonLines(json.out);
    // One file row and the summary line.
    ASSERT_EQ(lines.size(), 2u) << json.out;
    EXPECT_EQ(lines[0]["path"], work + L"\\junk\\" + name);
    char utf8[200];
    // A length of -1 includes the terminating NUL, so utf8 can be searched for as a C string. A
    // count above 1 means at least one character was converted.
    const int cb8 = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, utf8, sizeof(utf8), nullptr, nullptr);
    ASSERT_GT(cb8, 1);
    EXPECT_NE(json.out.find(utf8), std::string::npos) << "UTF-8 itself, not escapes";

    UseJunkFolder(work + L"\\junk2");
    const ConsoleResult text = Console(L"junk scan");
    // GetConsoleOutputCP gives 0 when this process has no console; the OEM code page is the
    // fallback then.
    const UINT codePage = GetConsoleOutputCP() ? GetConsoleOutputCP() : GetOEMCP();
    const std::wstring path = work + L"\\junk2\\" + textName;
    char bytes[600];
    const int cb = WideCharToMultiByte(codePage, 0, path.c_str(), -1, bytes, sizeof(bytes), nullptr, nullptr);
    ASSERT_GT(cb, 1);
    // The path must be followed by CR LF, as the end of a whole line.
    EXPECT_NE(text.out.find(std::string(bytes) + "\r\n"), std::string::npos) << text.out;
}

// Junk clean on the host-made link fixture: the listed junk goes, the links themselves and everything
// behind them stay (the fixture's own check runs after the tests as well).
TEST_F(ConsoleTest, JunkCleanRemovesOnlyTheListedItemsAndNeverGoesThroughLinks) {
    const std::wstring root = nvtest::LinkFixture(L"console_clean");
    // The link exists only when the fixture was made, so the test stops without it.
    ASSERT_TRUE(nvtest::Exists(root + L"\\junk\\tolink")) << "the junk_links fixture is made";
    UseJunkFolder(root + L"\\junk");
    // The bytes behind the links are kept, to compare after the clean.
    const std::string keep1 = nvtest::ReadBytes(root + L"\\precious\\keep1.tmp");
    const std::string data = nvtest::ReadBytes(root + L"\\precious\\sub\\data.bin");

    const ConsoleResult dry = Console(L"junk clean --dry-run");
    EXPECT_EQ(dry.exit, 0u) << dry.err;
    EXPECT_TRUE(nvtest::Exists(root + L"\\junk\\a.tmp")) << "a dry run removes nothing";

    const ConsoleResult run = Console(L"junk clean --json");
    // Exit codes 0 and 1 are both accepted here. The checks that follow judge the run by the
    // files.
    EXPECT_LE(run.exit, 1u) << run.err;
    for (const wchar_t *gone : {L"a.tmp", L"sub\\b.tmp", L"sub\\deeper\\c.tmp"})
        EXPECT_FALSE(nvtest::Exists(root + L"\\junk\\" + gone));
    for (const wchar_t *kept : {L"\\precious\\keep1.tmp", L"\\precious\\sub\\keep2.tmp", L"\\precious\\sub\\data.bin"})
        EXPECT_TRUE(nvtest::Exists(root + kept));
    EXPECT_EQ(nvtest::ReadBytes(root + L"\\precious\\keep1.tmp"), keep1);
    EXPECT_EQ(nvtest::ReadBytes(root + L"\\precious\\sub\\data.bin"), data);
    EXPECT_NE(GetFileAttributesW((root + L"\\junk\\tolink").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the link itself stays";
}

// Registry fix of MuiCache entries naming missing programs writes an undo set; restoring it through the
// companion brings the key back byte for byte, as Registry Editor exports it.
TEST_F(ConsoleTest, RegistryFixWritesAnUndoSetThatRestoresByteForByte) {
    const std::wstring mui = L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache";
    UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, mui, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    // notepad.exe exists, so its entry must stay. The two missing entries lie under a folder that
    // does not exist, and one has non-ASCII characters and no suffix.
    const std::wstring present = L"C:\\windows\\system32\\notepad.exe.FriendlyAppName";
    const std::wstring missing[] = {L"C:\\norvane-missing\\tool.exe.FriendlyAppName",
                                    L"C:\\norvane-missing\\\u00fcn\u00ef \u2713.exe"};
    const std::wstring data = L"Tool \u2713";
    // Each value's size counts the terminating NUL: (size + 1) UTF-16 units.
    for (const std::wstring &name : {present, missing[0], missing[1]})
        RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    // Only the MuiCache family is ticked, and undo sets are on, so the run touches only this key
    // and leaves a set to restore.
    for (int family = 0; family < MethodCount; ++family)
        Set(regclean::kMethodSection, std::to_wstring(family).c_str(), family == MuiCacheFamily ? L"1" : L"0");
    Set(regclean::kOptionSection, L"Undo", L"1");
    const std::wstring before = folder_ + L"\\before.reg", after = folder_ + L"\\after.reg";
    // The export made before the run is the reference the restored key is compared to byte for
    // byte.
    ASSERT_EQ(nvtest::RunRegistryEditor(L"/e \"" + before + L"\" \"HKEY_CURRENT_USER\\" + mui + L"\""), 0u);

    const ConsoleResult fix = Console(L"registry fix --json");
    EXPECT_EQ(fix.exit, 0u) << fix.err;
    const std::vector<JsonObject> lines = JsonLines(fix.out);
    ASSERT_FALSE(lines.empty());
    // The set's name comes from the summary line. It is empty if the field is missing, which the
    // ASSERT reports with the output.
    const std::wstring set = lines.back().count("undoSet") ? lines.back().at("undoSet") : L"";
    ASSERT_FALSE(set.empty()) << fix.out;
    for (const std::wstring &name : missing)
        EXPECT_NE(RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key.get(), present.c_str(), nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    const ConsoleResult list = Console(L"registry undo list --json");
    const std::vector<JsonObject> sets = JsonLines(list.out);
    EXPECT_TRUE(std::any_of(sets.begin(), sets.end(), [&](const JsonObject &o) { return o.at("name") == set; }));
    // The set is restored through the companion by the name listed above.
    const ConsoleResult restore = Console(L"registry undo restore " + set);
    EXPECT_EQ(restore.exit, 0u) << restore.err;
    ASSERT_EQ(nvtest::RunRegistryEditor(L"/e \"" + after + L"\" \"HKEY_CURRENT_USER\\" + mui + L"\""), 0u);
    EXPECT_EQ(nvtest::ReadBytes(after), nvtest::ReadBytes(before));
    // The values are removed again, since this key belongs to the real user profile.
    for (const std::wstring &name : {present, missing[0], missing[1]})
        RegDeleteValueW(key.get(), name.c_str());
}

// Every failure has its exit code and a message on standard error; nothing is removed by a failed run.
TEST_F(ConsoleTest, EachFailureHasItsExitCode) {
    const std::wstring work = nvtest::ScratchFolderOfTest(L"console_exit");
    nvtest::MakeTree(work, {L"junk\\a.tmp"});
    UseJunkFolder(work + L"\\junk");
    // 1,000 characters, longer than a plain path may be.
    const std::wstring longPath = L"D:\\" + std::wstring(1000, L'x');
    const struct {
        const char *label;
        std::wstring arguments;
        DWORD exit;
        std::function<void()> before;
        bool readOnlyOutput = false;
    } cases[] = {
        {"standard output that refuses writing", L"junk clean", 1, {}, true},
        {"no command", L"", 2, {}},
        {"unknown command", L"junk sweep", 2, {}},
        {"unknown option", L"junk clean --force", 2, {}},
        {"--dry-run on a listing", L"startup list --dry-run", 2, {}},
        {"an argument too many", L"junk clean now", 2, {}},
        {"--log without a file", L"junk clean --log", 2, {}},
        {"an unknown undo set", L"registry undo restore ..\\..\\bkup", 2, {}},
        {"a log file of 1,000 characters", L"junk clean --log " + longPath, 2, {}},
        {"a log file that cannot be written", L"junk clean --log D:\\work", 2, {}},
        {"a report path of 1,000 characters", L"report " + longPath, 1, {}},
        {"the settings file missing", L"junk clean", 3, [&] { DeleteFileW(Paths().SettingsFile.c_str()); }},
        {"the settings file damaged", L"junk clean", 3,
         [&] { nvtest::WriteBytes(Paths().SettingsFile, std::string("\x00\x01\xff garbage \x00", 13)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A case's before step runs just before its own run.
        if (c.before) c.before();
        const ConsoleResult run = Console(c.arguments, c.readOnlyOutput);
        EXPECT_EQ(run.exit, c.exit) << run.err;
        // Every failure also writes a message to standard error.
        EXPECT_FALSE(run.err.empty());
        EXPECT_TRUE(nvtest::Exists(work + L"\\junk\\a.tmp")) << "nothing removed";
    }
    // The settings file is copied back from the distribution, undoing the last two cases.
    CopyFileW((nvtest::DistFolder() + L"\\norvane.ini").c_str(), Paths().SettingsFile.c_str(), FALSE);
}

// While another remover holds the lock, removing commands end with 4 and remove nothing; listings still run.
TEST_F(ConsoleTest, AnotherRemoverMakesRemovingCommandsWait) {
    const std::wstring work = nvtest::ScratchFolderOfTest(L"console_busy");
    nvtest::MakeTree(work, {L"junk\\a.tmp"});
    UseJunkFolder(work + L"\\junk");
    // This process takes the removal lock without waiting. The companion runs started below must
    // then find it held.
    const RemovalLock lock(RemovalLock::Wait::Try);
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(Console(L"junk clean").exit, 4u);
    EXPECT_EQ(Console(L"registry fix").exit, 4u);
    EXPECT_TRUE(nvtest::Exists(work + L"\\junk\\a.tmp"));
    // A dry run and a scan remove nothing, so they run and end with 0 while the lock is held.
    EXPECT_EQ(Console(L"junk clean --dry-run").exit, 0u);
    EXPECT_EQ(Console(L"junk scan").exit, 0u);
}

// The listings print one parsable object a line with their stable fields, and --log appends with times.
TEST_F(ConsoleTest, ListingsPrintJsonLinesAndTheLogAppends) {
    const std::wstring log = folder_ + L"\\run.log";
    const struct {
        const char *command;
        std::vector<const char *> fields;
    } cases[] = {
        {"startup list", {"place", "name", "command", "enabled"}},
        {"services list", {"name", "displayName", "state", "startType", "processId", "path"}},
        {"software list", {"name", "key", "state", "company", "description"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const std::string command = c.command;
        // The log path is quoted, and every run names the same log file.
        const ConsoleResult run =
            Console(std::wstring(command.begin(), command.end()) + L" --json --log \"" + log + L"\"");
        EXPECT_EQ(run.exit, 0u) << run.err;
        // Every line of these listings, its last line included, must carry the listed fields.
        for (const JsonObject &object : JsonLines(run.out))
            for (const char *field : c.fields)
                EXPECT_TRUE(object.count(field)) << field;
    }
    const std::string text = nvtest::ReadBytes(log);
    size_t starts = 0;
    // at is advanced past each match so the next find looks further on.
    for (size_t at = 0; (at = text.find("started: ", at)) != std::string::npos; ++at)
        ++starts;
    EXPECT_EQ(starts, 3u) << "each run appends";
    size_t ends = 0;
    for (size_t at = 0; (at = text.find("  ended with exit code 0\r\n", at)) != std::string::npos; ++at)
        ++ends;
    EXPECT_EQ(ends, 3u);
    // The log must be long enough for the two characters read at offset 19.
    ASSERT_GT(text.size(), 21u);
    // Only the separators are checked: '-' at offsets 4 and 7, ':' at 13, and two spaces at 19 and
    // 20.
    EXPECT_EQ(text.substr(4, 1) + text.substr(7, 1) + text.substr(13, 1) + text.substr(19, 2), "--:  ")
        << "each line starts with its date and time";
}

// The report command writes the program's report file, and --help prints the usage.
TEST_F(ConsoleTest, ReportWritesTheReportFileAndHelpPrintsTheUsage) {
    // The file name has a character outside ASCII and a space, so it is quoted.
    const std::wstring file = folder_ + L"\\report \u2713.txt";
    const ConsoleResult report = Console(L"report \"" + file + L"\"");
    EXPECT_EQ(report.exit, 0u) << report.err;
    const std::string bytes = nvtest::ReadBytes(file);
    // The report starts with the UTF-8 byte order mark.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("Written by Norvane"), std::string::npos);
    const ConsoleResult help = Console(L"--help");
    EXPECT_EQ(help.exit, 0u);
    for (const char *word : {"junk scan", "junk clean", "registry undo restore NAME", "report [FILE]", "--json",
                             "--log FILE", "--dry-run", "Exit codes"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

// What makes a removing command need an elevated process (Wine runs every program elevated, so the refusal
// itself is judged here, from the scope).
TEST(ConsoleScopeTest, MachineWideScopesNeedElevation) {
    const JunkScanFolders folders = ResolveJunkScanFolders();
    // The Windows folder must be known because several cases build paths inside it.
    ASSERT_FALSE(folders.windows.empty());
    const struct {
        const char *label;
        std::function<void(JunkScanRequest &)> scope;
        bool machine;
    } junk[] = {
        {"a junk folder of the user's", [](JunkScanRequest &) {}, false},
        {"the Windows log files", [](JunkScanRequest &r) { r.logFiles = true; }, true},
        {"the Start menus", [](JunkScanRequest &r) { r.startMenu = true; }, true},
        {"a whole drive", [](JunkScanRequest &r) { r.driveRoots = {L"C:"}; }, true},
        {"a junk folder in the Windows folder",
         [&](JunkScanRequest &r) {
             r.junkFolders.push_back({true, folders.windows + L"\\TEMP"});
         },
         true},
        {"the same, not ticked",
         [&](JunkScanRequest &r) {
             r.junkFolders.push_back({false, folders.windows + L"\\TEMP"});
         },
         false},
        {"a drive root as a junk folder",
         [](JunkScanRequest &r) {
             r.junkFolders.push_back({true, L"E:\\"});
         },
         true},
    };
    for (const auto &c : junk) {
        SCOPED_TRACE(c.label);
        JunkScanRequest request;
        request.cleanDir = true;
        request.folders = folders;
        // The base request's two junk folders must count as the user's, as the first case expects.
        // The second sits in a folder whose name only begins with the Windows folder's name, so it
        // must not be taken as inside it.
        request.junkFolders = {{true, L"D:\\work\\junk"}, {true, folders.windows + L"x\\junk"}};
        // Each case then changes only the part of the request its label names.
        c.scope(request);
        EXPECT_EQ(console::JunkScopeIsMachineWide(request), c.machine);
    }
    const struct {
        const char *label;
        HKEY root;
        bool machine;
    } findings[] = {
        {"the current user", HKEY_CURRENT_USER, false},
        {"the machine", HKEY_LOCAL_MACHINE, true},
        {"other users", HKEY_USERS, true},
    };
    for (const auto &c : findings) {
        SCOPED_TRACE(c.label);
        RegistryFinding finding;
        // The finding's key is named under the root of each case. Only HKEY_CURRENT_USER is judged
        // the user's own.
        finding.key = ShortKeyText(c.root, L"Software\\NorvaneTest\\");
        finding.value = L"v";
        EXPECT_EQ(console::FindingIsMachineWide(finding), c.machine);
    }
}

} // namespace
