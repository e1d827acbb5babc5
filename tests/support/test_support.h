// Helpers shared by the test programs: scratch folders in the sandbox drive, files in the encodings the
// program uses, and a scratch registry key.
#pragma once
#include "platform/handles.h"
#include <string>
#include <vector>

namespace nvtest {

// The sandbox drive's folder that the test programs live in (D:\bin) and its siblings.
std::wstring TestBinFolder();
std::wstring DistFolder(); // the built distribution folder (read it, never change it)

// A fresh, empty folder D:\work\<name>, removed first when it exists.
std::wstring ScratchFolder(const std::wstring &name);
// The running test's name.
std::wstring CurrentTestName();
// A fresh scratch folder named by the prefix and the running test's name.
std::wstring ScratchFolderOfTest(const std::wstring &prefix);
void RemoveTree(const std::wstring &path); // for scratch folders only; does not follow links

// Files: bytes, UTF-16LE with BOM, and a copy of the distribution folder as a program folder.
void WriteBytes(const std::wstring &path, const std::string &bytes);
std::string ReadBytes(const std::wstring &path);
void WriteUtf16File(const std::wstring &path, const std::wstring &text);
// Copies the distribution folder (program, settings, language file, folders) into a scratch folder.
std::wstring CopyDistTo(const std::wstring &name);
// A program folder for in-process tests: lang\default.lng from the distribution and no settings file.
std::wstring MakeProgramFolder(const std::wstring &name);

// Runs Registry Editor (by its full path) with the arguments and waits for it: "/e file key" exports in
// its Unicode format, "/s file" imports. Its exit code, or STILL_ACTIVE when it did not end in a minute.
DWORD RunRegistryEditor(const std::wstring &arguments);

// HKCU\Software\NorvaneTest\<name>, deleted before and after the test.
class ScratchKey {
public:
    explicit ScratchKey(const std::wstring &name);
    ~ScratchKey();
    HKEY get() const { return key_.get(); }
    const std::wstring &path() const { return path_; }

private:
    std::wstring path_;
    nv::UniqueKey key_;
};

} // namespace nvtest
