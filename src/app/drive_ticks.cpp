/*
 * Reads and writes one drive's tick as a one-letter key in a settings section, upper-casing the
 * letter both ways so 'c' and 'C' share one key.
 */
#include "app/drive_ticks.h"
#include "app/settings.h"
#include <cwchar>
#include <cwctype>
#include <string>

namespace nv {

bool ReadDriveTick(const wchar_t *section, wchar_t letter, UINT driveType, bool isSystemDrive) {
    const wchar_t key[2] = {static_cast<wchar_t>(towupper(letter)), 0};
    const bool byDefault = wcscmp(section, kScanDriveSection) == 0 && (driveType == DRIVE_FIXED || isSystemDrive);
    const std::wstring value = ReadSettingText(section, key, L"", 8);
    // Only an exact "1" ticks; "0" or any other text does not.
    if (value.empty()) return byDefault;
    return value == L"1";
}

void StoreDriveTick(const wchar_t *section, wchar_t letter, bool ticked) {
    const wchar_t key[2] = {static_cast<wchar_t>(towupper(letter)), 0};
    WriteSettingText(section, key, ticked ? L"1" : L"0");
}

} // namespace nv
