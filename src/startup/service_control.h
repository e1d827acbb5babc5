// The services of the services tab: the rows of the chosen kind read from the service manager, and the
// operations on one service (start, stop, delete, install, start type), each answering with the text that
// tells the user how it went. No windows here: the tab runs these on a worker.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv::startup {

struct ServiceRow {
    DWORD processId = 0;
    std::wstring name, displayName;
    DWORD state = 0;
    DWORD startType = static_cast<DWORD>(-1); // -1: the configuration could not be read
    std::wstring description, binaryPath;
};

// The kind of services a filter value of OPTIONS/Services lists (any unknown value lists programs' services),
// and the STRT text of its group title.
DWORD ServiceTypeOfFilter(int filter);
int ServiceGroupTitleKey(int filter);
// STRT texts of a state (1..7) and a start type (0..4); 0 for values outside.
int ServiceStateTextKey(DWORD state);
int ServiceStartTypeTextKey(DWORD startType);

// Every service of the filter's kind with its configuration and description. `progress` is called after
// each row with the rows done and the total, and stops the reading when it returns false. `opened` (when
// given) says whether the service manager could be opened.
std::vector<ServiceRow> ReadServiceRows(int filter, const std::function<bool(size_t, size_t)> &progress = {},
                                        bool *opened = nullptr);

// How an operation went: the STRT text to show (0: nothing to tell) and whether it is told as a success.
struct ServiceOutcome {
    int textKey = 0;
    bool success = false;
    bool changed = false; // the service's record or state changed: the list is read again
};

// How long to wait for a pending service before looking again: a tenth of its wait hint, 1 to 10 s.
DWORD PendingWaitMs(DWORD waitHint);

ServiceOutcome StartServiceNamed(const std::wstring &name);
ServiceOutcome StopServiceNamed(const std::wstring &name);
ServiceOutcome DeleteServiceNamed(const std::wstring &name);
// Installs the program as a service named after its file (extension included), started on demand.
ServiceOutcome InstallServiceProgram(const std::wstring &programPath);
// SERVICE_AUTO_START, SERVICE_DEMAND_START or SERVICE_DISABLED, with the service database locked.
ServiceOutcome SetServiceStartType(const std::wstring &name, DWORD startType);

// The web search of a service: its program's file name, its name and its display name.
std::wstring ServiceSearchTerm(const ServiceRow &row);

} // namespace nv::startup
