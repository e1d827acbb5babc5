// The ticks of the drive lists, as the settings file keeps them: one key per upper-case drive letter, "1"
// ticked and "0" not. The Junk Files scan and the install monitor each keep their own section.
#pragma once
#include <windows.h>

namespace nv {

inline constexpr wchar_t kScanDriveSection[] = L"SCANFILESDRIVES";
inline constexpr wchar_t kUninstallDriveSection[] = L"UNINSTALLDRIVES";

// A drive without a key is ticked in SCANFILESDRIVES when it is a fixed disk or the system drive; in
// UNINSTALLDRIVES a missing key is not ticked.
bool ReadDriveTick(const wchar_t *section, wchar_t letter, UINT driveType, bool isSystemDrive);
void StoreDriveTick(const wchar_t *section, wchar_t letter, bool ticked);

} // namespace nv
