/*
 * Places every test artefact relative to the folder that holds the test program: that folder's
 * parent is the sandbox root, with the distribution under dist\Norvane and scratch folders under
 * work. ScratchFolder removes and recreates its folder, so a test starts empty even after an
 * earlier run failed, and CopyDistTo and MakeProgramFolder build on it. The file helpers move raw
 * bytes, RunRegistryEditor starts regedit and waits for it, and ScratchKey clears its registry
 * subtree both when it is made and when it is destroyed.
 */
#include "support/test_support.h"
#include "platform/launch.h"
#include "app/paths.h"
#include <gtest/gtest.h>
#include <windows.h>

namespace nvtest {

std::wstring TestBinFolder() {
    return nv::ExecutableFolder();
}

namespace {
// The parent of the test program's folder, so D:\bin gives D:. A path with no backslash comes back
// whole, because find_last_of then yields npos and substr keeps everything.
std::wstring SandboxRoot() {
    std::wstring bin = TestBinFolder();
    return bin.substr(0, bin.find_last_of(L'\\'));
}

// Recursive copy. CreateDirectoryW failing on an existing folder does no harm, because the file
// copies overwrite (FALSE). A failed file copy fails the test and returns from this level only.
void CopyTree(const std::wstring &from, const std::wstring &to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    nv::UniqueFind find(FindFirstFileW((from + L"\\*").c_str(), &data));
    if (!find) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Directory reparse points are neither copied nor followed, so a link loop cannot
            // recurse forever.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                CopyTree(from + L"\\" + name, to + L"\\" + name);
            }
        } else {
            ASSERT_TRUE(CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE));
        }
    } while (FindNextFileW(find.get(), &data));
}
} // namespace

std::wstring DistFolder() {
    return SandboxRoot() + L"\\dist\\Norvane";
}

// Files and reparse points are removed as entries and never entered. DeleteFileW handles files and
// file links, and RemoveDirectoryW runs when that fails on a directory link, so a link's target
// keeps its contents. Clearing the attributes first lets read-only entries go. A missing path is
// ignored.
void RemoveTree(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW data;
    {
        nv::UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &data));
        if (find) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
            } while (FindNextFileW(find.get(), &data));
        }
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

// Gives D:\work\<name> when the tests live in D:\bin. The work root is made on demand.
std::wstring ScratchFolder(const std::wstring &name) {
    const std::wstring root = SandboxRoot() + L"\\work";
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring folder = root + L"\\" + name;
    RemoveTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Widens each byte to one wchar_t, which is exact for the ASCII characters a test name is made of.
std::wstring CurrentTestName() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return std::wstring(name.begin(), name.end());
}

std::wstring ScratchFolderOfTest(const std::wstring &prefix) {
    return ScratchFolder(prefix + CurrentTestName());
}

// CREATE_ALWAYS truncates an existing file. An empty string leaves a zero-length file without any
// WriteFile call. A failure fails the current test through ASSERT_TRUE and returns.
void WriteBytes(const std::wstring &path, const std::string &bytes) {
    nv::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << "cannot create file";
    DWORD written = 0;
    if (!bytes.empty()) {
        ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
}

// A missing or unopenable file reads as an empty string, the same as an empty file. The 64 KiB
// chunk loop ends when ReadFile fails or reports zero bytes, which is its end-of-file answer.
std::string ReadBytes(const std::wstring &path) {
    nv::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read)
        bytes.append(buffer, read);
    return bytes;
}

// FF FE is the little-endian byte-order mark. No terminating NUL is written.
void WriteUtf16File(const std::wstring &path, const std::wstring &text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    WriteBytes(path, bytes);
}

std::wstring CopyDistTo(const std::wstring &name) {
    const std::wstring folder = ScratchFolder(name);
    CopyTree(DistFolder(), folder);
    return folder;
}

std::wstring MakeProgramFolder(const std::wstring &name) {
    const std::wstring folder = ScratchFolder(name);
    CreateDirectoryW((folder + L"\\lang").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\help").c_str(), nullptr);
    CopyFileW((DistFolder() + L"\\lang\\default.lng").c_str(), (folder + L"\\lang\\default.lng").c_str(), FALSE);
    return folder;
}

// Returns static_cast<DWORD>(-1) when no start succeeded and STILL_ACTIVE when the minute passes,
// leaving the process running. Otherwise it returns regedit's exit code. CreateProcessW may write
// into its command line, hence the non-const data() of a local copy.
DWORD RunRegistryEditor(const std::wstring &arguments) {
    const std::wstring program = nv::SystemProgramPath(L"regedit.exe");
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    // Under a loaded parallel run Wine now and then fails to start a program at all: a start is tried three
    // times before it counts as failed (an import run twice writes the same data).
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt) Sleep(200);
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process);
    }
    if (!started) return static_cast<DWORD>(-1);
    // Both handles are closed on every return below.
    nv::UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    return code;
}

// Clears any tree an earlier failed run left behind, then creates the key with full access and
// keeps the handle for get().
ScratchKey::ScratchKey(const std::wstring &name) : path_(L"Software\\NorvaneTest\\" + name) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(), nullptr);
}

// Closes its own handle first, then deletes the whole subtree, including subkeys the test made.
ScratchKey::~ScratchKey() {
    key_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

} // namespace nvtest
