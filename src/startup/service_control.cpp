// Reading the services and acting on one of them through the service manager.
#include "startup/service_control.h"
#include "platform/services.h"
#include "startup/startup_entries.h"
#include <algorithm>

namespace nv::startup {

namespace {

UniqueService OpenManager(DWORD access = SC_MANAGER_ALL_ACCESS) {
    return UniqueService(OpenSCManagerW(nullptr, nullptr, access));
}

// A stop-pending service counts as stopped, so StopServiceNamed and DeleteServiceNamed accept it
// after their one wait and do not wait for SERVICE_STOPPED.
bool StoppedOrStopping(DWORD state) {
    return state == SERVICE_STOPPED || state == SERVICE_STOP_PENDING;
}

// Sends the stop control and gives the service one wait to act on it; the state afterwards, or nothing
// when it could not be read.
std::optional<DWORD> StopAndWait(SC_HANDLE service) {
    SERVICE_STATUS status{};
    if (!ControlService(service, SERVICE_CONTROL_STOP, &status)) return std::nullopt;
    // The wait length comes from the hint the stop control returned: a hint of 20000 ms gives a
    // 2000 ms sleep before the state is read once.
    Sleep(PendingWaitMs(status.dwWaitHint));
    const auto now = QueryServiceState(service);
    if (!now) return std::nullopt;
    return now->dwCurrentState;
}

} // namespace

// Filter values 1 to 4 each pick one kind; 0 and any other value fall to SERVICE_WIN32, which
// covers both own-process and shared-process services.
DWORD ServiceTypeOfFilter(int filter) {
    switch (filter) {
    case 1: return SERVICE_DRIVER;
    case 2: return SERVICE_KERNEL_DRIVER;
    case 3: return SERVICE_WIN32_OWN_PROCESS;
    case 4: return SERVICE_WIN32_SHARE_PROCESS;
    default: return SERVICE_WIN32;
    }
}

// Filters 1 to 4 map to keys 102 to 105, so filter 3 gives 104; every other filter gets 101, the
// same fallback ServiceTypeOfFilter uses.
int ServiceGroupTitleKey(int filter) {
    return filter >= 1 && filter <= 4 ? 101 + filter : 101;
}

// States run from SERVICE_STOPPED (1) to SERVICE_PAUSED (7), giving keys 106 to 112: a running
// service (4) gives 109.
int ServiceStateTextKey(DWORD state) {
    return state >= SERVICE_STOPPED && state <= SERVICE_PAUSED ? static_cast<int>(105 + state) : 0;
}

// An unreadable configuration leaves startType at -1, which lands in the default case and gives 0.
int ServiceStartTypeTextKey(DWORD startType) {
    switch (startType) {
    case SERVICE_AUTO_START: return 113;
    case SERVICE_BOOT_START: return 114;
    case SERVICE_DEMAND_START: return 115;
    case SERVICE_DISABLED: return 116;
    case SERVICE_SYSTEM_START: return 117;
    default: return 0;
    }
}

std::vector<ServiceRow> ReadServiceRows(int filter, const std::function<bool(size_t, size_t)> &progress, bool *opened) {
    std::vector<ServiceRow> rows;
    // Without administrator rights the names and states can still be listed.
    UniqueService manager = OpenManager();
    if (!manager) manager = OpenManager(SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    // opened is written before the empty return, so the caller can tell a manager that could not
    // be opened apart from one with no services of this kind.
    if (opened) *opened = static_cast<bool>(manager);
    if (!manager) return rows;
    const std::vector<ServiceEntry> services = EnumerateServices(manager.get(), ServiceTypeOfFilter(filter));
    rows.reserve(services.size());
    for (const ServiceEntry &entry : services) {
        ServiceRow row;
        row.processId = entry.status.dwProcessId;
        row.name = entry.name;
        row.displayName = entry.displayName;
        row.state = entry.status.dwCurrentState;
        // A service that cannot be opened still gives a row from the enumeration alone, with
        // startType -1 and an empty path and description.
        if (UniqueService service{OpenServiceW(manager.get(), entry.name.c_str(), SERVICE_ALL_ACCESS)}) {
            if (const auto config = QueryServiceConfiguration(service.get())) {
                row.startType = config->startType;
                row.binaryPath = config->binaryPath;
            }
            row.description = QueryServiceDescription(service.get());
        }
        rows.push_back(std::move(row));
        // The row that makes progress return false is still kept, so a stopped read returns every
        // row built up to that point.
        if (progress && !progress(rows.size(), services.size())) break;
    }
    return rows;
}

DWORD PendingWaitMs(DWORD waitHint) {
    // A tenth of the hint, kept between 1000 and 10000 ms: hints of 5000, 30000 and 200000 give
    // 1000, 3000 and 10000.
    return std::clamp<DWORD>(waitHint / 10, 1000, 10000);
}

ServiceOutcome StartServiceNamed(const std::wstring &name) {
    UniqueService manager = OpenManager();
    UniqueService service{manager ? OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS) : nullptr};
    if (!service) return {133};
    auto status = QueryServiceState(service.get());
    if (!status) return {134};
    // The service is already starting or running, so nothing is sent and the outcome is not marked
    // changed.
    if (status->dwCurrentState == SERVICE_START_PENDING || status->dwCurrentState == SERVICE_RUNNING) return {135};
    const auto config = QueryServiceConfiguration(service.get());
    if (!config) return {136};
    // A disabled service cannot be started, so it is first set to demand start; if that change
    // fails, the empty outcome has text key 0 and nothing is told.
    if (config->startType == SERVICE_DISABLED &&
        !ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return {};
    // From here on every outcome is marked changed, because a start has been asked of the service
    // manager.
    if (!StartServiceW(service.get(), 0, nullptr)) return {137, false, true};
    status = QueryServiceState(service.get());
    if (!status) return {136, false, true};
    // The wait follows the checkpoint. Each rise in dwCheckPoint restarts the clock, and the loop
    // gives up once the checkpoint has stood still longer than the current wait hint. With a hint
    // of 0, it gives up at the first poll that shows no advance.
    ULONGLONG lastAdvance = GetTickCount64();
    DWORD checkPoint = status->dwCheckPoint;
    while (status->dwCurrentState == SERVICE_START_PENDING) {
        Sleep(PendingWaitMs(status->dwWaitHint));
        status = QueryServiceState(service.get());
        if (!status) return {136, false, true};
        if (status->dwCheckPoint > checkPoint) {
            checkPoint = status->dwCheckPoint;
            lastAdvance = GetTickCount64();
        } else if (GetTickCount64() - lastAdvance > status->dwWaitHint) {
            break;
        }
    }
    // A service that stopped again during start-up, or that is still pending when the wait gives
    // up, gets the failure text.
    if (status->dwCurrentState == SERVICE_RUNNING) return {138, true, true};
    return {139, false, true};
}

ServiceOutcome StopServiceNamed(const std::wstring &name) {
    UniqueService manager = OpenManager();
    UniqueService service{manager ? OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS) : nullptr};
    if (!service) return {133};
    const auto status = QueryServiceState(service.get());
    if (!status) return {140};
    if (StoppedOrStopping(status->dwCurrentState)) return {141};
    SERVICE_STATUS sent{};
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &sent)) return {142, false, true};
    Sleep(PendingWaitMs(sent.dwWaitHint));
    const auto now = QueryServiceState(service.get());
    if (!now) return {134, false, true};
    // The outcome rests on a single look after one wait, so a service that needs longer than that
    // is reported as not stopped.
    if (StoppedOrStopping(now->dwCurrentState)) return {143, true, true};
    return {144, false, true};
}

