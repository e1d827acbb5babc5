// The command handler of the main window: the current page's handler first, then the shell's table.
#pragma once
#include <windows.h>
#include <string>

namespace nv {

// True when the shell's table knows the command; otherwise the caller passes it to the default procedure.
bool HandleCommand(HWND window, WORD id, WORD code, HWND control);

// Opens a program, document or shell folder the way the menu does ("open", shown normally). Returns the
// shell's answer (above 32: started; 2: file not found).
INT_PTR ShellOpen(const std::wstring &file, const std::wstring &parameters = L"", bool withOwner = true,
                  bool suspendRedirection = false, const std::wstring &folder = L"");

} // namespace nv
