// The test child program (D:\bin\child_program.exe) started in one of its modes for as long as the object
// lives, then ended by force. It starts without a console: a headless console host made for it could outlive
// it and hold the test run's output pipe open.
#pragma once
#include "support/test_support.h"
#include <windows.h>
#include <string>

namespace nvtest {

struct ChildProcess {
    PROCESS_INFORMATION pi{};
    explicit ChildProcess(const std::wstring &mode = L"print-hang",
                          const std::wstring &program = TestBinFolder() + L"\\child_program.exe") {
        std::wstring line = L"\"" + program + L"\" " + mode;
        STARTUPINFOW si{sizeof(si)};
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                           &si, &pi))
            CloseHandle(pi.hThread);
    }
    ~ChildProcess() {
        if (!pi.hProcess) return;
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
};

} // namespace nvtest
