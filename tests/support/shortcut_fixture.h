// Shortcut files made the way the shell makes them, for the broken-shortcut tests: a link to a file or
// folder (made while the target exists, which is then removed for a broken one) or to a shell item with
// no file-system path.
#pragma once
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <string>

namespace nvtest {

class ComScope {
public:
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
};

// Saves a shortcut at `path`; the target is a path, or (when `shellItem` is set) a special folder's item.
inline bool SaveShortcut(const std::wstring &path, const std::wstring &target, int shellItem = -1) {
    ComScope com;
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return false;
    bool saved = false;
    HRESULT set = E_FAIL;
    if (shellItem >= 0) {
        PIDLIST_ABSOLUTE item = nullptr;
        if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, shellItem, &item))) {
            set = link->SetIDList(item);
            CoTaskMemFree(item);
        }
    } else {
        set = link->SetPath(target.c_str());
    }
    IPersistFile *file = nullptr;
    if (SUCCEEDED(set) && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        saved = SUCCEEDED(file->Save(path.c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return saved && Exists(path);
}

// A shortcut to a file that existed when the shortcut was made and is gone now.
inline void MakeBrokenShortcut(const std::wstring &path, const std::wstring &target) {
    WriteBytes(target, "target");
    ASSERT_TRUE(SaveShortcut(path, target)) << std::string(path.begin(), path.end());
    ASSERT_TRUE(DeleteFileW(target.c_str()));
}

// A shortcut to a file that is there.
inline void MakeWorkingShortcut(const std::wstring &path, const std::wstring &target) {
    WriteBytes(target, "target");
    ASSERT_TRUE(SaveShortcut(path, target)) << std::string(path.begin(), path.end());
}

} // namespace nvtest
