// Service enumeration and queries with buffers grown to what the service manager asks for.
#include "platform/services.h"
#include <cstdint>

namespace nv {

namespace {

std::wstring TextOf(const wchar_t *text) {
    return text ? std::wstring(text) : std::wstring();
}

// A service record the manager fills: the buffer grows to the size the call reports until it fits.
template <typename Query> std::vector<std::uint64_t> QuerySized(Query query, DWORD firstBytes) {
    std::vector<std::uint64_t> buffer((firstBytes + 7) / 8);
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD needed = 0;
        const DWORD bytes = static_cast<DWORD>(buffer.size() * 8);
        if (query(reinterpret_cast<BYTE *>(buffer.data()), bytes, &needed)) return buffer;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= bytes) break;
        buffer.assign((needed + 7) / 8, 0);
    }
    return {};
}

} // namespace

std::vector<ServiceEntry> EnumerateServices(SC_HANDLE manager, DWORD type, DWORD states, DWORD *error) {
    std::vector<ServiceEntry> services;
    std::vector<std::uint64_t> buffer(64 * 1024 / 8);
    DWORD resume = 0, lastError = 0;
    for (;;) {
        DWORD needed = 0, returned = 0;
        const DWORD bytes = static_cast<DWORD>(buffer.size() * 8);
        const BOOL done =
            EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, type, states, reinterpret_cast<BYTE *>(buffer.data()),
                                  bytes, &needed, &returned, &resume, nullptr);
        lastError = done ? 0 : GetLastError();
        if (!done && lastError != ERROR_MORE_DATA) break;
        const auto *entries = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW *>(buffer.data());
        for (DWORD i = 0; i < returned; ++i)
            services.push_back(
                {TextOf(entries[i].lpServiceName), TextOf(entries[i].lpDisplayName), entries[i].ServiceStatusProcess});
        if (done) break;
        // More to come: the next call goes on from the resume handle, with room for what the call asked for
        // (some managers return nothing at all until everything fits).
        if (needed > bytes)
            buffer.assign((needed + needed / 4 + 7) / 8, 0);
        else if (returned == 0)
            break; // no progress and no size asked for: nothing more can be had
    }
    if (error) *error = lastError;
    return services;
}

std::optional<ServiceConfig> QueryServiceConfiguration(SC_HANDLE service) {
    const auto buffer = QuerySized(
        [service](BYTE *data, DWORD bytes, DWORD *needed) {
            return QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW *>(data), bytes, needed);
        },
        1024);
    if (buffer.empty()) return std::nullopt;
    const auto *raw = reinterpret_cast<const QUERY_SERVICE_CONFIGW *>(buffer.data());
    ServiceConfig config;
    config.type = raw->dwServiceType;
    config.startType = raw->dwStartType;
    config.errorControl = raw->dwErrorControl;
    config.binaryPath = TextOf(raw->lpBinaryPathName);
    config.account = TextOf(raw->lpServiceStartName);
    config.displayName = TextOf(raw->lpDisplayName);
    config.group = TextOf(raw->lpLoadOrderGroup);
    return config;
}

std::wstring QueryServiceDescription(SC_HANDLE service) {
    const auto buffer = QuerySized(
        [service](BYTE *data, DWORD bytes, DWORD *needed) {
            return QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, data, bytes, needed);
        },
        512);
    if (buffer.empty()) return {};
    return TextOf(reinterpret_cast<const SERVICE_DESCRIPTIONW *>(buffer.data())->lpDescription);
}

std::optional<SERVICE_STATUS_PROCESS> QueryServiceState(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status), sizeof(status),
                              &needed))
        return std::nullopt;
    return status;
}

} // namespace nv
