// The lists of the desktop sub-page that prune the shell: extra commands of file classes, the templates of
// Explorer's "New" menu and the screen saver files. Plain rows and functions, no window: the page's workers
// call the listings, its commands the removals. Every registry function takes the root and the path of
// the classes (HKEY_CLASSES_ROOT for the commands and HKEY_LOCAL_MACHINE "SOFTWARE\Classes" for the
// templates in the program), so that they can work on other keys as well.
#pragma once
#include <windows.h>
#include "app/registry_undo.h"
#include "app/tweak_binding.h"
#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace nv {

struct ClassesPlace {
    HKEY root = HKEY_CLASSES_ROOT;
    std::wstring path; // empty: the root itself
    std::wstring Sub(const std::wstring &name) const { return path.empty() ? name : path + L'\\' + name; }
};
inline ClassesPlace TemplateClasses() {
    return {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes"};
}

// ---- file-type commands ----
struct FileVerbRow {
    std::wstring fileClass;
    std::wstring verb;
};
// A class examined: its name holds "file" (any case) and no dot.
bool IsFileClassName(std::wstring_view name);
// A command listed: none of "open", "play", "add", "edit", "print" anywhere in its name (any case).
bool IsListedVerb(std::wstring_view verb);
// The commands of the file classes, sorted by class; `stop` ends the listing early.
std::vector<FileVerbRow> ListFileVerbs(const ClassesPlace &classes, const std::atomic<bool> *stop = nullptr);
// Removes the command's key with its subkeys, saved as an undo entry of the set first.
UndoOutcome RemoveFileVerb(const ClassesPlace &classes, const FileVerbRow &row, UndoSet &set);

// ---- new-file templates ----
struct TemplateRow {
    std::wstring name;        // the class (an extension) whose ShellNew key holds the template
    std::wstring description; // the class's type name, empty for a template under a subclass
    bool active = true;       // false: disabled by the "-" names
};
// Templates of every class: its own ShellNew key, then the one of the subclass its default value names.
std::vector<TemplateRow> ListTemplates(const ClassesPlace &classes, const std::atomic<bool> *stop = nullptr);
// Removes the six template values from both ShellNew keys of the class, each saved first into the set.
// The outcomes of the values that were there.
std::vector<UndoOutcome> RemoveTemplate(const ClassesPlace &classes, const std::wstring &name, UndoSet &set);
// The extension a template file gives: its file name's text from the last dot (the folders' dots do not
// count); nothing when the name has no dot or ends with one.
std::optional<std::wstring> TemplateExtension(const std::wstring &path);
// Makes the file the template of its extension: "<ext>\ShellNew" "FileName" = path, saved for undo first.
TweakApplyReport AddTemplate(const ClassesPlace &classes, const std::wstring &extension, const std::wstring &path,
                             const TweakApplyOptions &options);

// ---- screen savers ----
struct ScreenSaverRow {
    std::wstring name;
    unsigned long long size = 0;
    std::wstring path;
};
// The Windows folder, the system folder and the 32-bit system folder (where there is one).
std::vector<std::wstring> ScreenSaverFolders();
// The *.scr files of the folders in that order, sorted by name (a file in two folders is listed twice).
std::vector<ScreenSaverRow> ListScreenSavers(const std::vector<std::wstring> &folders);

} // namespace nv