ServiceOutcome DeleteServiceNamed(const std::wstring &name) {
    UniqueService manager = OpenManager();
    UniqueService service{manager ? OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS) : nullptr};
    if (!service) return {133};
    const auto status = QueryServiceState(service.get());
    if (!status) return {134};
    DWORD state = status->dwCurrentState;
    // A stopped service is deleted at once; any other is asked to stop and given one wait.
    if (state != SERVICE_STOPPED) state = StopAndWait(service.get()).value_or(state);
    // If the stop could not be sent or the state could not be read, the state from before the stop
    // is kept, so a running service is refused here.
    if (!StoppedOrStopping(state)) return {129, false, true};
    // DeleteService only marks the service for deletion; the service manager removes it once it
    // has stopped and every handle to it is closed.
    if (!DeleteService(service.get())) return {127, false, true};
    return {128, true, true};
}

ServiceOutcome InstallServiceProgram(const std::wstring &programPath) {
    // A path like C:\Tools\agent.exe gives agent.exe, used as both service name and display name;
    // a path ending in a separator gives an empty name, which is refused below.
    const size_t slash = programPath.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? programPath : programPath.substr(slash + 1);
    // Quoted, so that a path with a blank cannot be read as a shorter program path with arguments.
    const std::wstring command = L"\"" + programPath + L"\"";
    UniqueService manager = OpenManager();
    // A path that holds a quote is refused, since that quote would end the quoting of the command
    // early.
    if (!manager || name.empty() || programPath.find(L'"') != std::wstring::npos) return {131};
    UniqueService service{CreateServiceW(manager.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                         command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)};
    if (!service) return {131, false, true};
    return {132, true, true};
}

ServiceOutcome SetServiceStartType(const std::wstring &name, DWORD startType) {
    // Every failure is told, and the list is read again so that it shows the start type the service has.
    const ServiceOutcome failed{197, false, true};
    UniqueService manager = OpenManager();
    if (!manager) return failed;
    // The lock is held across the open and the change, and released only if it was taken. A lock
    // that fails for any other reason lets the change go ahead without it.
    SC_LOCK lock = LockServiceDatabase(manager.get());
    // Someone else holds the database: nothing is changed.
    if (!lock && GetLastError() == ERROR_SERVICE_DATABASE_LOCKED) return failed;
    // Success carries text key 0, so nothing is told; changed is true in every return, so the list
    // is always read again.
    ServiceOutcome outcome = failed;
    if (UniqueService service{OpenServiceW(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG)}) {
        if (ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr))
            outcome = {0, true, true};
    } else {
        // The service could not be opened for a configuration change, so the open-failure text
        // replaces the general one.
        outcome.textKey = 133;
    }
    if (lock) UnlockServiceDatabase(lock);
    return outcome;
}

std::wstring ServiceSearchTerm(const ServiceRow &row) {
    // Only the part after the last backslash is kept. A file ending in \agent.exe for service
    // Agent gives "agent.exe Agent" followed by the display name.
    std::wstring file = ProgramFileOf(row.binaryPath);
    if (const size_t slash = file.find_last_of(L'\\'); slash != std::wstring::npos) file.erase(0, slash + 1);
    return file + L" " + row.name + L" " + row.displayName;
}

} // namespace nv::startup
