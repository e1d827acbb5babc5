// The program's folders and files, derived once at start-up from where the executable lives.
#pragma once
#include <string>

namespace nv {

struct AppPaths {
    std::wstring ProgramFolder; // no trailing backslash
    std::wstring DataFolder;    // trailing backslash kept
    std::wstring SettingsFile;
    std::wstring LanguageFile;
    std::wstring HelpFile;
    std::wstring UpdateFile;
    std::wstring BackupFolder; // "bkup\\" beside the executable, trailing backslash kept
    std::wstring UndoFolder;   // "undo\\" beside the executable, trailing backslash kept
};

const AppPaths &Paths();
// Builds every path from the program folder (the executable's folder in a normal run, a scratch folder
// in tests). The help file name comes from the language file, so the language file must be in place.
void InitPaths(const std::wstring &programFolder);
// The folder of the running executable.
std::wstring ExecutableFolder();

} // namespace nv
