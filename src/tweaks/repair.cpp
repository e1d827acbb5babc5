/*
 * Starts the repair commands, measures a Disk Cleanup run and imports association registry files.
 * StartRepairCommand turns one RepairCommand into a single LaunchRequest chosen by its start kind.
 * RunMeasuredCleanup reads the system drive's free bytes, launches cleanmgr with /sagerun:1, waits
 * for it and reads them again. ImportAssociationFile parses the file, maps every key through the
 * placer and only then hands all values to the write engine in one call, so a refused key means
 * nothing is written.
 */
#include "tweaks/repair.h"
#include "platform/launch.h"
#include "platform/reg_file.h"
#include "platform/registry.h"

namespace nv {

namespace {

// GetWindowsDirectoryW returns 0 on failure, or the size it would need when the buffer is too
// small. Both cases fall back to the fixed path instead of a cut-off folder.
std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT cch = GetWindowsDirectoryW(folder, MAX_PATH);
    return cch && cch < MAX_PATH ? std::wstring(folder, cch) : L"C:\\Windows";
}

} // namespace

bool StartRepairCommand(const RepairCommand &command, HWND owner) {
    LaunchRequest request;
    request.owner = owner;
    request.show = SW_SHOWNORMAL;
    switch (command.start) {
    // The line cmd runs is /T:97, then /K (which keeps the window open), then the quoted program,
    // then the table's parameters unquoted. For SFC this is: cmd.exe /T:97 /K "<system
    // folder>\SFC.exe" /scannow.
    case RepairStart::Console: {
        // The program's path is one argument of the line cmd runs: quoted, and refused when quoting cannot hold it.
        const std::optional<std::wstring> program = QuoteCmdArgument(SystemProgramPath(command.program));
        if (!program) return false;
        request.verb = L"open";
        request.file = SystemProgramPath(L"cmd.exe");
        request.parameters = L"/T:97 /K " + *program + L" " + command.parameters;
        break;
    }
    case RepairStart::Notepad:
        request.verb = L"open";
        request.file = SystemProgramPath(L"notepad.exe");
        // The table's log path starts with a backslash, so it is appended to the Windows folder:
        // C:\Windows plus \logs\cbs\cbs.log.
        request.parameters = QuoteArgument(WindowsFolder() + command.program);
        break;
    case RepairStart::Open:
        request.verb = L"open";
        request.file = command.program;
        break;
    case RepairStart::Direct:
    // No verb is set for these; the request is marked direct. A Cleanup entry started here is not
    // measured, which is why the repairs view routes Cleanup to RunMeasuredCleanup instead.
    case RepairStart::Cleanup:
        request.file = SystemProgramPath(command.program);
        request.parameters = command.parameters;
        request.direct = true;
        break;
    }
    return Launch(request).started();
}

std::optional<ULONGLONG> SystemDriveFreeBytes(const std::wstring &root) {
    ULARGE_INTEGER total{};
    // The third out parameter is the drive's total free bytes, not the caller's quota.
    if (!GetDiskFreeSpaceExW(root.c_str(), nullptr, nullptr, &total)) return std::nullopt;
    return total.QuadPart;
}

CleanupRun RunMeasuredCleanup(HWND owner, const FreeBytesReader &freeBytes) {
    CleanupRun run;
    // The first three characters of the Windows folder, such as "C:\", name the drive root that is
    // measured.
    const std::wstring root = WindowsFolder().substr(0, 3);
    const std::optional<ULONGLONG> before = freeBytes(root);
    LaunchRequest request;
    request.file = SystemProgramPath(L"cleanmgr.exe");
    request.parameters = L"/sagerun:1";
    request.owner = owner;
    request.show = SW_SHOWNORMAL;
    request.extended = true;
    LaunchResult started = Launch(request);
    run.code = started.code;
    run.started = started.started();
    // Without the process there is no telling when Disk Cleanup is done: nothing is measured.
    if (!run.started || !started.process) return run;
    // Messages are pumped while waiting, so the owner window keeps handling input and painting
    // during the run.
    WaitForProcessHandlingMessages(started.process.get(), owner);
    const std::optional<ULONGLONG> after = freeBytes(root);
    if (!before || !after) return run;
    run.measured = true;
    // If free space went from 10 GB to 12 GB, freed is 2 GB. If other activity made it drop, freed
    // is 0 instead of wrapping around.
    run.freed = *after > *before ? *after - *before : 0;
    return run;
}

bool PlaceKeyAsNamed(std::wstring_view keyName, HKEY &root, std::wstring &path) {
    // A name that is only a root, with an empty path, is refused.
    return ParseKeyText(keyName, root, path) && !path.empty();
}

AssociationImport ImportAssociationFile(const std::wstring &file, const TweakApplyOptions &options,
                                        const KeyPlacer &place) {
    AssociationImport outcome;
    const std::optional<std::wstring> text = ReadRegFileText(file);
    if (!text) return outcome;
    const std::optional<std::vector<RegFileValue>> values = ReadRegFileValues(*text);
    // A file that parses to no values counts as unreadable.
    if (!values || values->empty()) return outcome;
    std::vector<TweakValueWrite> writes;
    for (const RegFileValue &value : *values) {
        TweakValueWrite write;
        // Placement is checked for every value before any write, so a refused key leaves readable
        // false and the registry untouched.
        if (!place(value.key, write.root, write.path)) return outcome;
        write.value = value.name;
        write.type = value.type;
        write.data = value.data;
        writes.push_back(std::move(write));
    }
    outcome.readable = true;
    outcome.values = writes.size();
    // The errors vector is filled by the write engine, one entry per value.
    outcome.report = WriteTweakValues(writes, options, &outcome.errors);
    return outcome;
}

} // namespace nv
