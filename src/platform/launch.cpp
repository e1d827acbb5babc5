#include "platform/launch.h"
#include "platform/files.h"
#include <shellapi.h>

namespace nv {

namespace {

LaunchHook &Hook() {
    static LaunchHook hook;
    return hook;
}

const wchar_t *OrNull(const std::wstring &text) { return text.empty() ? nullptr : text.c_str(); }

} // namespace

void SetLaunchHook(LaunchHook hook) { Hook() = std::move(hook); }

LaunchResult Launch(const LaunchRequest &request) {
    if (Hook()) return Hook()(request);
    FsRedirectionOff redirection(request.suspendRedirection);
    LaunchResult result;
    if (!request.extended) {
        result.code = reinterpret_cast<INT_PTR>(ShellExecuteW(request.owner, OrNull(request.verb), request.file.c_str(),
                                                              OrNull(request.parameters), OrNull(request.directory),
                                                              request.show));
        return result;
    }
    SHELLEXECUTEINFOW sei{sizeof(sei)};
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    sei.hwnd = request.owner;
    sei.lpVerb = OrNull(request.verb);
    sei.lpFile = request.file.c_str();
    sei.lpParameters = OrNull(request.parameters);
    sei.lpDirectory = OrNull(request.directory);
    sei.nShow = request.show;
    if (ShellExecuteExW(&sei)) {
        result.code = reinterpret_cast<INT_PTR>(sei.hInstApp) > 32 ? reinterpret_cast<INT_PTR>(sei.hInstApp) : 33;
        result.process.reset(sei.hProcess);
    } else {
        const INT_PTR code = reinterpret_cast<INT_PTR>(sei.hInstApp);
        result.code = code > 0 && code <= 32 ? code : static_cast<INT_PTR>(GetLastError() ? GetLastError() : 1);
        if (result.code > 32) result.code = SE_ERR_NOASSOC;
    }
    return result;
}

std::wstring QuoteArgument(const std::wstring &argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            // Backslashes before the closing quote are doubled so that they stay backslashes.
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
            quoted.push_back(L'"');
        } else {
            quoted.append(backslashes, L'\\');
            quoted.push_back(argument[i]);
        }
    }
    quoted.push_back(L'"');
    return quoted;
}

} // namespace nv
