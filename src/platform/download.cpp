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
    // The download library is loaded only when a download is asked for: linked to the program it would be
    // loaded, with all it needs, at every start.
    HMODULE library = LoadLibraryExW(L"urlmon.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return false;
    using ToCache = HRESULT(WINAPI *)(LPUNKNOWN, LPCWSTR, LPWSTR, DWORD, DWORD, LPBINDSTATUSCALLBACK);
    using ToFile = HRESULT(WINAPI *)(LPUNKNOWN, LPCWSTR, LPCWSTR, DWORD, LPBINDSTATUSCALLBACK);
    const auto toCache = reinterpret_cast<ToCache>(GetProcAddress(library, "URLDownloadToCacheFileW"));
    const auto toFile = reinterpret_cast<ToFile>(GetProcAddress(library, "URLDownloadToFileW"));
    bool written = false;
    if (toCache && toFile) {
        // The download runs on a worker: it needs COM of its own there.
        const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        // Refresh the download cache first, so that no proxy or cache hands back an older description.
        wchar_t cached[MAX_PATH] = L"";
        toCache(nullptr, url.c_str(), cached, MAX_PATH, BINDF_GETNEWESTVERSION, nullptr);
        written = SUCCEEDED(toFile(nullptr, url.c_str(), file.c_str(), BINDF_GETNEWESTVERSION, nullptr));
        if (com) CoUninitialize();
    }
    FreeLibrary(library);
    return written;
}

} // namespace nv
