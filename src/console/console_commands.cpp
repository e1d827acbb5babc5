/*
 * Turns the console's arguments into one command from a fixed table and runs it against the stored
 * settings. Results are written as tab-separated text or one JSON object a line, and the exit code
 * only ever rises to the worst failure seen. RunConsole parses options, picks the matching
 * command, checks its argument count and --dry-run, opens the log, sets up paths and checks the
 * settings file, all before any command runs. The junk and registry commands always scan and print
 * first. They remove or fix only after that list has been flushed, while holding the removal lock,
 * and only with elevation when the scope reaches shared parts of the machine.
 */
#include "console/console_commands.h"
#include "app/helpers.h"
#include "app/installed_software.h"
#include "app/paths.h"
#include "app/registry_undo.h"
#include "app/removal_lock.h"
#include "app/rule_list.h"
#include "app/settings.h"
#include "app/undo_store.h"
#include "console/console_output.h"
#include "junkfiles/junk_scan.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "registrycleaner/registry_fix.h"
#include "registrycleaner/registry_scan.h"
#include "shell/system_report_command.h"
#include "startup/service_control.h"
#include "startup/startup_page.h"
#include "startup/startup_page_parts.h"
#include "sysinfo/system_report.h"
#include <shlobj.h>
#include <algorithm>
#include <functional>
#include <memory>

namespace nv::console {

namespace {

// ---- the command line -----------------------------------------------------------------------------------

struct CommandLine {
    std::vector<std::wstring> words; // the command and its arguments
    // help is answered before any command lookup, so it overrides whatever words stand beside it.
    bool json = false, dryRun = false, help = false;
    std::wstring logFile;
    // Tells a given --log from none; ParseCommandLine refuses an empty name, so logFile is never
    // empty when this is set.
    bool hasLog = false;
};

// What a run has to work with: the command line, the output and the exit code it has come to.
struct Run {
    CommandLine line;
    Output out;
    // Starts at Done and only rises: Fail keeps the larger of the current and the new code, so a
    // lesser later failure never hides a worse earlier one.
    int exit = Done;
    void Fail(int code, const std::wstring &text) {
        out.Error(text);
        exit = std::max(exit, code);
    }
};

// Options may stand anywhere; everything else is a word of the command.
bool ParseCommandLine(const std::vector<std::wstring> &args, CommandLine &line, std::wstring &error) {
    // Options are recognised anywhere, even between command words; everything else, including a
    // lone "-", is kept as a word.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring &arg = args[i];
        if (arg == L"--json") {
            line.json = true;
        } else if (arg == L"--dry-run") {
            line.dryRun = true;
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            line.help = true;
        } else if (arg == L"--log") {
            // The next argument is taken as the file whatever it is, so "--log --json" names a
            // file called --json; a missing or empty next argument is an error.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = L"--log needs a file name.";
                return false;
            }
            line.logFile = args[++i];
            line.hasLog = true;
        } else if (arg.size() > 1 && arg[0] == L'-') {
            error = L"Unknown option: " + arg;
            return false;
        } else {
            line.words.push_back(arg);
        }
    }
    return true;
}

// A prefix match ignoring case: the line's first words must equal the command's words, and the
// rest stay as arguments. For example, "REGISTRY undo Restore x" matches {registry, undo, restore}
// with x left over.
bool Is(const std::vector<std::wstring> &words, const std::vector<const wchar_t *> &command) {
    if (words.size() < command.size()) return false;
    size_t i = 0;
    for (const wchar_t *word : command)
        if (CompareStringOrdinal(words[i++].c_str(), -1, word, -1, TRUE) != CSTR_EQUAL) return false;
    return true;
}

// ---- what every command needs -------------------------------------------------------------------------

