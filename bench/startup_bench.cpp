// Start-up time to a shown main window: starts a program, waits until a visible top-level window of the
// given class belongs to it, closes it and waits for the process to end. Alternates the programs run by
// run so that both see the same machine, and prints each run and the medians.
//   startup_bench RUNS EXE1 CLASS1 EXE2 CLASS2
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

HWND VisibleWindowOf(const wchar_t *className, DWORD processId) {
    for (HWND w = FindWindowW(className, nullptr); w; w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == processId && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// Seconds from CreateProcess to the shown window; negative on failure.
double TimeOne(const std::wstring &exe, const wchar_t *className) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double start = Now();
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    double shown = -1;
    HWND window = nullptr;
    while (Now() - start < 30) {
        if ((window = VisibleWindowOf(className, pi.dwProcessId))) {
            shown = Now() - start;
            break;
        }
        Sleep(1);
    }
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return shown;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 6) {
        fwprintf(stderr, L"usage: startup_bench RUNS EXE1 CLASS1 EXE2 CLASS2\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    std::vector<double> first, second;
    TimeOne(argv[2], argv[3]); // warm-up of both, not counted
    TimeOne(argv[4], argv[5]);
    for (int i = 0; i < runs; ++i) {
        const double a = TimeOne(argv[2], argv[3]);
        const double b = TimeOne(argv[4], argv[5]);
        wprintf(L"run %d: %ls %.3f s   %ls %.3f s\n", i + 1, argv[3], a, argv[5], b);
        if (a < 0 || b < 0) return 1;
        first.push_back(a);
        second.push_back(b);
    }
    const double ma = Median(first), mb = Median(second);
    wprintf(L"median: %ls %.3f s, %ls %.3f s, ratio %.2f\n", argv[3], ma, argv[5], mb, mb > 0 ? ma / mb : 0);
    return 0;
}
