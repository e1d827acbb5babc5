// Shortcut files (.lnk) through the shell's link object: reading a shortcut's stored target, writing a new
// shortcut or a changed target, and the COM set-up the calling thread needs for it. Every tool that reads or writes
// shortcuts (broken shortcuts, the startup list) goes through here.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>
#include <string>

namespace nv {

// A COM interface pointer released when it goes out of scope.
template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;
    T *operator->() const { return p_; }
    T *get() const { return p_; }
    T **put() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T *p_ = nullptr;
};

// COM for the calling thread, and no critical-error boxes (a drive with no medium) while it lasts.
class ShellLinkScope {
public:
    ShellLinkScope();
    ~ShellLinkScope();
    ShellLinkScope(const ShellLinkScope &) = delete;
    ShellLinkScope &operator=(const ShellLinkScope &) = delete;

private:
    bool initialised_;
    DWORD oldMode_ = 0;
};

// A shortcut file loaded into the shell's link object (empty when the file is not a shortcut).
class Shortcut {
public:
    // Loads the file for reading; false when it cannot be made or is no shortcut.
    bool Load(const std::wstring &path);
    // Starts an empty shortcut to be filled through Link() and saved.
    bool Create();
    IShellLinkW *Link() const { return link_.get(); }
    // The stored target (flags of IShellLinkW::GetPath, such as SLGP_SHORTPATH); empty when there is none.
    // Some platforms answer a resolution with success even when the target is gone: read targets with this.
    std::wstring Target(DWORD flags = 0) const;
    // Changes the target of the loaded shortcut; its arguments, working folder and icon stay.
    bool SetTarget(const std::wstring &target);
    // Saves the loaded shortcut as a file at `path` (never over a file that is there).
    bool SaveAs(const std::wstring &path) const;

private:
    ComPtr<IShellLinkW> link_;
};

// The window state a shortcut file stores (the show command of its header, SW_SHOWNORMAL when the file
// holds none it can read). Read from the file itself: some platforms' link objects do not load it.
int StoredShowCommand(const std::wstring &path);

// Writes a new shortcut file at `path` (never over a file that is there) to `target` with its arguments and
// a description. False when nothing was written.
bool WriteShortcut(const std::wstring &path, const std::wstring &target, const std::wstring &arguments,
                   const std::wstring &description);

} // namespace nv
