// The install monitor's comparison: what is new since the baseline, written into the Temp work folder.
#include "uninstaller/install_monitor.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "uninstaller/monitor_files.h"
#include <string>
#include <unordered_map>

namespace nv::uninst {

namespace {

// New entries whose path holds one of these are the system's own bookkeeping (or this program's), not the
// installation's.
bool IgnoredNewPath(const std::wstring &path) {
    // The path is folded once so that the three upper-case words match in any letter case; a match
    // anywhere in the path drops the entry, so everything below a folder whose name holds one of
    // them is dropped as well.
    const std::wstring upper = FoldCase(path);
    for (const wchar_t *word : {L"NORVANE", L"SYSTEMINDEX", L"PREFETCH"})
        if (upper.find(word) != std::wstring::npos) return true;
    return false;
}

// A registry line holding either word, in any letter case, never reaches the change file.
bool IgnoredNewKeyLine(std::wstring_view line) {
    const std::wstring upper = FoldCase(std::wstring(line));
    return upper.find(L"SHELLNOROAM") != std::wstring::npos || upper.find(L"SHELL\\BAG") != std::wstring::npos;
}

// Only Stopped makes the callers leave their loops; Skipped has already put an issue into the
// result, and the comparison goes on with the next root.
enum class RootEnd { Compared, Stopped, Skipped, WriteFailed };

// With a baseline, each walked path that the baseline lacks goes to `out`; when the root was
// absent at baseline time, `baseline` stays empty, so every entry under it counts as new.
RootEnd CompareTree(const std::wstring &root, const std::wstring &baselineFile, bool absentBefore,
                    const MonitorRun &run, LineWriter &out, CompareResult &result) {
    BaselineLines baseline;
    if (!absentBefore) {
        if (!PathExists(baselineFile)) {
            result.issues.push_back({RootProblem::MissingBaseline, root});
            return RootEnd::Skipped;
        }
        // The prefix makes the load refuse a file written for another root: for "C:\Apps", every
        // line must begin with "C:\Apps\" in any letter case.
        if (!baseline.Load(baselineFile, root + L"\\")) {
            result.issues.push_back({RootProblem::BadBaseline, root});
            return RootEnd::Skipped;
        }
    } else if (IsDirectoryPath(root) && !IgnoredNewPath(root)) {
        // The folder was made since the baseline: it is new itself, and so is all it holds.
        out.Line(root);
        ++result.newFiles;
    }
    // The data folder is passed as the folder to skip, so this program's own files are never
    // listed as new.
    const TreeWalkEnd end = WalkWatchedTree(root, run.dataFolder, run.stopRequested, [&](const std::wstring &path) {
        // Contains moves a cursor through the baseline, so the walk must meet entries in the order
        // the baseline lists them for the quick match to hold.
        if (baseline.Contains(path) || IgnoredNewPath(path)) return;
        out.Line(path);
        ++result.newFiles;
    });
    if (end == TreeWalkEnd::Stopped) return RootEnd::Stopped;
    // A root that is missing now is only an issue when a baseline was taken of it; a folder that
    // was absent then and is still absent gives nothing.
    if (end == TreeWalkEnd::RootGone && !absentBefore) result.issues.push_back({RootProblem::RootGone, root});
    return RootEnd::Compared;
}

// The walk's lines carry no hive name, so the baseline is loaded with the bare path as its prefix.
// The hive name is put back when writing: key line "Software\App\Sub\" becomes
// "[<rootName>\Software\App\Sub\]", and value line "Software\App\]Ver" becomes
// "[<rootName>\Software\App\]Ver".
RootEnd CompareKey(const std::wstring &keyText, const std::wstring &baselineFile, const MonitorRun &run,
                   LineWriter &out, CompareResult &result) {
    HKEY root = nullptr;
    std::wstring rootName, path;
    if (!SplitMonitorKey(keyText, root, rootName, path)) return RootEnd::Compared; // nothing was watched there
    BaselineLines baseline;
    if (!PathExists(baselineFile)) {
        result.issues.push_back({RootProblem::MissingBaseline, keyText});
        return RootEnd::Skipped;
    }
    if (!baseline.Load(baselineFile, path)) {
        result.issues.push_back({RootProblem::BadBaseline, keyText});
        return RootEnd::Skipped;
    }
    const std::wstring prefix = L"[" + rootName + L"\\";
    const bool completed = WalkWatchedKey(root, path, run.stopRequested, [&](std::wstring_view line, bool isKey) {
        if (baseline.Contains(line) || IgnoredNewKeyLine(line)) return;
        out.Line(prefix, line, isKey ? L"]" : L"");
        ++result.newRegistry;
    });
    return completed ? RootEnd::Compared : RootEnd::Stopped;
}

// Only files directly in the folder are deleted; subfolders and their content stay, and failed
// deletions are ignored. Names are gathered first, so no file is removed while the search is still
// open.
void EmptyFolder(const std::wstring &folder) {
    WIN32_FIND_DATAW data;
    UniqueFind find(
        FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!find) return;
    std::vector<std::wstring> files;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + L"\\" + data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    for (const std::wstring &file : files)
        DeleteFileW(file.c_str());
}

} // namespace

// Both CR and LF end a line, and empty lines are dropped, so "a\r\nb\n" gives "a" and "b". The
// views point into `text`, which must outlive them.
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != L'\r' && text[i] != L'\n') continue;
        if (i > start) lines.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

