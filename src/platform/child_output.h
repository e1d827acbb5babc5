// Runs a console program with its output going to a pipe and keeps what it printed, within bounds: at most
// `cbKeep` bytes are kept (the rest is read and dropped, so the child never blocks on a full pipe), and a
// child that has not ended after `timeoutMs` is ended. Nothing here waits without a limit.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

namespace nv {

struct ChildOutput {
    bool started = false;
    bool timedOut = false; // the child was still running at the limit and was ended
    bool stopped = false;  // the caller asked to stop while the child was running: it was ended
    std::string bytes;     // the first bytes it printed (standard output and standard error)
    size_t cbTotal = 0;    // everything it printed, kept or dropped
};

// `program` is the full path of the program to start (never searched for); `commandLine` is its whole
// command line, the program's own name first. `stopRequested`, when given, is asked while the child runs;
// once it answers true the child is ended and the call returns.
ChildOutput RunForOutput(const std::wstring &program, const std::wstring &commandLine, size_t cbKeep, DWORD timeoutMs,
                         const std::function<bool()> &stopRequested = {});

} // namespace nv
