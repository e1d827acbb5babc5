// Norvane with its start-up steps timed: the same program, with a sink for the start-up marks that notes
// the time of each since the process was created. While the main window is being shown it notes the moment
// the window becomes visible (what the start-up benchmark waits for). After the window is shown it also notes
// the first paint of the main window and the moment every window has painted (the message queue is empty for
// the first time), then appends the marks to startup-trace.txt beside the executable (one "ms<TAB>step" line per
// mark, a blank line after each run) and runs the message loop as usual. Each mark also goes to
// OutputDebugString and, as the name of an event it asks for, to the wineserver's trace (a server started
// with WINEDEBUG=+server), which then shows the server calls of each step.
#include "app/page_host.h"
#include "shell/startup.h"
#include "shell/startup_trace.h"
#include <windows.h>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Mark {
    double ms;
    const char *step;
};

std::vector<Mark> g_marks;
ULONGLONG g_created = 0;

ULONGLONG FileTimeValue(const FILETIME &t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

void Note(const char *step) {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    g_marks.push_back({static_cast<double>(FileTimeValue(now) - g_created) / 10000.0, step});
    OutputDebugStringA((std::string("norvane-trace: ") + step + "\n").c_str());
    // A request the wineserver's own trace shows with the step's name: it divides that trace by step.
    if (HANDLE marker = OpenEventA(SYNCHRONIZE, FALSE, (std::string("norvane-trace ") + step).c_str()))
        CloseHandle(marker);
}

// Between the marks before and after the main window's ShowWindow, a hook on this thread's sent messages
// notes the WM_WINDOWPOSCHANGED that tells the window it has become visible.
HHOOK g_showHook = nullptr;

LRESULT CALLBACK ShowHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto *sent = reinterpret_cast<const CWPSTRUCT *>(lParam);
    if (code >= 0 && sent->hwnd == nv::Host().mainWindow && sent->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS *>(sent->lParam)->flags & SWP_SHOWWINDOW)) {
        Note("22 main window visible");
        UnhookWindowsHookEx(std::exchange(g_showHook, nullptr));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void NoteStep(const char *step) {
    Note(step);
    const std::string_view name = step;
    if (name == "21 dark title bar")
        g_showHook = SetWindowsHookExW(WH_CALLWNDPROC, ShowHook, nullptr, GetCurrentThreadId());
    else if (name.starts_with("22 ") && g_showHook)
        UnhookWindowsHookEx(std::exchange(g_showHook, nullptr));
}

void WriteMarks() {
    wchar_t exe[MAX_PATH];
    const DWORD cch = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring file(exe, cch);
    file = file.substr(0, file.find_last_of(L'\\') + 1) + L"startup-trace.txt";
    FILE *out = _wfopen(file.c_str(), L"a");
    if (!out) return;
    for (const Mark &m : g_marks)
        fprintf(out, "%.2f\t%s\n", m.ms, m.step);
    fprintf(out, "\n");
    fclose(out);
}

// Dispatches what start-up left in the queue, noting the first paint of the main window and the moment the
// queue is first empty (Windows sends WM_PAINT only then, so every window has painted).
void PumpUntilIdle() {
    HWND main = nv::Host().mainWindow;
    bool painted = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (!painted && msg.message == WM_PAINT && msg.hwnd == main) {
            painted = true;
            Note("first paint of the main window");
        }
    }
    Note("every window painted (queue empty)");
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    g_created = FileTimeValue(created);
    Note("0 entry (libraries loaded)");
    nv::SetStartupTraceSink(NoteStep);
    if (!nv::StartNorvane(instance, showCommand, nv::StartupOptions{})) return 0;
    PumpUntilIdle();
    WriteMarks();
    return nv::RunMessageLoop();
}
