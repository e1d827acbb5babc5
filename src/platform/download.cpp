#include "platform/download.h"
#include <windows.h>
#include <urlmon.h>

namespace nv {

namespace {
DownloadHook &Hook() {
    static DownloadHook hook;
    return hook;
}
} // namespace

void SetDownloadHook(DownloadHook hook) {
    Hook() = std::move(hook);
}

bool DownloadToFile(const std::wstring &url, const std::wstring &file) {
    if (Hook()) return Hook()(url, file);
    // The download runs on a worker: it needs COM of its own there.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // Refresh the download cache first, so that no proxy or cache hands back an older description.
    wchar_t cached[MAX_PATH] = L"";
    URLDownloadToCacheFileW(nullptr, url.c_str(), cached, MAX_PATH, BINDF_GETNEWESTVERSION, nullptr);
    const bool written =
        SUCCEEDED(URLDownloadToFileW(nullptr, url.c_str(), file.c_str(), BINDF_GETNEWESTVERSION, nullptr));
    if (com) CoUninitialize();
    return written;
}

} // namespace nv
