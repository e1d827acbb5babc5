#include "platform/shell_link.h"
#include <shlobj.h>

namespace nv {

namespace {
// The longest target read from a shortcut.
constexpr int kTargetChars = 1024;
} // namespace

ShellLinkScope::ShellLinkScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode_);
}

ShellLinkScope::~ShellLinkScope() {
    SetThreadErrorMode(oldMode_, nullptr);
    if (initialised_) CoUninitialize();
}

bool Shortcut::Load(const std::wstring &path) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(link.put()))))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(file.put()))) ||
        FAILED(file->Load(path.c_str(), STGM_READ)))
        return false;
    std::swap(*link_.put(), *link.put());
    return true;
}

std::wstring Shortcut::Target(DWORD flags) const {
    if (!link_) return {};
    wchar_t target[kTargetChars] = L"";
    WIN32_FIND_DATAW data{};
    if (link_->GetPath(target, kTargetChars, &data, flags) != S_OK) return {};
    target[kTargetChars - 1] = L'\0';
    return target;
}

} // namespace nv
