// The running processes as the processes tab lists them: each program's file, its size on disk and the
// strings of its version resource, service hosts left out of the rows but counted in the total size.
#pragma once
#include "platform/processes.h"
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv::startup {

struct ProcessRow {
    ProcessInfo process;    // what identifies it when it is to be ended
    bool sizeKnown = false; // false: no program path could be found ("[ ACCESS DENIED ]")
    ULONGLONG size = 0;     // the program file's size on disk
    std::wstring description, company;
    bool otherSession = false; // runs in a session other than this program's (another user's, the services')
    std::wstring user;         // of another session's process: the account it runs as; empty when unknown
    HICON icon = nullptr; // the program's small icon, for the first row of each program; owned by the row
};

struct ProcessListing {
    std::vector<ProcessRow> rows;
    ULONGLONG totalSize = 0; // of every process, service hosts included
    ProcessListing() = default;
    ProcessListing(ProcessListing &&) = default;
    ProcessListing &operator=(ProcessListing &&) = default;
    ~ProcessListing();
};

// Processes named "svchost.exe" are measured but never listed.
bool IsServiceHost(const std::wstring &exeName);

// Reads every process. `progress` gets the rows done and the total, and stops the reading when it returns
// false. Icons are loaded only when asked for (the calling thread needs COM).
ProcessListing ReadProcessRows(bool withIcons, const std::function<bool(size_t, size_t)> &progress = {});

// The size column: the size text, or "[ ACCESS DENIED ]" for a process whose program file is unknown.
std::wstring ProcessSizeText(const ProcessRow &row);

} // namespace nv::startup
