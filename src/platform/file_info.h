// What the program shows about a program file: the strings of its version resource and its small icon,
// each file's icon loaded once into one image list. Used by the startup list, the services and the
// software lists.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <unordered_map>

namespace nv {

struct VersionStrings {
    std::wstring description; // "FileDescription"
    std::wstring company;     // "CompanyName"
};
// The strings of the first language and code page a file's version resource lists; empty without one.
VersionStrings ReadVersionStrings(const std::wstring &file);

// The shell's small icon of a file (the caller destroys it); nullptr when the file has none or is missing.
// Any thread may call it; it needs COM on that thread.
HICON LoadSmallFileIcon(const std::wstring &file);

// Each file's small icon once in an image list the cache does not own. Paths are compared without regard
// to case. Used on the thread that owns the list showing the images.
class FileIconCache {
public:
    explicit FileIconCache(HIMAGELIST images = nullptr) : images_(images) {}
    void Attach(HIMAGELIST images);
    HIMAGELIST Images() const { return images_; }
    // The image of the file, loading its icon the first time; -1 when it has none.
    int IndexOf(const std::wstring &file);
    // The image of the file when it is known already (-1 when known to have none); nothing when not asked yet.
    bool Find(const std::wstring &file, int &index) const;
    // Keeps an icon loaded elsewhere (a worker) as the file's image and destroys it; a file already known
    // keeps its first image.
    int Add(const std::wstring &file, HICON icon);
    size_t size() const { return indexes_.size(); }

private:
    static std::wstring Key(const std::wstring &file);
    HIMAGELIST images_ = nullptr;
    std::unordered_map<std::wstring, int> indexes_;
};

// The text with its environment strings ("%SystemDrive%") expanded; the text as it stands when that fails.
std::wstring ExpandEnvironmentText(const std::wstring &text);

// The program file a command names: a leading quote dropped, cut after ".exe", environment variables
// expanded when it starts with "%", otherwise started at the drive letter before ":\".
std::wstring CommandToFilePath(const std::wstring &command);
// The program file a command names, looked up along the search path when it has no folder; the command's
// program part as it stands when the search fails.
std::wstring ProgramFileOf(const std::wstring &command);

} // namespace nv
