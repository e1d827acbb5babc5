// The process snapshot and the checks made before acting on a listed process.
#include "platform/processes.h"
#include "platform/strings.h"
#include <tlhelp32.h>
#include <array>
#include <atomic>
#include <memory>

namespace nv {

namespace {

// Read by OwnSessionId and written by SetOwnSessionIdForTests; being atomic, it may be written and
// read from different threads.
std::atomic<DWORD> g_testSession{static_cast<DWORD>(-1)}; // -1: no session named by a test

// Text after the last slash or backslash; the whole path when there is none.
std::wstring FileNameOf(const std::wstring &path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The session of an open process, asked of the handle already open (ProcessIdToSessionId would open the
// process again); the system's own query, looked up once.
DWORD SessionOf(HANDLE process) {
    using QueryFunction = LONG(WINAPI *)(HANDLE, int, void *, ULONG, ULONG *);
    // Resolved once through a function-local static; if the export cannot be found, every call
    // answers -1.
    static const auto query = reinterpret_cast<QueryFunction>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    constexpr int kProcessSessionInformation = 24;
    ULONG session = 0;
    // A non-negative status means success; any failure yields -1, the "not known" session.
    if (query && query(process, kProcessSessionInformation, &session, sizeof(session), nullptr) >= 0) return session;
    return static_cast<DWORD>(-1);
}

void ReadDetails(ProcessInfo &info) {
    // Limited query rights are enough for the path, start time and session. A process that refuses
    // them still gets its session from ProcessIdToSessionId, with path and start time left empty.
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, info.id));
    if (process) {
        info.imagePath = ProcessImagePath(process.get());
        info.creationTime = ProcessCreationTime(process.get());
        info.sessionId = SessionOf(process.get());
    } else if (DWORD session = 0; ProcessIdToSessionId(info.id, &session)) {
        info.sessionId = session;
    }
}

DWORD RealSessionId() {
    DWORD session = 0;
    return ProcessIdToSessionId(GetCurrentProcessId(), &session) ? session : static_cast<DWORD>(-1);
}

// The executable name the snapshot gives the id now; empty when no process has it.
std::wstring SnapshotNameOf(DWORD id) {
    // Takes a fresh snapshot without details, so the lookup opens no process but does cost a full
    // process listing on each call.
    for (const ProcessInfo &info : TakeProcessSnapshot(false))
        if (info.id == id) return info.exeName;
    return {};
}

} // namespace

std::vector<ProcessInfo> TakeProcessSnapshot(bool withDetails) {
    std::vector<ProcessInfo> processes;
    UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // CreateToolhelp32Snapshot fails with INVALID_HANDLE_VALUE, which the kernel traits count as
    // held; release() keeps the destructor from passing it to CloseHandle.
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) {
        snapshot.release();
        return processes;
    }
    // dwSize must be set before Process32FirstW; the same entry is overwritten on each step.
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        ProcessInfo info;
        info.id = entry.th32ProcessID;
        info.parentId = entry.th32ParentProcessID;
        info.threads = entry.cntThreads;
        info.exeName = entry.szExeFile;
        // With details, each listed process is opened once here, so a detailed snapshot costs one
        // OpenProcess per process.
        if (withDetails) ReadDetails(info);
        processes.push_back(std::move(info));
    }
    return processes;
}

std::wstring ProcessImagePath(HANDLE process) {
    std::wstring path(MAX_PATH, L'\0');
    // Starts at MAX_PATH characters and grows fourfold on a short buffer: 260, 1040, 4160, then
    // 16640. Any other error, or a buffer still too short after four tries, gives an empty path.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD cch = static_cast<DWORD>(path.size());
        // On success cch holds the length written without the terminator, so the resize trims the
        // padding.
        if (QueryFullProcessImageNameW(process, 0, path.data(), &cch)) {
            path.resize(cch);
            return path;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        path.resize(path.size() * 4);
    }
    return {};
}

ULONGLONG ProcessCreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    // Joins the two 32-bit halves into FILETIME ticks; 0 stands for "not read", which callers
    // treat as unknown.
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

