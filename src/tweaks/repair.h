// The repair commands of Windows that the repairs view starts, and the association fixes: registry files
// shipped in "regs" beside the program, read strictly and written with the page's write engine (an undo set of
// the values they replace first). No window here.
#pragma once
#include <windows.h>
#include "app/tweak_binding.h"
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nv {

// ---- repair commands ----
enum class RepairStart {
    Console, // cmd, kept open, running a system program with fixed parameters
    Notepad, // Notepad with a log file of the Windows folder
    Open,    // a shell folder opened by its name
    Direct,  // a system program with fixed parameters, no shell in between
    Cleanup, // the measured Disk Cleanup run
};
struct RepairCommand {
    int group;    // 1 to 3; 0 the row of folders
    int label;    // WNFX/<label>, the tooltip the next key
    int question; // WNFX/<question> asked first (Yes/No); 0 none
    RepairStart start;
    const wchar_t *program;    // system program, log path below the Windows folder, or shell folder
    const wchar_t *parameters; // for Console and Direct
};
inline constexpr RepairCommand kRepairCommands[] = {
    {1, 17, 41, RepairStart::Console, L"SFC.exe", L"/scannow"},
    {1, 19, 0, RepairStart::Notepad, L"\\logs\\cbs\\cbs.log", nullptr},
    {2, 23, 42, RepairStart::Console, L"DISM.exe", L"/Online /Cleanup-Image /ScanHealth"},
    {2, 25, 43, RepairStart::Console, L"DISM.exe", L"/Online /Cleanup-Image /RestoreHealth"},
    {2, 21, 0, RepairStart::Notepad, L"\\logs\\DISM\\dism.log", nullptr},
    {2, 27, 44, RepairStart::Console, L"Dism.exe", L"/Online /Cleanup-Image /AnalyzeComponentStore"},
    {2, 29, 45, RepairStart::Console, L"Dism.exe", L"/Online /Cleanup-Image /StartComponentCleanup"},
    {2, 31, 46, RepairStart::Console, L"Dism.exe", L"/online /Cleanup-Image /StartComponentCleanup /ResetBase"},
    {2, 33, 47, RepairStart::Console, L"Dism.exe", L"/Cleanup-Mountpoints"},
    {3, 35, 0, RepairStart::Direct, L"cleanmgr.exe", L"/sageset:1"},
    {3, 37, 48, RepairStart::Cleanup, L"cleanmgr.exe", L"/sagerun:1"},
    {3, 39, 49, RepairStart::Direct, L"cleanmgr.exe", L"/verylowdisk"},
    {0, 7, 0, RepairStart::Open, L"Shell:::{D20EA4E1-3957-11d2-A40B-0C5020524153}", nullptr},
    {0, 9, 0, RepairStart::Direct, L"control.exe", L"/name Microsoft.Troubleshooting"},
    {0, 11, 0, RepairStart::Open, L"Shell:::{74246bfc-4c96-11d0-abef-0020af6b0b7a}", nullptr},
    {0, 13, 0, RepairStart::Open, L"Shell:::{BB64F8A7-BEE7-4E1A-AB8D-7D8273F7FDB6}", nullptr},
    {0, 15, 0, RepairStart::Open, L"Shell:::{d450a8a1-9568-45c7-9c0e-b4f9fb4537bd}", nullptr},
};

// Starts a command (not the measured cleanup) through the launch seam: system programs by their full paths,
// the console's program quoted for cmd. False when it could not be started (or its path cannot be handed to
// cmd safely).
bool StartRepairCommand(const RepairCommand &command, HWND owner);

// The measured Disk Cleanup run: the free bytes of the system drive before and after a Disk Cleanup run that
// was started and waited for. Only such a run is measured; space that shrank meanwhile counts as none freed.
using FreeBytesReader = std::function<std::optional<ULONGLONG>(const std::wstring &root)>;
std::optional<ULONGLONG> SystemDriveFreeBytes(const std::wstring &root);
struct CleanupRun {
    bool started = false;
    INT_PTR code = 0;      // the launch's answer
    bool measured = false; // the run was waited for and both readings were taken
    ULONGLONG freed = 0;
};
CleanupRun RunMeasuredCleanup(HWND owner, const FreeBytesReader &freeBytes = SystemDriveFreeBytes);

// ---- association fixes ----
struct AssociationFix {
    int text;     // TWEAK/<text> beside the button
    int question; // TWEAK/<question>
    const wchar_t *file;
};
inline constexpr AssociationFix kAssociationFixes[] = {
    {273, 293, L"photoviewer.reg"}, {274, 294, L"fix-ico.reg"},    {275, 295, L"fix-lnk.reg"},
    {276, 296, L"fix-exe.reg"},     {277, 297, L"fix-folder.reg"}, {278, 298, L"fix-drive.reg"},
};

// Where the keys of a file go: a full key name turned into a root and a path (the program writes them where
// they are named; tests put them below a scratch key). False refuses the key, and with it the file.
using KeyPlacer = std::function<bool(std::wstring_view keyName, HKEY &root, std::wstring &path)>;
bool PlaceKeyAsNamed(std::wstring_view keyName, HKEY &root, std::wstring &path);

struct AssociationImport {
    bool readable = false; // the file is there, whole, only adds values, and every key has a place
    size_t values = 0;
    TweakApplyReport report;
    std::vector<DWORD> errors; // one per value
};
// Reads the file and writes its values: values already holding their data are left alone, the others are
// saved as one undo set first and written only when it was.
AssociationImport ImportAssociationFile(const std::wstring &file, const TweakApplyOptions &options,
                                        const KeyPlacer &place = PlaceKeyAsNamed);

} // namespace nv
