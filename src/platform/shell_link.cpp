/*
 * Wraps shell shortcut (.lnk) files. ShellLinkScope initialises COM for the thread and turns off
 * critical-error dialogs for as long as it lives. Shortcut holds an IShellLinkW that Create makes
 * or Load fills, read through Target and changed through SetTarget and SaveAs. WriteShortcut
 * chains Create, the setters and SaveAs to make a new file, while StoredShowCommand reads the show
 * command straight from the file's header without COM.
 */
#include "platform/shell_link.h"
#include "platform/handles.h"
#include <cstring>
#include <shlobj.h>

namespace nv {

namespace {
// The longest target read from a shortcut.
constexpr int kTargetChars = 1024;
} // namespace

// CoUninitialize is balanced only when initialisation succeeded, and the previous error mode is
// kept in oldMode_ so the destructor can restore it.
ShellLinkScope::ShellLinkScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode_);
}

ShellLinkScope::~ShellLinkScope() {
    // Undoes the constructor in reverse order: the error mode first, then COM.
    SetThreadErrorMode(oldMode_, nullptr);
    if (initialised_) CoUninitialize();
}

bool Shortcut::Create() {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(link.put()))))
        return false;
    std::swap(*link_.put(), *link.put());
    return true;
}

bool Shortcut::Load(const std::wstring &path) {
    // Loading into a separate Shortcut means a failed Create or Load leaves this object's current
    // link unchanged.
    Shortcut loaded;
    if (!loaded.Create()) return false;
    ComPtr<IPersistFile> file;
    if (FAILED(loaded.link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(file.put()))) ||
        FAILED(file->Load(path.c_str(), STGM_READ)))
        return false;
    std::swap(*link_.put(), *loaded.link_.put());
    return true;
}

std::wstring Shortcut::Target(DWORD flags) const {
    if (!link_) return {};
    wchar_t target[kTargetChars] = L"";
    // Only the stored path is wanted: no find data is asked for.
    if (link_->GetPath(target, kTargetChars, nullptr, flags) != S_OK) return {};
    // Forces termination even if GetPath filled the whole buffer.
    target[kTargetChars - 1] = L'\0';
    return target;
}

bool Shortcut::SetTarget(const std::wstring &target) {
    return link_ && SUCCEEDED(link_->SetPath(target.c_str()));
}

bool Shortcut::SaveAs(const std::wstring &path) const {
    // An existing path is refused, and success also requires the file to exist after Save.
    if (!link_ || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(file.put())))) return false;
    return SUCCEEDED(file->Save(path.c_str(), TRUE)) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int StoredShowCommand(const std::wstring &path) {
    // The header: its size (0x4C) first, the show command at offset 60.
    constexpr DWORD kHeaderSize = 0x4C, kShowOffset = 60;
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    BYTE header[kHeaderSize] = {};
    DWORD cb = 0;
    // A missing file, a short read or a header whose first DWORD is not 0x4C all fall back to
    // SW_SHOWNORMAL.
    if (!file || !ReadFile(file.get(), header, kHeaderSize, &cb, nullptr) || cb != kHeaderSize) return SW_SHOWNORMAL;
    DWORD size = 0, show = 0;
    memcpy(&size, header, sizeof(size));
    memcpy(&show, header + kShowOffset, sizeof(show));
    if (size != kHeaderSize) return SW_SHOWNORMAL;
    return static_cast<int>(show);
}

bool WriteShortcut(const std::wstring &path, const std::wstring &target, const std::wstring &arguments,
                   const std::wstring &description) {
    Shortcut shortcut;
    if (!shortcut.Create()) return false;
    IShellLinkW *link = shortcut.Link();
    if (FAILED(link->SetPath(target.c_str())) || FAILED(link->SetArguments(arguments.c_str())) ||
        FAILED(link->SetDescription(description.c_str())))
        return false;
    // Because SaveAs refuses an existing path, WriteShortcut never overwrites a file.
    return shortcut.SaveAs(path);
}

} // namespace nv