// The file is raw UTF-16LE, so a file with an odd byte count is refused. The old views, cursor and
// index are cleared because they pointed into the text being replaced.
bool BaselineLines::Load(const std::wstring &file, const std::wstring &prefix) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes) || bytes.size() % 2 != 0) return false;
    text_.assign(bytes.size() / 2, L'\0');
    // Each pair of bytes becomes one two-byte wchar_t unit in file order; the size check above
    // keeps the copy within `text_`.
    if (!bytes.empty()) memcpy(text_.data(), bytes.data(), bytes.size());
    lines_ = SplitLines(text_);
    cursor_ = 0;
    hashed_ = false;
    index_.clear();
    // Every line of a root's baseline lies below that root: a file written for another root, or one that is
    // not this program's text at all, would make every entry look new.
    for (std::wstring_view line : lines_)
        if (line.size() <= prefix.size() || !EqualsNoCase(line.substr(0, prefix.size()), prefix)) return false;
    return true;
}

// When the baseline lines are a, b, c and the walk meets a, c, b: a matches at the cursor (cursor
// 1); c misses, so the index is built once and the cursor jumps to 3; b then misses the end, is
// found at 1, and the cursor becomes 2. Duplicate lines keep the first index, and a line can match
// more than once.
bool BaselineLines::Contains(std::wstring_view line) {
    // Both walks list the same tree in the same order, so the next baseline line is nearly always the one.
    if (cursor_ < lines_.size() && lines_[cursor_] == line) {
        ++cursor_;
        return true;
    }
    if (!hashed_) {
        index_.reserve(lines_.size());
        for (size_t i = 0; i < lines_.size(); ++i)
            index_.emplace(lines_[i], i);
        hashed_ = true;
    }
    const auto found = index_.find(line);
    if (found == index_.end()) return false;
    cursor_ = found->second + 1;
    return true;
}

