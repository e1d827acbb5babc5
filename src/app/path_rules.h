// The string rules the registry checks share, and that the uninstaller and the status meter use too:
// which registry strings name a file, how such a string is cut down to the file, and when that file is
// truly gone.
#pragma once
#include "app/rule_list.h"
#include <windows.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nv {

// The text holds ":\" and exactly one colon.
bool HasSingleDriveColon(std::wstring_view text);

// Cuts a registry string down to the file it refers to (in place). True when the result is a candidate
// path. A string holding one of the ticked file exclusions is never a candidate.
bool ExtractFilePath(std::wstring &text, const ExclusionSet &fileExclusions);
bool ExtractFilePath(std::wstring &text);

// What a path test found.
enum class PathState {
    Present,
    Missing, // not found, on a local fixed volume that is there
    Unknown, // anything else: a network or absent drive, no access, a name that does not fit
};
// Tests the path as given, without " (x86)", and with the system folder in its 32-bit and 64-bit forms;
// Present when any form exists, Missing only when every form is not found on a present fixed volume.
PathState ProbePath(std::wstring_view path);
// True only when the path is truly gone (ProbePath says Missing). The path is not modified.
bool IsPathMissing(std::wstring_view path);

// The volumes on which a path that is not found counts as missing.
enum class JudgedVolumes {
    Fixed,     // local fixed volumes only
    Answering, // also removable and network volumes that answer now; a drive without its medium or a share
               // that does not answer stays unknown
};

// Remembers what the disk said about each text during one scan: registry strings name the same few files
// thousands of times.
class PathProbeCache {
public:
    explicit PathProbeCache(JudgedVolumes judged = JudgedVolumes::Fixed) : judged_(judged) {}
    PathState Probe(std::wstring_view path); // as ProbePath
    bool IsFile(std::wstring_view path);     // a file (not a folder) in one of the forms ProbePath tests

private:
    int Find(std::wstring_view path);
    bool Answers(const std::wstring &root);
    JudgedVolumes judged_;
    std::unordered_map<std::wstring, int> found_;
    std::unordered_map<std::wstring, bool> answering_; // by volume root, folded
};

// A file reference taken from a registry string: `cut` is what ExtractFilePath left of `original`. It is
// missing only when the cut path is missing and no other reading of the string names a file that exists:
// neither the whole string (without quotes) nor any part of it that ends at a blank (alone or with
// ".exe"), as the system resolves an unquoted command line. A folder is no such reading.
bool IsReferenceMissing(std::wstring_view original, std::wstring_view cut, PathProbeCache *cache = nullptr);

// Letters of the local fixed drives, upper case ("C" for a system with drive C: only).
std::wstring FixedDriveLetters();
// The path's first character is one of the letters (either case).
bool OnDriveOf(std::wstring_view path, std::wstring_view letters);

} // namespace nv
