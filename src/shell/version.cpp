/*
 * Turns the Windows version reported by ntdll into the program's version class and button look.
 */
#include "shell/version.h"
#include "platform/handles.h"

namespace nv {

VersionInfo ClassifyVersion(const VersionRecord &r) {
    // An unreadable version gets class 0 and the rounded look. Among known versions only 5.1 does
    // too; every other one is flat.
    if (!r.valid) return {0, RoundedLook};
    if (r.major == 5) return r.minor == 1 ? VersionInfo{0, RoundedLook} : VersionInfo{3, FlatLook};
    if (r.major == 6) {
        switch (r.minor) {
        case 0: return {1, FlatLook};
        case 1: return {2, FlatLook};
        case 3: return {4, FlatLook};
        default: return {3, FlatLook};
        }
    }
    // Major version 10 covers both class 5 and class 6, told apart by a build of 22000 or higher.
    if (r.major == 10) return {r.build >= 22000 ? 6 : 5, FlatLook};
    return {3, FlatLook};
}

VersionRecord QueryWindowsVersion() {
    using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOEXW *);
    VersionRecord record;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto rtlGetVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    if (!rtlGetVersion) return record;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info); // the extended record, 284 bytes
    // A non-zero status leaves the record invalid.
    if (rtlGetVersion(&info) != 0) return record;
    record.valid = true;
    record.major = info.dwMajorVersion;
    record.minor = info.dwMinorVersion;
    record.build = info.dwBuildNumber;
    return record;
}

} // namespace nv
