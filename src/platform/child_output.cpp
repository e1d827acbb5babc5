#include "platform/child_output.h"
#include "platform/handles.h"
#include <algorithm>

namespace nv {

namespace {

// Reads what the pipe holds now; false when the pipe is broken and empty (every writer has closed it).
bool ReadAvailable(HANDLE pipe, ChildOutput &out, size_t cbKeep, bool &gotSome) {
    gotSome = false;
    DWORD cbAvailable = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &cbAvailable, nullptr)) return false;
    if (cbAvailable == 0) return true;
    char buffer[4096];
    DWORD cbRead = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(cbAvailable, sizeof(buffer)), &cbRead, nullptr)) return false;
    out.cbTotal += cbRead;
    if (out.bytes.size() < cbKeep) out.bytes.append(buffer, std::min<size_t>(cbRead, cbKeep - out.bytes.size()));
    gotSome = cbRead > 0;
    return true;
}

} // namespace

ChildOutput RunForOutput(const std::wstring &program, const std::wstring &commandLine, size_t cbKeep, DWORD timeoutMs,
                         const std::function<bool()> &stopRequested) {
    ChildOutput out;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    UniqueKernelHandle readEnd, writeEnd;
    if (!CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 0)) return out;
    // Only the write end goes to the child.
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd.get();
    si.hStdError = writeEnd.get();
    PROCESS_INFORMATION pi{};
    std::wstring line = commandLine;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return out;
    out.started = true;
    UniqueKernelHandle process(pi.hProcess);
    CloseHandle(pi.hThread);
    writeEnd.reset();

    // The pipe is polled rather than read with a blocking call, so that neither a child that hangs with
    // the pipe open nor one that prints without end can hold the caller beyond the limit.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        bool gotSome = false;
        if (!ReadAvailable(readEnd.get(), out, cbKeep, gotSome)) break;
        if (gotSome) continue;
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
            // Ended: take what is still in the pipe. A child of the child may hold the pipe open; it is
            // not waited for.
            while (ReadAvailable(readEnd.get(), out, cbKeep, gotSome) && gotSome) {
            }
            break;
        }
        const bool stop = stopRequested && stopRequested();
        if (stop || GetTickCount64() - start >= timeoutMs) {
            (stop ? out.stopped : out.timedOut) = true;
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 2000);
            break;
        }
        Sleep(10);
    }
    return out;
}

} // namespace nv
