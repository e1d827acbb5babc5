// What the install monitor's baseline, comparison and records share: the text file writer and reader of
// their UTF-16LE line files, and the two walks whose lines both halves must form alike.
#pragma once
#include "platform/handles.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nv::uninst {

// A watched folder as the walks and the baseline names take it: without a trailing backslash.
std::wstring WithoutTrailingBackslash(std::wstring path);

// Writes UTF-16LE lines, each ended by CR LF, without a byte-order mark, through a buffer.
class LineWriter {
public:
    bool Open(const std::wstring &path, bool append);
    void Line(std::wstring_view a, std::wstring_view b = {}, std::wstring_view c = {});
    bool Close(); // false when anything could not be written
    size_t lines() const { return lines_; }

private:
    bool Flush();
    UniqueFile file_;
    std::wstring buffer_;
    size_t lines_ = 0;
    bool ok_ = false;
};

// The whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::wstring &path, std::string &bytes);
// A change or baseline file as text: UTF-16LE as it is (a byte-order mark dropped), or, when the platform's
// text test finds no UTF-16, converted from the system code page.
std::wstring DecodeLineFile(const std::string &bytes);
// Writes the lines (UTF-16LE, CR LF) as the whole file; an empty list removes the file.
bool RewriteLineFile(const std::wstring &path, const std::vector<std::wstring> &lines);

// Walks a watched folder tree or drive and hands each entry's full path to `visit` in breadth-first order.
// Links are reported and not entered; "LCU", "winsxs" and names holding "recycle" are passed over, and so is
// `skipFolder` (the program's data folder). Returns false when stopped.
enum class TreeWalkEnd { Completed, Stopped, RootGone };
TreeWalkEnd WalkWatchedTree(const std::wstring &root, const std::wstring &skipFolder,
                            const std::function<bool()> &stopRequested,
                            const std::function<void(const std::wstring &path)> &visit);

// Walks a watched key breadth-first (64-bit view, keys opened as themselves so that a link is listed and
// never entered, subkeys named like "WOW6432Node" left out) and hands each line to `visit`: for each key
// its value lines (key path with its trailing "\", "]", value name; default values left out), then its
// subkey lines (key path, subkey name, "\"). Returns false when stopped.
bool WalkWatchedKey(HKEY root, const std::wstring &path, const std::function<bool()> &stopRequested,
                    const std::function<void(std::wstring_view line, bool isKey)> &visit);

} // namespace nv::uninst
