// The small modal dialogs of the main window. Each returns when the dialog has closed.
#pragma once
#include <windows.h>
#include <string>

namespace nv {

// The start-up lock (template PASSWORD): returns once a valid password was given. Cancelling closes the
// prompt and posts the quit message, so the message loop that follows ends the program at once.
void PasswordLock(HWND owner);
// Whether the lock takes the entry: the stored OPTIONS/Password (an empty one takes only an empty entry)
// or the administrator's OPTIONS/MasterCode, both in any letter case. A stored text that is not a
// well-formed password record takes nothing.
bool LockAcceptsEntry(const std::wstring &entry);

// Sets a new password and turns the lock on (template PASSWORD_1); Cancel writes nothing.
void SetPassword(HWND owner);
// Command 30039: turns the lock off when it is on, otherwise asks for a new password with SetPassword.
void ToggleProtect(HWND owner);

// Transparency of the main window (template IDD_TRANSPARENT): changes live while the slider moves,
// OK keeps it in OPTIONS/Transparent, Cancel goes back to the stored value.
void ShowTransparencyDialog(HWND owner);

// About (template 103). Its credits button closes it and shows the credits over the main window.
void ShowAboutDialog(HWND owner);

} // namespace nv
