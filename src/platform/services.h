// The service manager's lists and records, read with buffers sized from what each call asks for: the
// enumeration follows its resume handle until every service is listed, and a configuration of any length
// is read whole.
#pragma once
#include "platform/handles.h"
#include <optional>
#include <string>
#include <vector>

namespace nv {

struct ServiceEntry {
    std::wstring name, displayName;
    SERVICE_STATUS_PROCESS status{};
};

// Every service of the type (SERVICE_WIN32, SERVICE_DRIVER, ...) in the states asked for. `error` (when
// given) receives the last error of a failed enumeration, or 0; a failure keeps what was listed before it.
std::vector<ServiceEntry> EnumerateServices(SC_HANDLE manager, DWORD type, DWORD states = SERVICE_STATE_ALL,
                                            DWORD *error = nullptr);

struct ServiceConfig {
    DWORD type = 0, startType = 0, errorControl = 0;
    std::wstring binaryPath, account, displayName, group;
};
// The service's configuration (the handle needs SERVICE_QUERY_CONFIG); nothing when it cannot be read.
std::optional<ServiceConfig> QueryServiceConfiguration(SC_HANDLE service);
// Its description; empty when it has none or it cannot be read.
std::wstring QueryServiceDescription(SC_HANDLE service);
// Its status (SERVICE_QUERY_STATUS); nothing when it cannot be read.
std::optional<SERVICE_STATUS_PROCESS> QueryServiceState(SC_HANDLE service);

} // namespace nv
