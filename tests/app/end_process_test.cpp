// EndProcess against real processes: this test program started again as a child that guards itself
// (full access denied, or everything but waiting denied) and closes on WM_CLOSE or ignores it.
#include "app/helpers.h"
#include "support/ask_recorder.h"
#include "support/test_support.h"
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <string>
#include <vector>

using namespace nv;

namespace {

constexpr wchar_t kChildClass[] = L"NorvaneHelperChild";
constexpr int kClosedExitCode = 5;
constexpr int kGaveUpExitCode = 3;

struct Child {
    UniqueKernelHandle handle; // full access: CreateProcess's handle predates the child's own rules
    DWORD id = 0;
};

// The child's access rules: "open" leaves them, "terminate" allows only waiting and terminating,
// "locked" only waiting.
Child StartChild(const std::wstring &access, const std::wstring &onClose) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --child " + access + L" " + onClose;
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    Child child;
    if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        child.handle.reset(pi.hProcess);
        child.id = pi.dwProcessId;
    }
    return child;
}

// The child shows its window once its access rules are in place.
bool WaitForChildWindow(DWORD processId) {
    for (int i = 0; i < 200; ++i) {
        for (HWND w = FindWindowW(kChildClass, nullptr); w; w = FindWindowExW(nullptr, w, kChildClass, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == processId) return true;
        }
        Sleep(50);
    }
    return false;
}

DWORD ExitCodeAfter(const Child &child, DWORD timeoutMs) {
    if (WaitForSingleObject(child.handle.get(), timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(child.handle.get(), &code);
    return code;
}

// A program that still shows a window after the wait may be asking whether to save: the user is asked
// before it is terminated, and a No keeps it running.
TEST(EndProcess, EndsRealProcessesTheWayTheirRightsAllow) {
    const struct {
        const char *label;
        const wchar_t *access;
        const wchar_t *onClose;
        EndMode mode;
        int answer; // to the question whether to end a program that still shows a window; 0: never asked
        int result;
        DWORD exitCode;
        DWORD minMs, maxMs;
    } rows[] = {
        {"full access: terminated at once with code 1", L"open", L"ignores", EndMode::Force, 0, 1, 1, 0, 2500},
        {"closes its window when asked", L"terminate", L"closes", EndMode::Force, 0, 1, kClosedExitCode, 0, 2500},
        {"closing with full access asks first", L"open", L"closes", EndMode::Close, 0, 1, kClosedExitCode, 0, 2500},
        {"ignores WM_CLOSE, the user says end it: code 0 after the wait", L"terminate", L"ignores", EndMode::Force,
         IDYES, 2, 0, kEndProcessWaitMs - 100, kEndProcessWaitMs + 3000},
        {"ignores WM_CLOSE, the user keeps it", L"open", L"ignores", EndMode::Close, IDNO, 3, STILL_ACTIVE,
         kEndProcessWaitMs - 100, kEndProcessWaitMs + 3000},
        {"cannot be opened to end it", L"locked", L"closes", EndMode::Force, 0, 0, STILL_ACTIVE, 0, 2500},
    };
    // Process starts are slow on a busy machine: start every child first.
    std::vector<Child> children;
    for (const auto &row : rows)
        children.push_back(StartChild(row.access, row.onClose));
    for (size_t i = 0; i < children.size(); ++i) {
        const auto &row = rows[i];
        Child &child = children[i];
        ASSERT_TRUE(child.handle) << row.label;
        ASSERT_TRUE(WaitForChildWindow(child.id)) << row.label;
        nvtest::AskRecorder asked(row.answer);
        const DWORD start = GetTickCount();
        EXPECT_EQ(EndProcess(child.id, row.mode), row.result) << row.label;
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_GE(elapsed, row.minMs) << row.label;
        EXPECT_LE(elapsed, row.maxMs) << row.label;
        EXPECT_EQ(asked.asked.size(), row.answer ? 1u : 0u) << row.label;
        EXPECT_EQ(ExitCodeAfter(child, row.exitCode == STILL_ACTIVE ? 500 : 5000), row.exitCode) << row.label;
    }
    for (Child &child : children) {
        if (child.handle && WaitForSingleObject(child.handle.get(), 0) != WAIT_OBJECT_0) {
            TerminateProcess(child.handle.get(), 9);
            WaitForSingleObject(child.handle.get(), 5000);
        }
    }
}

// A listed process whose id no longer names it is left alone: ended and its id free, or the id reused.
TEST(EndProcess, ListedProcessThatIsNoLongerThereIsNotEnded) {
    Child child = StartChild(L"open", L"closes");
    ASSERT_TRUE(child.handle);
    ASSERT_TRUE(WaitForChildWindow(child.id));
    ProcessInfo listed;
    for (const ProcessInfo &info : TakeProcessSnapshot(true))
        if (info.id == child.id) listed = info;
    ASSERT_EQ(listed.id, child.id);
    ProcessInfo reused = listed;
    reused.creationTime -= 10000000; // the id was another process's a second earlier
    nvtest::AskRecorder asked(IDYES);
    for (EndMode mode : {EndMode::Force, EndMode::Close})
        EXPECT_EQ(EndListedProcess(reused, mode), EndNotListed);
    EXPECT_EQ(ExitCodeAfter(child, 300), STILL_ACTIVE) << "the running process was not touched";
    EXPECT_EQ(EndListedProcess(listed, EndMode::Force), Ended);
    EXPECT_EQ(ExitCodeAfter(child, 5000), 1u);
    EXPECT_EQ(EndListedProcess(listed, EndMode::Force), EndNotListed) << "ended meanwhile";
    EXPECT_TRUE(asked.asked.empty());
}

TEST(EndProcess, NoSuchProcessIsAFailure) {
    EXPECT_EQ(EndProcess(0xFFFFFFF0), 0);
    EXPECT_EQ(EndProcess(0), 0);
}

// ---- the child ----

LRESULT CALLBACK ClosingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(kClosedExitCode);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK IgnoringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunChild(const std::string &access, const std::string &onClose) {
    const wchar_t *rules = access == "terminate" ? L"D:(A;;0x100001;;;WD)"
                           : access == "locked"  ? L"D:(A;;0x100000;;;WD)"
                                                 : nullptr;
    if (rules) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules, SDDL_REVISION_1, &sd, nullptr)) return 10;
        GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
        const DWORD set = SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, dacl, nullptr);
        LocalFree(sd);
        if (set != ERROR_SUCCESS) return 11;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = onClose == "closes" ? ClosingProc : IgnoringProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kChildClass;
    RegisterClassW(&wc);
    HWND window = CreateWindowW(kChildClass, L"child", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
    SetTimer(window, 1, 30000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) return kGaveUpExitCode; // never outlive the test by much
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 3 && std::string(argv[1]) == "--child") return RunChild(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
