// A predefined registry root of the test process (HKEY_LOCAL_MACHINE above all) turned onto a scratch key
// for as long as the scope lives, so that a test reads and writes machine switches without touching the
// prefix's hive. Only this process sees the change: a program it starts (Registry Editor) still sees the
// real hive. A volatile scratch key makes every lasting key below it fail to be created (error 1021).
#pragma once
#include "platform/handles.h"
#include <windows.h>
#include <string>

namespace nvtest {

class PredefKeyScope {
public:
    PredefKeyScope(HKEY root, const std::wstring &name, bool isVolatile = false)
        : root_(root), path_(L"Software\\NorvaneTest\\Predef" + name) {
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr,
                        isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key_.put(),
                        nullptr);
        overridden_ = key_ && RegOverridePredefKey(root_, key_.get()) == ERROR_SUCCESS;
    }
    ~PredefKeyScope() {
        RegOverridePredefKey(root_, nullptr);
        key_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    PredefKeyScope(const PredefKeyScope &) = delete;
    PredefKeyScope &operator=(const PredefKeyScope &) = delete;

    bool overridden() const { return overridden_; }
    // The scratch key that stands for the root.
    HKEY get() const { return key_.get(); }

private:
    HKEY root_;
    std::wstring path_;
    nv::UniqueKey key_;
    bool overridden_ = false;
};

} // namespace nvtest