UniqueKernelHandle OpenListedProcess(const ProcessInfo &listed, DWORD access, ProcessCheck &check) {
    UniqueKernelHandle process(OpenProcess(access, FALSE, listed.id));
    if (!process) {
        const DWORD error = GetLastError();
        // ERROR_INVALID_PARAMETER means no process has the id. Any other failure counts as
        // NoAccess, unless a fresh snapshot no longer lists the id.
        check = error == ERROR_INVALID_PARAMETER ? ProcessCheck::Gone : ProcessCheck::NoAccess;
        if (check == ProcessCheck::NoAccess && SnapshotNameOf(listed.id).empty()) check = ProcessCheck::Gone;
        return {};
    }
    // The handle keeps the process object, so the id cannot pass to another process during the check. The
    // check uses a query handle of its own, since the caller's access may not include querying.
    UniqueKernelHandle query(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, listed.id));
    DWORD exitCode = STILL_ACTIVE;
    // Either test shows the process has ended: its handle is already signalled, or its exit code
    // is no longer STILL_ACTIVE.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0 ||
        (query && GetExitCodeProcess(query.get(), &exitCode) && exitCode != STILL_ACTIVE)) {
        check = ProcessCheck::Gone; // ended: only its object is left, kept by some handle
        return {};
    }
    // Each known fact must match: the path case-insensitively, the start time exactly. Facts that
    // were unknown when listed, or that cannot be read now, are skipped rather than counted as a
    // mismatch.
    bool same = true, compared = false;
    if (query) {
        if (!listed.imagePath.empty()) {
            const std::wstring path = ProcessImagePath(query.get());
            if (!path.empty()) {
                same = same && EqualsNoCase(path, listed.imagePath);
                compared = true;
            }
        }
        if (listed.creationTime != 0) {
            const ULONGLONG created = ProcessCreationTime(query.get());
            if (created != 0) {
                same = same && created == listed.creationTime;
                compared = true;
            }
        }
    }
    // Only when neither path nor start time could be compared does the snapshot's executable name
    // decide; an empty listed name counts as Different.
    if (!compared) same = !listed.exeName.empty() && EqualsNoCase(SnapshotNameOf(listed.id), listed.exeName);
    check = same ? ProcessCheck::Same : ProcessCheck::Different;
    // For any outcome other than Same, the opened handle is closed here and an empty one is
    // returned.
    if (!same) return {};
    return process;
}

DWORD OwnSessionId() {
    const DWORD named = g_testSession.load();
    // A session named by a test overrides the real one until -1 is stored again.
    return named != static_cast<DWORD>(-1) ? named : RealSessionId();
}

void SetOwnSessionIdForTests(DWORD session) {
    g_testSession.store(session);
}

bool InOtherSession(const ProcessInfo &process) {
    const DWORD own = OwnSessionId();
    // If either session is unknown the answer is false, so a process whose session could not be
    // read counts as this session's.
    return process.sessionId != static_cast<DWORD>(-1) && own != static_cast<DWORD>(-1) && process.sessionId != own;
}

std::wstring ProcessUserName(DWORD processId) {
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    HANDLE token = nullptr;
    if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &token)) return L"";
    UniqueKernelHandle tokenHandle(token);
    DWORD size = 0;
    // The first call, with no buffer, only reports the size the TokenUser data needs; 0 means it
    // failed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return L"";
    auto buffer = std::make_unique<BYTE[]>(size);
    if (!GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return L"";
    // sid points into buffer, so buffer must outlive the lookup below.
    const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.get())->User.Sid;
    wchar_t name[256] = L"", domain[256] = L"";
    DWORD nameChars = 256, domainChars = 256;
    SID_NAME_USE use{};
    // Names or domains longer than 255 characters make the lookup fail, which gives an empty
    // result.
    if (!LookupAccountSidW(nullptr, sid, name, &nameChars, domain, &domainChars, &use)) return L"";
    return domain[0] ? std::wstring(domain) + L"\\" + name : std::wstring(name);
}

bool IsProtectedProcess(const ProcessInfo &process) {
    // Ids 0 and 4, and this program's own id, are protected without any further query.
    if (process.id == 0 || process.id == 4 || process.id == GetCurrentProcessId()) return true;
    using IsCriticalFunction = BOOL(WINAPI *)(HANDLE, PBOOL);
    static const auto isCritical = reinterpret_cast<IsCriticalFunction>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsProcessCritical")));
    if (isCritical) {
        UniqueKernelHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.id));
        BOOL critical = FALSE;
        // A process that cannot be opened, or a failed query, falls through to the name checks
        // instead of counting as critical.
        if (handle && isCritical(handle.get(), &critical) && critical) return true;
    }
    static constexpr std::array kSystemProcesses{L"system",      L"smss.exe",     L"csrss.exe",
                                                 L"wininit.exe", L"winlogon.exe", L"services.exe",
                                                 L"lsass.exe",   L"lsaiso.exe",   L"svchost.exe"};
    // The snapshot's name is preferred, with the path's file name as the fallback; names match
    // ignoring case.
    const std::wstring name = process.exeName.empty() ? FileNameOf(process.imagePath) : process.exeName;
    bool systemName = false;
    for (const wchar_t *known : kSystemProcesses)
        systemName = systemName || EqualsNoCase(name, known);
    if (!systemName) return false;
    // A program that only borrows a system name, from a folder of its own, may be ended.
    if (process.imagePath.empty()) return true;
    wchar_t system[MAX_PATH] = L"";
    const UINT cch = GetSystemDirectoryW(system, MAX_PATH);
    // If the system folder cannot be read, the system name alone is enough to protect the process.
    if (cch == 0 || cch >= MAX_PATH) return true;
    // The folder is the path up to its last separator, compared with the system folder ignoring
    // case; e.g. svchost.exe under C:\Tools is not protected, while the copy in the system folder
    // is.
    const std::wstring folder = process.imagePath.substr(0, process.imagePath.find_last_of(L"\\/"));
    return EqualsNoCase(folder, system);
}

} // namespace nv
