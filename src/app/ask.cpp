/*
 * Routes every message box and file-open dialog through a replaceable hook kept in a
 * function-local static, so tests answer in place of the real windows; an empty hook falls back to
 * the system call.
 */
#include "app/ask.h"

namespace nv {

namespace {
AskHook &Hook() {
    static AskHook hook;
    return hook;
}
OpenFileHook &FileHook() {
    static OpenFileHook hook;
    return hook;
}
} // namespace

void SetAskHook(AskHook hook) { Hook() = std::move(hook); }

int Ask(HWND owner, const std::wstring &text, const std::wstring &caption, UINT type) {
    if (Hook()) return Hook()(text, caption, type);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void SetOpenFileHook(OpenFileHook hook) { FileHook() = std::move(hook); }

bool ChooseOpenFile(OPENFILENAMEW &request) {
    if (FileHook()) return FileHook()(request);
    return GetOpenFileNameW(&request) != FALSE;
}

// When a hook is set, the owner and the icon id are not passed on; the hook sees only the text,
// caption and type.
int Ask(HWND owner, const std::wstring &text, const std::wstring &caption, UINT type, WORD iconId) {
    if (Hook()) return Hook()(text, caption, type);
    MSGBOXPARAMSW params{sizeof(params)};
    params.hwndOwner = owner;
    params.hInstance = GetModuleHandleW(nullptr);
    params.lpszText = text.c_str();
    params.lpszCaption = caption.c_str();
    params.dwStyle = type | MB_USERICON;
    params.lpszIcon = MAKEINTRESOURCEW(iconId);
    return MessageBoxIndirectW(&params);
}

} // namespace nv
