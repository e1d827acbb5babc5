// Test services in the test prefix's own service manager: made for a test and removed (stopped first).
#pragma once
#include "platform/handles.h"
#include <string>

namespace nvtest {

inline nv::UniqueService ServiceManager() {
    return nv::UniqueService(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

inline void RemoveService(const std::wstring &name) {
    nv::UniqueService manager = ServiceManager();
    nv::UniqueService service{OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS)};
    if (!service) return;
    SERVICE_STATUS status{};
    ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    DeleteService(service.get());
}

// An own-process service started on demand, named and shown by the name; any earlier one goes first.
inline bool CreateTestService(const std::wstring &name, const std::wstring &command) {
    RemoveService(name);
    nv::UniqueService manager = ServiceManager();
    nv::UniqueService service{CreateServiceW(manager.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                             SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                             command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)};
    return static_cast<bool>(service);
}

} // namespace nvtest
