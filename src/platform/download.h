// Downloading one file from an address, asking for its newest version (never a cached copy). Tests answer
// through a hook instead of the network.
#pragma once
#include <functional>
#include <string>

namespace nv {

// True when the platform said the file was written. A server's error page counts as written: the caller
// checks what it got.
bool DownloadToFile(const std::wstring &url, const std::wstring &file);

using DownloadHook = std::function<bool(const std::wstring &url, const std::wstring &file)>;
void SetDownloadHook(DownloadHook hook);

} // namespace nv
