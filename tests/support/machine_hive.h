// HKEY_LOCAL_MACHINE of the test process turned onto a scratch key for as long as the scope lives, so that a
// test reads and writes machine switches without touching the prefix's machine hive. Only this process sees
// the change: a program it starts (Registry Editor) still sees the real hive.
#pragma once
#include "support/test_support.h"
#include <windows.h>

namespace nvtest {

class MachineHiveScope {
public:
    explicit MachineHiveScope(const std::wstring &name) : scratch_(L"Machine" + name) {
        overridden_ = RegOverridePredefKey(HKEY_LOCAL_MACHINE, scratch_.get()) == ERROR_SUCCESS;
    }
    ~MachineHiveScope() { RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr); }
    MachineHiveScope(const MachineHiveScope &) = delete;
    MachineHiveScope &operator=(const MachineHiveScope &) = delete;

    bool overridden() const { return overridden_; }
    // Where HKEY_LOCAL_MACHINE\<path> lands, below HKEY_CURRENT_USER.
    std::wstring UserPath(const std::wstring &path) const { return scratch_.path() + L"\\" + path; }

private:
    ScratchKey scratch_;
    bool overridden_ = false;
};

} // namespace nvtest
