// Which Windows family the program runs on, and the button look that goes with it.
#pragma once
#include <windows.h>

namespace nv {

constexpr int RoundedLook = 256;
constexpr int FlatLook = 512;

struct VersionRecord {
    bool valid = false; // false when RtlGetVersion is missing or failed
    DWORD major = 0, minor = 0, build = 0;
};

struct VersionInfo {
    int versionClass =
        0; // 0 XP, 1 Vista, 2 Windows 7, 3 Windows 8 and others, 4 Windows 8.1, 5 Windows 10, 6 Windows 11
    int buttonLook = RoundedLook;
};

VersionInfo ClassifyVersion(const VersionRecord &record);
// Asks ntdll's RtlGetVersion, which reports the true version whatever the manifest says.
VersionRecord QueryWindowsVersion();

} // namespace nv
