// The running processes: one snapshot with each process's program file, start time and session, and the
// check that a listed process is still the one that was listed before anything is done to it (a process id
// is handed to a new process as soon as the old one has ended).
#pragma once
#include "platform/handles.h"
#include <string>
#include <vector>

namespace nv {

struct ProcessInfo {
    DWORD id = 0;
    DWORD parentId = 0;
    DWORD threads = 0;
    DWORD sessionId = static_cast<DWORD>(-1); // -1: not known
    std::wstring exeName;                     // the snapshot's executable name
    std::wstring imagePath;                   // full path of the program file; empty when it could not be read
    ULONGLONG creationTime = 0;               // FILETIME ticks; 0 when it could not be read
};

// Every process the system lists. With details, each is opened for limited query for its program path,
// start time and session (those that refuse keep them empty).
std::vector<ProcessInfo> TakeProcessSnapshot(bool withDetails = true);

// The program path and start time of an open process (the handle needs limited query rights).
std::wstring ProcessImagePath(HANDLE process);
ULONGLONG ProcessCreationTime(HANDLE process);

enum class ProcessCheck {
    Same,      // the id still names the listed program, started at the listed time
    Gone,      // no process has the id any more
    Different, // the id now names another process
    NoAccess,  // the process refuses to be opened
};

// Opens the listed process with `access` and checks, while the handle holds the process, that it is the one
// listed (program path and start time where they were known, else the executable name). The handle comes
// back only for Same.
UniqueKernelHandle OpenListedProcess(const ProcessInfo &listed, DWORD access, ProcessCheck &check);

// The session this program runs in (-1: not known). Tests may name another session as this program's, so
// that the processes they list count as another session's.
DWORD OwnSessionId();
void SetOwnSessionIdForTests(DWORD session); // -1: the real one again
// A listed process whose session is known and is not this program's (another user's, or the services').
bool InOtherSession(const ProcessInfo &process);
// The account a process runs as ("DOMAIN\user", or the user alone); empty when it cannot be read.
std::wstring ProcessUserName(DWORD processId);

// Processes whose end would stop the system (the kernel, the session and logon managers, the service
// manager, the security authority, service hosts), and this program itself: never to be ended from a list.
bool IsProtectedProcess(const ProcessInfo &process);

} // namespace nv
