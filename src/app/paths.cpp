/*
 * Keeps the program's paths in one shared record that InitPaths fills from a program folder and
 * Paths() hands out read-only; until InitPaths runs, every path is empty.
 */
#include "app/paths.h"
#include "platform/files.h"
#include <windows.h>
#include <vector>

namespace nv {

namespace {
AppPaths g_paths;
}

const AppPaths &Paths() {
    return g_paths;
}

std::wstring ExecutableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    // A name that does not fit comes back cut to the buffer's size, so the buffer doubles (260,
    // 520, …) until the count is below it.
    for (;;) {
        const DWORD cch = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // With no module name, the current folder stands in.
        if (cch == 0) return L".";
        if (cch < buffer.size()) {
            std::wstring path(buffer.data(), cch);
            const size_t slash = path.find_last_of(L'\\');
            return slash == std::wstring::npos ? path : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void InitPaths(const std::wstring &programFolder) {
    g_paths.ProgramFolder = programFolder;
    g_paths.DataFolder = programFolder + L"\\data\\";
    g_paths.SettingsFile = programFolder + L"\\norvane.ini";
    g_paths.LanguageFile = programFolder + L"\\lang\\default.lng";
    g_paths.UpdateFile = programFolder + L"\\Updates.ini";
    g_paths.BackupFolder = programFolder + L"\\bkup\\";
    g_paths.UndoFolder = programFolder + L"\\undo\\";

    // The help file is named by the language file; the name is read as it stands (no "~" conversion).
    wchar_t helpName[260] = L"";
    GetPrivateProfileStringW(L"LANGUAGE", L"3", L"", helpName, 260, g_paths.LanguageFile.c_str());
    g_paths.HelpFile = programFolder + L"\\help\\" + helpName;
    // A help file the language file names but that is not there gives way to the English one.
    if (!PathExists(g_paths.HelpFile)) g_paths.HelpFile = programFolder + L"\\help\\english.chm";
}

} // namespace nv
