// The drive table: one row per logical drive with its label, sizes and type, read once at start-up and
// again when a tool refreshes its drive lists.
#include "app/helpers.h"
#include "app/settings.h"
#include <cwctype>

namespace nv {

namespace {

std::vector<DriveInfo> g_drives;

// At most 26 drive letters, each "X:\" in the system's list.
constexpr size_t kMaxDrives = 26;
constexpr DWORD kDriveStringChars = 1024;

std::wstring Cut(std::wstring text, size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

int TypeTextKey(int type) {
    switch (type) {
    case DRIVE_NO_ROOT_DIR: return 134;
    case DRIVE_REMOVABLE: return 128;
    case DRIVE_FIXED: return 129;
    case DRIVE_REMOTE: return 130;
    case DRIVE_CDROM: return 131;
    case DRIVE_RAMDISK: return 132;
    case SystemDrive: return 145;
    default: return 133;
    }
}

bool IsReadableType(int type) {
    return type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == SystemDrive || type == DRIVE_CDROM;
}

DriveInfo ReadDrive(const std::wstring &root, wchar_t systemLetter) {
    DriveInfo drive;
    drive.root = root;
    drive.type = static_cast<int>(GetDriveTypeW(root.c_str()));
    if (drive.type == DRIVE_FIXED && systemLetter && std::towupper(root[0]) == std::towupper(systemLetter))
        drive.type = SystemDrive;
    if (IsReadableType(drive.type)) {
        wchar_t label[MAX_PATH + 1] = L"";
        drive.label = GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)
                          ? Cut(label, kDriveLabelChars)
                          : L"No Label";
        ULARGE_INTEGER available{}, total{}, free{};
        if (GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) {
            drive.totalBytes = total.QuadPart;
            drive.freeBytes = free.QuadPart;
        }
        drive.totalText = FormatSize(drive.totalBytes);
        drive.freeText = FormatSize(drive.freeBytes);
    } else {
        // Network drives and the like are never touched: no volume access, no size.
        drive.label = Cut(ReadLanguageText(L"MAINPAGE", 128), kDriveLabelChars);
        drive.totalText = L" ";
        drive.freeText = L" ";
    }
    std::wstring name = root;
    name[0] = static_cast<wchar_t>(std::towupper(name[0]));
    if (name.back() == L'\\') name.back() = L']';
    drive.displayName = Cut(L" [" + name, kDriveTextChars);
    drive.typeText = Cut(ReadLanguageText(L"MAINPAGE", TypeTextKey(drive.type)), kDriveTextChars);
    return drive;
}

} // namespace

const std::vector<DriveInfo> &Drives() {
    return g_drives;
}

void BuildDriveTable() {
    // An empty card reader must not ask the user to insert a disk while the table is read.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    wchar_t strings[kDriveStringChars + 1] = L"";
    const DWORD cch = GetLogicalDriveStringsW(kDriveStringChars, strings);
    wchar_t systemFolder[MAX_PATH] = L"";
    GetSystemDirectoryW(systemFolder, MAX_PATH);
    std::vector<DriveInfo> drives;
    if (cch > 0 && cch <= kDriveStringChars) {
        for (const wchar_t *p = strings; *p && drives.size() < kMaxDrives; p += wcslen(p) + 1)
            drives.push_back(ReadDrive(p, systemFolder[0]));
    }
    g_drives = std::move(drives);
    SetErrorMode(0);
}

bool OnFixedDrive(const std::wstring &path) {
    if (path.empty()) return false;
    const wint_t letter = std::towupper(path[0]);
    for (const DriveInfo &drive : g_drives) {
        if ((drive.type == DRIVE_FIXED || drive.type == SystemDrive) && std::towupper(drive.root[0]) == letter)
            return true;
    }
    return false;
}

} // namespace nv
