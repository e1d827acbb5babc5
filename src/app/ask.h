// Every message box of the program goes through Ask, so that tests can answer questions and see
// messages without a screen.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <functional>
#include <string>

namespace nv {

// MessageBoxW with the main window's rules; returns the button chosen (IDYES, IDNO, IDOK, ...).
int Ask(HWND owner, const std::wstring &text, const std::wstring &caption, UINT type);
// The same with an icon of the program's resources in place of a system icon (type holds MB_USERICON).
int Ask(HWND owner, const std::wstring &text, const std::wstring &caption, UINT type, WORD iconId);

// Tests install a hook that answers instead of the message box; an empty hook restores real boxes.
using AskHook = std::function<int(const std::wstring &text, const std::wstring &caption, UINT type)>;
void SetAskHook(AskHook hook);

// The file-open dialog (GetOpenFileNameW); tests install a hook that fills the record and answers.
bool ChooseOpenFile(OPENFILENAMEW &request);
using OpenFileHook = std::function<bool(OPENFILENAMEW &request)>;
void SetOpenFileHook(OpenFileHook hook);

} // namespace nv