// The settings file must be there, readable, and hold at least one section: anything else is not the
// program's settings, and nothing is done from it.
bool SettingsReadable(std::wstring &why) {
    const std::wstring &file = Paths().SettingsFile;
    // Opening with every share mode only tests that the file can be read without getting in any
    // other holder's way; the handle is closed straight after.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A missing file or folder gets its own message; any other error is reported with its
        // code.
        why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                  ? L"The settings file " + file + L" is missing."
                  : L"The settings file " + file + L" cannot be read (error " + std::to_wstring(error) + L").";
        return false;
    }
    CloseHandle(handle);
    // Only whether any section name comes back matters, so a short buffer serves; a zero count
    // means the file holds no section.
    wchar_t names[64] = L"";
    if (GetPrivateProfileSectionNamesW(names, 64, file.c_str()) == 0) {
        why = L"The settings file " + file + L" is damaged: it holds no section.";
        return false;
    }
    return true;
}

// Any failure to open or query the token counts as not elevated, so the elevation checks refuse
// rather than go ahead.
bool ProcessElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD cb = 0;
    const bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &cb) && elevation.TokenIsElevated;
    CloseHandle(token);
    return elevated;
}

// Empty when the shell gives no path; InsideFolder treats an empty folder as containing nothing.
std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = L"";
    return SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