// Drives come first, then ticked folders, then ticked keys, and all of them share the two writers.
// A stop at any root throws away Temp. File-change rows go to one file and registry rows to the
// other.
CompareResult CompareWithBaseline(const MonitorScope &scope, const MonitorRun &run) {
    CompareResult result;
    FILETIME taken{};
    if (!BaselineTime(run.dataFolder, taken)) {
        result.end = MonitorEnd::NoBaseline;
        return result;
    }
    // A failure to create the folder is ignored, since the folder may already exist; emptying it
    // clears change and copy files left over from an earlier run.
    const std::wstring temp = run.dataFolder + kTempFolderName;
    CreateDirectoryW(temp.c_str(), nullptr);
    EmptyFolder(temp);
    LineWriter files, keys;
    if (!files.Open(temp + L"\\" + kFileChanges, false) || !keys.Open(temp + L"\\" + kRegistryChanges, false)) {
        result.end = MonitorEnd::WriteFailed;
        return result;
    }
    auto step = [&](const std::wstring &shown) {
        if (run.step) run.step(shown);
    };
    // `end` carries across the three loops, so a stop during the drives also skips the folders and
    // the keys.
    RootEnd end = RootEnd::Compared;
    for (const std::wstring &drive : scope.drives) {
        step(drive);
        // Drives are never treated as absent before, and the baseline file is named by the first
        // character of the drive text.
        end = CompareTree(drive, run.dataFolder + DriveBaselineName(drive[0]), false, run, files, result);
        if (end == RootEnd::Stopped) break;
    }
    size_t number = 0;
    for (const RuleRow &folder : scope.folders) {
        if (end == RootEnd::Stopped) break;
        if (!folder.ticked) continue;
        // Only ticked rows take a number: when the second row is unticked, the third row reads
        // folder baseline 1.
        const size_t n = number++;
        const std::wstring root = WithoutTrailingBackslash(folder.text);
        step(root);
        const bool absentBefore = PathExists(run.dataFolder + FolderAbsentName(n));
        end = CompareTree(root, run.dataFolder + FolderBaselineName(n), absentBefore, run, files, result);
    }
    number = 0;
    for (const RuleRow &key : scope.keys) {
        if (end == RootEnd::Stopped) break;
        if (!key.ticked) continue;
        step(key.text);
        end = CompareKey(key.text, run.dataFolder + RegistryBaselineName(number++), run, keys, result);
    }
    const bool written = files.Close() && keys.Close();
    // On a stop the partial change files are discarded with Temp, and the result says Stopped
    // whatever the write outcome was.
    if (end == RootEnd::Stopped) {
        RemoveTempFolder(run.dataFolder);
        result.end = MonitorEnd::Stopped;
        return result;
    }
    // Each start-up file is compared only when it exists now and its ".pnt" copy exists in the
    // data folder. It is copied to ".dog" in Temp, and its added lines go to ".chn". A failure
    // marks WriteFailed but the other files are still compared.
    if (scope.systemFiles) {
        for (const StartupFile &startup : StartupFiles()) {
            const std::wstring found = FindStartupFile(startup.name);
            const std::wstring before = run.dataFolder + startup.stem + L".pnt";
            if (found.empty() || !PathExists(before)) continue;
            const std::wstring copy = temp + L"\\" + startup.stem + L".dog";
            if (!CopyFileW(found.c_str(), copy.c_str(), FALSE) ||
                !LineDiff(before, copy, temp + L"\\" + startup.stem + L".chn"))
                result.end = MonitorEnd::WriteFailed;
        }
    }
    // A failed change-file write is reported even when the start-up comparison went well;
    // otherwise `result.end` keeps its initial value.
    if (!written) result.end = MonitorEnd::WriteFailed;
    return result;
}

// Lines are counted, not aligned: each earlier line cancels one equal current line, wherever it
// stands. With "a\nb" before and "b\na\na" now, b and the first a are cancelled and one "a" is
// written. The bytes are copied without re-encoding, each followed by CR LF.
bool LineDiff(const std::wstring &older, const std::wstring &current, const std::wstring &output) {
    std::string before, after;
    // The result is ignored on purpose: `before` then stays empty.
    ReadWholeFile(older, before); // a missing older copy: every line is new
    if (!ReadWholeFile(current, after)) return false;
    auto lines = [](const std::string &bytes) {
        std::vector<std::string_view> result;
        size_t start = 0;
        // Lines split at LF with one trailing CR removed; empty middle lines stay, and a last line
        // without LF counts only when it is not empty. So "x\r\n\r\ny" gives "x", "", "y", and
        // "x\n" gives only "x".
        for (size_t i = 0; i <= bytes.size(); ++i) {
            if (i < bytes.size() && bytes[i] != '\n') continue;
            std::string_view line(bytes.data() + start, i - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (i < bytes.size() || !line.empty()) result.push_back(line);
            start = i + 1;
        }
        return result;
    };
    // Each line of the older copy matches one line of the current file, wherever it now stands.
    std::unordered_map<std::string_view, size_t> left;
    for (std::string_view line : lines(before))
        ++left[line];
    std::string added;
    for (std::string_view line : lines(after)) {
        auto found = left.find(line);
        if (found != left.end() && found->second > 0) {
            --found->second;
            continue;
        }
        added.append(line).append("\r\n");
    }
    // CREATE_ALWAYS replaces an earlier output file; with nothing added, the result is an empty
    // file, and that counts as success.
    UniqueFile file(
        CreateFileW(output.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && (added.empty() ||
                    (WriteFile(file.get(), added.data(), static_cast<DWORD>(added.size()), &written, nullptr) &&
                     written == added.size()));
}

// Only files are deleted before the folder, so a Temp that holds a subfolder is not removed; the
// result is not checked.
void RemoveTempFolder(const std::wstring &dataFolder) {
    const std::wstring temp = dataFolder + kTempFolderName;
    EmptyFolder(temp);
    RemoveDirectoryW(temp.c_str());
}

} // namespace nv::uninst
