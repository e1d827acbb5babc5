// The console companion's commands over the engines of the tools: the junk-file scan and removal, the
// registry scan, fix and undo sets, the startup, service and software listings, and the system report. It
// reads the program's settings and language file and writes nothing to them.
#pragma once
#include "junkfiles/junk_scan.h"
#include "registrycleaner/registry_scan.h"
#include <string>
#include <vector>

namespace nv::console {

// What the companion's exit code says.
enum ExitCode : int {
    Done = 0,
    DoneWithFailures = 1, // some items were kept, each named on standard error; or a listing is incomplete
    BadCommandLine = 2,
    SettingsUnreadable = 3,
    RemovalBusy = 4, // another copy of the program or of the companion is removing
};

// Runs one command line (the arguments after the program's name) and returns the exit code.
int RunConsole(const std::vector<std::wstring> &args);

// Whether removing needs an elevated process: the stored junk scope reaches places the whole machine shares
// (the steps over the Windows folder, Program Files and the Start menus, whole drives, a ticked junk folder
// inside one of those places); a registry finding lies outside the current user's own hive.
bool JunkScopeIsMachineWide(const JunkScanRequest &request);
bool FindingIsMachineWide(const RegistryFinding &finding);

// The usage text --help prints.
std::wstring UsageText();

} // namespace nv::console