// Both sides get a trailing backslash before a case-insensitive prefix compare. So C:\Program
// Files covers itself and C:\Program Files\X, but not C:\Program Files (x86), whose 17th character
// is a space, not a backslash.
bool InsideFolder(const std::wstring &path, std::wstring folder) {
    if (folder.empty()) return false;
    if (folder.back() != L'\\') folder += L'\\';
    std::wstring item = path;
    if (item.empty() || item.back() != L'\\') item += L'\\';
    return item.size() >= folder.size() &&
           CompareStringOrdinal(item.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

// The stored junk scope reaches places the whole machine shares: the steps over the Windows folder, Program
// Files and the Start menus, whole drives, or a ticked junk folder inside one of those places.
bool JunkScopeIsMachineWide(const JunkScanRequest &request) {
    // Any ticked step over shared places, or any whole drive, makes the scope machine-wide without
    // looking at the junk folders.
    if (request.logFiles || request.startMenu || request.programFiles || request.winSystem ||
        !request.driveRoots.empty())
        return true;
    const std::wstring machine[] = {request.folders.windows, request.folders.programFiles,
                                    request.folders.commonStartMenu, ShellFolder(CSIDL_PROGRAM_FILESX86),
                                    ShellFolder(CSIDL_COMMON_APPDATA)};
    for (const JunkRule &folder : request.junkFolders) {
        if (!folder.ticked) continue;
        // Three characters or fewer is taken as a drive root such as C:\.
        if (folder.text.size() <= 3) return true; // a drive root
        for (const std::wstring &place : machine)
            if (InsideFolder(folder.text, place)) return true;
    }
    return false;
}

// A finding's entry lies in a hive of the machine (or of other users) rather than the current user's own.
bool FindingIsMachineWide(const RegistryFinding &finding) {
    // HKEY_CLASSES_ROOT is a merged view: the key is resolved to the hive that holds it, and only
    // a current-user result counts as the user's own.
    HKEY root = ShortKeyRoot(finding.key);
    if (root == HKEY_CURRENT_USER) return false;
    if (root != HKEY_CLASSES_ROOT) return true;
    std::wstring path(ShortKeyPath(finding.key));
    ResolveClassesKey(root, path, finding.wholeKey ? nullptr : &finding.value);
    return root != HKEY_CURRENT_USER;
}

namespace {

const wchar_t *kNeedsElevation =
    L"The stored scope includes places of the whole machine: this command needs an elevated process (run as "
    L"administrator). Nothing was changed.";
const wchar_t *kBusy = L"Another copy of Norvane is removing at the moment. Nothing was changed.";

// ---- junk files -----------------------------------------------------------------------------------------

std::wstring RowLine(const ResultRow &row, bool json) {
    // JSON rows give a folder size 0; text rows put the word folder in the size column, then a tab
    // and the path.
    if (json)
        return JsonLine()
            .Text("type", row.isFolder ? L"folder" : L"file")
            .Text("path", row.path)
            .Number("size", row.isFolder ? 0 : row.size)
            .Text("rule", row.label)
            .str();
    return (row.isFolder ? std::wstring(L"folder") : std::to_wstring(row.size)) + L"\t" + row.path;
}

// Removed and NotFound are the outcomes the cleaner counts as removed; every outcome other than
// the three named shares the last text.
const wchar_t *RemoveOutcomeText(RemoveOutcome outcome) {
    switch (outcome) {
    case RemoveOutcome::Removed: return L"removed";
    case RemoveOutcome::NotFound: return L"already gone";
    case RemoveOutcome::StillThere: return L"kept: in use, or the folder holds what was not listed";
    default: return L"kept: refused, or no longer the item that was listed";
    }
}

// Scans with the stored junk request. For clean without --dry-run, it then removes exactly the
// rows it has just printed.
void Junk(Run &run, bool clean) {
    const bool removing = clean && !run.line.dryRun;
    std::unique_ptr<RemovalLock> lock;
    if (removing) {
        // The lock is tried, not waited for: with another copy removing, the run ends at once with
        // RemovalBusy. The pointer keeps the lock held until the function returns.
        lock = std::make_unique<RemovalLock>(RemovalLock::Wait::Try);
        if (!lock->held()) return run.Fail(RemovalBusy, kBusy);
    }
    BuildDriveTable();
    const JunkScanRequest request = StoredJunkScanRequest(StoredScanDriveRoots());
    const JunkFilesOptions options = ReadJunkFilesOptions();
    // Elevation is asked for only when removing; a plain scan never needs it.
    if (removing && JunkScopeIsMachineWide(request) && !ProcessElevated())
        return run.Fail(DoneWithFailures, kNeedsElevation);
    // Checked before the scan, so a removal mode aimed at a missing folder costs no scan and
    // removes nothing.
    if (removing && !RemovalFolderUsable(options))
        return run.Fail(DoneWithFailures,
                        L"The stored removal mode moves files to a folder that does not exist. Nothing was removed.");

    std::vector<ResultRow> rows;
    ULONGLONG bytes = 0;
    // A local state that stays Running: it is not registered, and nothing here asks this scan to
    // stop.
    ScanState state{ScanStates::Running};
    JunkScanSink sink;
    // Each batch is printed as it arrives and kept for removal; bytes adds files only, since
    // folders carry no size.
    sink.rows = [&](std::vector<ResultRow> &&batch) {
        for (ResultRow &row : batch) {
            run.out.Line(RowLine(row, run.line.json));
            if (!row.isFolder) bytes += row.size;
            rows.push_back(std::move(row));
        }
    };
    const JunkScanTotals totals = RunJunkScan(request, state, sink);
    if (run.line.json)
        run.out.Line(JsonLine().Text("total", L"junk").Number("items", rows.size()).Number("bytes", bytes).str());
    else
        run.out.Line(L"Total: " + std::to_wstring(rows.size()) + L" items, " + std::to_wstring(bytes) + L" bytes");
    run.out.Log(L"junk scan: " + std::to_wstring(rows.size()) + L" items, " + std::to_wstring(bytes) + L" bytes");
    // A failed scan never removes: its partial list would otherwise be acted on as if it were
    // whole.
    if (totals.failed) {
        return run.Fail(DoneWithFailures, removing ? L"The scan could not be completed. Nothing was removed."
                                                   : L"The scan could not be completed: the list may be incomplete.");
    }
    if (!removing || rows.empty()) return;
    // What is about to go must reach the output first; if the flush fails, nothing is removed.
    if (!run.out.Flush()) return run.Fail(DoneWithFailures, L"The list could not be written. Nothing was removed.");

    // COM is set up only around the removal, and uninitialised only when this call succeeded.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // the Recycle Bin is the shell's
    size_t removed = 0, kept = 0;
    // The callback gets each row's index. NotFound counts as removed and is only logged. Every
    // other outcome is counted as kept and named through Fail, which also raises the exit code.
    RemoveJunkRows(rows, RemoveModeFromSetting(options.remove), options.folder,
                   ExclusionSet(RemovalExclusions(request.exclusions)), [&](size_t index, RemoveOutcome outcome) {
                       const std::wstring &path = rows[index].path;
                       if (outcome == RemoveOutcome::Removed || outcome == RemoveOutcome::NotFound) {
                           ++removed;
                           run.out.Log(std::wstring(RemoveOutcomeText(outcome)) + L": " + path);
                           return;
                       }
                       ++kept;
                       run.Fail(DoneWithFailures, std::wstring(RemoveOutcomeText(outcome)) + L": " + path);
                   });
    if (SUCCEEDED(com)) CoUninitialize();
    if (run.line.json)
        run.out.Line(JsonLine().Text("total", L"clean").Number("removed", removed).Number("kept", kept).str());
    else
        run.out.Line(L"Removed: " + std::to_wstring(removed) + L", kept: " + std::to_wstring(kept));
    run.out.Log(L"junk clean: removed " + std::to_wstring(removed) + L", kept " + std::to_wstring(kept));
}

// ---- registry -------------------------------------------------------------------------------------------

std::wstring FindingLine(const RegistryFinding &finding, bool json) {
    // JSON carries the family as its number; text shows (key) in place of a value name for a
    // whole-key finding.
    if (json)
        return JsonLine()
            .Text("key", ShortToFullKeyText(finding.key))
            .Text("value", finding.value)
            .Text("data", finding.data)
            .Number("family", static_cast<unsigned>(finding.family))
            .Flag("wholeKey", finding.wholeKey)
            .str();
    return ShortToFullKeyText(finding.key) + L"\t" + (finding.wholeKey ? L"(key)" : finding.value) + L"\t" +
           finding.data;
}

// Any outcome not named here gets the removed text; whether an entry counts as fixed is decided by
// EntryRemoved, not by this text.
const wchar_t *UndoOutcomeText(UndoOutcome outcome) {
    switch (outcome) {
    case UndoOutcome::NotWritten: return L"kept: its undo entry could not be written";
    case UndoOutcome::CannotCarry: return L"kept: a registry file cannot carry it";
    case UndoOutcome::Unreadable: return L"kept: part of it cannot be read";
    case UndoOutcome::Failed: return L"kept: the registry refused the removal";
    case UndoOutcome::Changed: return L"kept: it changed since the scan";
    default: return L"removed";
    }
}

// Scans with the stored registry request. For fix without --dry-run, it then fixes the printed
// findings and records them in a new undo set when Undo is on.
void Registry(Run &run, bool fix) {
    const bool removing = fix && !run.line.dryRun;
    std::unique_ptr<RemovalLock> lock;
    if (removing) {
        lock = std::make_unique<RemovalLock>(RemovalLock::Wait::Try);
        if (!lock->held()) return run.Fail(RemovalBusy, kBusy);
    }
    BuildDriveTable(); // the drive option judges paths by the fixed drives
    std::vector<RegistryFinding> findings;
    ScanState state{ScanStates::Running};
    RegistryScanSink sink;
    // Set when the scan ran out of memory; the list is then incomplete.
    bool lost = false;
    sink.findings = [&](std::vector<RegistryFinding> &&batch) {
        for (RegistryFinding &finding : batch) {
            run.out.Line(FindingLine(finding, run.line.json));
            findings.push_back(std::move(finding));
        }
    };
    sink.outOfMemory = [&](int) { lost = true; };
    RunRegistryScan(StoredRegistryScanRequest(), state, sink);
    if (run.line.json)
        run.out.Line(JsonLine().Text("total", L"registry").Number("items", findings.size()).str());
    else
        run.out.Line(L"Total: " + std::to_wstring(findings.size()) + L" findings");
    run.out.Log(L"registry scan: " + std::to_wstring(findings.size()) + L" findings");
    if (lost) {
        return run.Fail(DoneWithFailures, removing ? L"The scan could not be completed. Nothing was fixed."
                                                   : L"The scan could not be completed: the list may be incomplete.");
    }
    if (!removing || findings.empty()) return;
    if (!run.out.Flush()) return run.Fail(DoneWithFailures, L"The list could not be written. Nothing was fixed.");
    // Elevation is judged per finding after the scan: only findings outside the current user's
    // hive need it, so a fix of user-only findings runs unelevated.
    if (!ProcessElevated() && std::any_of(findings.begin(), findings.end(), FindingIsMachineWide))
        return run.Fail(DoneWithFailures, kNeedsElevation);

    // The set is made before fixing; if its folder is still empty afterwards, no set name is
    // reported.
    UndoSet set = NewUndoSet(L"Invalid");
    const std::vector<UndoOutcome> outcomes = FixRegistryFindings(findings, UndoEnabled(), set);
    size_t fixed = 0;
    for (size_t i = 0; i < findings.size(); ++i) {
        const std::wstring entry =
            ShortToFullKeyText(findings[i].key) + (findings[i].wholeKey ? std::wstring() : L" | " + findings[i].value);
        // outcomes may be shorter than findings; a finding without an outcome is reported as not
        // reached.
        if (i < outcomes.size() && EntryRemoved(outcomes[i])) {
            ++fixed;
            run.out.Log(L"fixed: " + entry);
        } else {
            run.Fail(DoneWithFailures,
                     std::wstring(i < outcomes.size() ? UndoOutcomeText(outcomes[i]) : L"kept: not reached") + L": " +
                         entry);
        }
    }
    const std::wstring undoSet = set.folder.empty() ? std::wstring() : set.name;
    // kept is findings minus fixed, so "not reached" entries count as kept too.
    if (run.line.json)
        run.out.Line(JsonLine()
                         .Text("total", L"fix")
                         .Number("fixed", fixed)
                         .Number("kept", findings.size() - fixed)
                         .Text("undoSet", undoSet)
                         .str());
    else
        run.out.Line(L"Fixed: " + std::to_wstring(fixed) + L", kept: " + std::to_wstring(findings.size() - fixed) +
                     (undoSet.empty() ? L"" : L", undo set: " + undoSet));
    run.out.Log(L"registry fix: fixed " + std::to_wstring(fixed) + L", kept " +
                std::to_wstring(findings.size() - fixed) + (undoSet.empty() ? L"" : L", undo set " + undoSet));
}

// The FILETIME is UTC and is shown in local time as YYYY-MM-DD hh:mm:ss; the text is empty if
// either conversion fails.
std::wstring TimeText(const FILETIME &time) {
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return L"";
    // The 19 characters of the format plus the terminator fit in 32.
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
             local.wMinute, local.wSecond);
    return text;
}

void UndoList(Run &run) {
    for (const regclean::StoredItem &item : regclean::ListUndoSets()) {
        // Links are listed as well; only JSON output carries the link flag.
        if (run.line.json)
            run.out.Line(JsonLine()
                             .Text("name", item.name)
                             .Text("time", TimeText(item.lastWrite))
                             .Number("size", item.size)
                             .Flag("link", item.isLink)
                             .str());
        else
            run.out.Line(item.name + L"\t" + TimeText(item.lastWrite) + L"\t" + std::to_wstring(item.size));
    }
}

void UndoRestore(Run &run, const std::wstring &name) {
    const std::vector<regclean::StoredItem> sets = regclean::ListUndoSets();
    // The name is matched against the listed sets ignoring case, and a link never matches; the
    // set's own spelling is used from then on.
    const auto found = std::find_if(sets.begin(), sets.end(), [&](const regclean::StoredItem &item) {
        return !item.isLink && CompareStringOrdinal(item.name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
    if (found == sets.end())
        return run.Fail(BadCommandLine, L"There is no undo set named \"" + name + L"\" (see: registry undo list).");
    // Taken only after the name is found, so an unknown name is a bad command line even while
    // another copy is removing.
    const RemovalLock lock(RemovalLock::Wait::Try);
    if (!lock.held()) return run.Fail(RemovalBusy, kBusy);
    // No window exists to disable, so null goes as the owner.
    const regclean::RestoreOutcome outcome = regclean::RestoreUndoSet(found->name, nullptr);
    // A set with no importable .reg file is a failure, not an empty success.
    if (outcome.files == 0) return run.Fail(DoneWithFailures, L"The undo set " + found->name + L" holds no entry.");
    for (const std::wstring &file : outcome.failed)
        run.Fail(DoneWithFailures, L"not restored: " + found->name + L"\\" + file);
    // min keeps the unsigned subtraction from wrapping; for example, 5 files with 2 failed gives 3
    // restored.
    const size_t restored = outcome.files - std::min(outcome.files, outcome.failed.size());
    if (run.line.json)
        run.out.Line(JsonLine()
                         .Text("total", L"restore")
                         .Text("undoSet", found->name)
                         .Number("restored", restored)
                         .Number("failed", outcome.failed.size())
                         .str());
    else
        run.out.Line(L"Restored: " + std::to_wstring(restored) + L" of " + std::to_wstring(outcome.files) +
                     L" entries of " + found->name);
    run.out.Log(L"registry undo restore " + found->name + L": " + std::to_wstring(restored) + L" of " +
                std::to_wstring(outcome.files));
}

// ---- listings -------------------------------------------------------------------------------------------

void StartupList(Run &run) {
    for (const StartupEntry &entry : ListStartupEntries()) {
        const std::wstring place = startup::LocationName(entry.location);
        if (run.line.json)
            run.out.Line(JsonLine()
                             .Text("place", place)
                             .Text("name", entry.name)
                             .Text("command", entry.command)
                             .Flag("enabled", entry.enabled)
                             .str());
        else
            run.out.Line(std::wstring(entry.enabled ? L"enabled" : L"disabled") + L"\t" + place + L"\t" + entry.name +
                         L"\t" + entry.command);
    }
}

void ServicesList(Run &run) {
    bool opened = true;
    // The stored OPTIONS/Services value, 0 when absent, goes to ReadServiceRows unchanged; opened
    // comes back false when the service manager could not be reached.
    for (const startup::ServiceRow &row :
         startup::ReadServiceRows(ReadSettingInt(L"OPTIONS", L"Services", 0), {}, &opened)) {
        // State and start type are given in the language file's words under STRT.
        const std::wstring state = LanguageText(L"STRT", startup::ServiceStateTextKey(row.state));
        const std::wstring start = LanguageText(L"STRT", startup::ServiceStartTypeTextKey(row.startType));
        if (run.line.json)
            run.out.Line(JsonLine()
                             .Text("name", row.name)
                             .Text("displayName", row.displayName)
                             .Text("state", state)
                             .Text("startType", start)
                             .Number("processId", row.processId)
                             .Text("path", row.binaryPath)
                             .str());
        else
            run.out.Line(row.name + L"\t" + state + L"\t" + start + L"\t" + row.displayName + L"\t" + row.binaryPath);
    }
    if (!opened) run.Fail(DoneWithFailures, L"The service manager could not be opened.");
}

void SoftwareList(Run &run) {
    ShellLinkScope com; // the entries' icons come from the shell
    uninst::ListUninstallEntries(
        uninst::SystemUninstallSources(), ExclusionSet(ReadPlainRuleSection(regclean::kFileExclusionSection)),
        [&](std::vector<uninst::ListedEntry> &&batch, int, bool) {
            for (uninst::ListedEntry &entry : batch) {
                // Each entry comes with an icon that the console has no use for, so it is
                // destroyed at once.
                if (entry.icon) DestroyIcon(entry.icon);
                const uninst::UninstallEntryRow &row = entry.row;
                const std::wstring state = LanguageText(L"REG", uninst::StateTextKey(row.state));
                if (run.line.json)
                    run.out.Line(JsonLine()
                                     .Text("name", row.name)
                                     .Text("key", row.keyText)
                                     .Text("state", state)
                                     .Text("company", row.company)
                                     .Text("description", row.description)
                                     .str());
                else
                    run.out.Line(row.name + L"\t" + state + L"\t" + row.company + L"\t" + row.keyText);
            }
        },
        [] { return false; }, 256);
}

void Report(Run &run, const std::wstring &file) {
    BuildDriveTable();
    // With no FILE argument, the report goes to the default report path.
    const std::wstring path = file.empty() ? SystemReportPath() : file;
    if (!WriteReportFile(path, FormatSystemReport(CollectSystemReport())))
        return run.Fail(DoneWithFailures, L"The report could not be written to " + path + L".");
    if (run.line.json)
        run.out.Line(JsonLine().Text("report", path).str());
    else
        run.out.Line(L"Report written: " + path);
    run.out.Log(L"report written: " + path);
}

// ---- the command table ----------------------------------------------------------------------------------

struct Command {
    std::vector<const wchar_t *> words;
    size_t arguments; // words after the command: exactly this many, or up to this many with `optional`
    // With optional, arguments may be fewer than the count but never more.
    bool optional;
    bool dryRun; // --dry-run is accepted
    // Gets only the words after the command's own words, already counted by RunConsole.
    std::function<void(Run &, const std::vector<std::wstring> &)> run;
};

const std::vector<Command> &Commands() {
    // Built once on first use; matching does not depend on the order, since FindCommand picks the
    // longest match.
    static const std::vector<Command> commands = {
        {{L"junk", L"scan"}, 0, false, false, [](Run &r, auto &) { Junk(r, false); }},
        {{L"junk", L"clean"}, 0, false, true, [](Run &r, auto &) { Junk(r, true); }},
        {{L"registry", L"scan"}, 0, false, false, [](Run &r, auto &) { Registry(r, false); }},
        {{L"registry", L"fix"}, 0, false, true, [](Run &r, auto &) { Registry(r, true); }},
        {{L"registry", L"undo", L"list"}, 0, false, false, [](Run &r, auto &) { UndoList(r); }},
        {{L"registry", L"undo", L"restore"}, 1, false, false, [](Run &r, auto &a) { UndoRestore(r, a[0]); }},
        {{L"startup", L"list"}, 0, false, false, [](Run &r, auto &) { StartupList(r); }},
        {{L"services", L"list"}, 0, false, false, [](Run &r, auto &) { ServicesList(r); }},
        {{L"software", L"list"}, 0, false, false, [](Run &r, auto &) { SoftwareList(r); }},
        {{L"report"}, 1, true, false, [](Run &r, auto &a) { Report(r, a.empty() ? L"" : a[0]); }},
    };
    return commands;
}

// The command the words name, the longest match first; nullptr when none.
const Command *FindCommand(const std::vector<std::wstring> &words) {
    // In this table no command's words are a prefix of another's, so at most one matches; the
    // length check decides only between such prefixes.
    const Command *best = nullptr;
    for (const Command &command : Commands())
        if (Is(words, command.words) && (!best || command.words.size() > best->words.size())) best = &command;
    return best;
}

std::wstring JoinWords(const std::vector<std::wstring> &words) {
    std::wstring text;
    for (const std::wstring &word : words)
        text += (text.empty() ? L"" : L" ") + word;
    return text;
}

} // namespace

std::wstring UsageText() {
    return L"Usage: norvane-console.exe COMMAND [options]\r\n"
           L"\r\n"
           L"Commands:\r\n"
           L"  junk scan                     list the junk files the stored rules, ticks and drives find\r\n"
           L"  junk clean [--dry-run]        remove exactly those, in the stored removal mode\r\n"
           L"  registry scan                 list the findings of the ticked check families\r\n"
           L"  registry fix [--dry-run]      fix them, with an undo set when Undo is on\r\n"
           L"  registry undo list            list the undo sets\r\n"
           L"  registry undo restore NAME    restore an undo set\r\n"
           L"  startup list                  every startup entry with its place and state\r\n"
           L"  services list                 the services\r\n"
           L"  software list                 the installed software\r\n"
           L"  report [FILE]                 write the system report (default: sysreport.txt beside the program)\r\n"
           L"\r\n"
           L"Options:\r\n"
           L"  --json        one JSON object a line instead of text (UTF-8 when redirected)\r\n"
           L"  --log FILE    append what was done, with times, to FILE\r\n"
           L"  --dry-run     list what would be removed or fixed and change nothing\r\n"
           L"  --help        this text\r\n"
           L"\r\n"
           L"Exit codes: 0 done, 1 done with failures (each named on standard error), 2 bad command line,\r\n"
           L"3 the settings could not be read, 4 another copy of Norvane is removing at the moment.";
}

int RunConsole(const std::vector<std::wstring> &args) {
    Run run;
    std::wstring error;
    // A parse error is reported before SetJson, so it is always plain text.
    if (!ParseCommandLine(args, run.line, error)) {
        run.out.Error(error + L" (see --help)");
        return BadCommandLine;
    }
    run.out.SetJson(run.line.json);
    // Answered before any command lookup, so --help works beside any words, even unknown ones.
    if (run.line.help) {
        run.out.Line(UsageText());
        return run.out.Flush() ? Done : DoneWithFailures;
    }
    const Command *command = FindCommand(run.line.words);
    if (!command) {
        run.out.Error((run.line.words.empty() ? std::wstring(L"No command given.")
                                              : L"Unknown command: " + JoinWords(run.line.words)) +
                      L" (see --help)");
        return BadCommandLine;
    }
    // For example, "report a.txt" leaves {a.txt}, while "report a b" leaves two, more than the one
    // allowed, and is refused.
    const std::vector<std::wstring> arguments(run.line.words.begin() + command->words.size(), run.line.words.end());
    if (arguments.size() > command->arguments || (!command->optional && arguments.size() < command->arguments)) {
        run.out.Error(L"Wrong number of arguments for this command (see --help).");
        return BadCommandLine;
    }
    // --dry-run is refused rather than ignored by commands that change nothing anyway.
    if (run.line.dryRun && !command->dryRun) {
        run.out.Error(L"--dry-run goes with junk clean and registry fix only (see --help).");
        return BadCommandLine;
    }
    // The log is opened before anything runs, so a log file that cannot be opened stops the run
    // with nothing done.
    if (run.line.hasLog && !run.out.OpenLog(run.line.logFile)) {
        run.out.Error(L"The log file " + run.line.logFile + L" cannot be opened for writing. Nothing was done.");
        return BadCommandLine;
    }

    // Paths must be set before the settings check, which reads Paths().SettingsFile.
    InitPaths(ExecutableFolder());
    if (!SettingsReadable(error)) {
        run.out.Error(error + L" Nothing was done.");
        return SettingsUnreadable;
    }
    // The log records the raw arguments, options included.
    run.out.Log(L"started: " + JoinWords(args));
    command->run(run, arguments);
    // A failed final flush raises the exit code to at least DoneWithFailures; it never lowers a
    // higher code.
    if (!run.out.Flush()) run.Fail(DoneWithFailures, L"Standard output could not be written.");
    run.out.Log(L"ended with exit code " + std::to_wstring(run.exit));
    return run.exit;
}

} // namespace nv::console
