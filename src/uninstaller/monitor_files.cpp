/*
 * Provides the line files and walks that the install monitor's baselines and comparisons share.
 * LineWriter collects UTF-16LE lines in a buffer, writes it whenever it reaches 128K characters,
 * and keeps the first failed write until Close reports it. ReadWholeFile and DecodeLineFile bring
 * such files back as text, and RewriteLineFile writes a list back, or deletes the file when the
 * list is empty. WalkWatchedTree and WalkWatchedKey produce the lines that are compared with the
 * baseline, so their path forms and their order decide what counts as unchanged.
 */
#include "uninstaller/monitor_files.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/tree_walk.h"
#include <deque>

namespace nv::uninst {

namespace {

// The limit counts characters. Open reserves 1024 more, so the line that crosses the limit usually
// needs no reallocation.
constexpr size_t kWriteBufferChars = 128 * 1024;

// Whether `text` holds `upperWord` (given in upper case) in any letter case, without a copy of the text.
bool HoldsNoCase(std::wstring_view text, std::wstring_view upperWord) {
    // Each character of the text is folded and compared with the upper-case word at every start
    // position; "$Recycle.Bin" holds "RECYCLE".
    if (upperWord.size() > text.size()) return false;
    for (size_t at = 0; at + upperWord.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < upperWord.size() && FoldCase(text[at + i]) == upperWord[i])
            ++i;
        if (i == upperWord.size()) return true;
    }
    return false;
}

} // namespace

std::wstring WithoutTrailingBackslash(std::wstring path) {
    // At least one character is kept: "C:\Apps\\" becomes "C:\Apps", "C:\" becomes "C:", and "\"
    // stays as it is.
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return path;
}

bool LineWriter::Open(const std::wstring &path, bool append) {
    // Appending opens or creates the file and writes at its end; otherwise any existing file is
    // truncated. Sharing is 0, so no other handle can open the file while it is open here.
    file_.reset(CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, 0, nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ok_ = static_cast<bool>(file_);
    buffer_.clear();
    buffer_.reserve(kWriteBufferChars + 1024);
    lines_ = 0;
    return ok_;
}

void LineWriter::Line(std::wstring_view a, std::wstring_view b, std::wstring_view c) {
    // Parts are joined with no escaping, so a part holding CR or LF would read back as more than
    // one line.
    buffer_.append(a).append(b).append(c).append(L"\r\n");
    ++lines_;
    if (buffer_.size() >= kWriteBufferChars) Flush();
}

bool LineWriter::Flush() {
    // After a failed write `ok_` stays false: later flushes drop their buffer without writing, and
    // Close returns false.
    if (!ok_ || !file_) return false;
    const DWORD cb = static_cast<DWORD>(buffer_.size() * sizeof(wchar_t));
    DWORD written = 0;
    if (cb && (!WriteFile(file_.get(), buffer_.data(), cb, &written, nullptr) || written != cb)) ok_ = false;
    buffer_.clear();
    return ok_;
}

bool LineWriter::Close() {
    const bool ok = Flush();
    file_.reset();
    return ok;
}

bool ReadWholeFile(const std::wstring &path, std::string &bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // Sizes above 2^31-1 bytes are refused, so the size fits the single ReadFile call and the int
    // casts made by DecodeLineFile. An empty file succeeds with no bytes.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    return bytes.empty() || (ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                             read == bytes.size());
}

std::wstring DecodeLineFile(const std::string &bytes) {
    if (bytes.empty()) return {};
    // An odd byte count is never taken as UTF-16. Otherwise IsTextUnicode decides, or a leading FF
    // FE pair does. A three-byte ANSI line such as "C:\" goes through the system code page.
    int tests = IS_TEXT_UNICODE_UNICODE_MASK;
    const bool unicode =
        bytes.size() % 2 == 0 && (IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), &tests) ||
                                  (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                                   static_cast<unsigned char>(bytes[1]) == 0xFE));
    if (unicode) {
        std::wstring text(bytes.size() / 2, L'\0');
        memcpy(text.data(), bytes.data(), bytes.size());
        if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
        return text;
    }
    const int cch = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(cch > 0 ? cch : 0), L'\0');
    if (cch > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), cch);
    return text;
}

bool RewriteLineFile(const std::wstring &path, const std::vector<std::wstring> &lines) {
    // An empty list deletes the file, and a file already missing counts as success.
    if (lines.empty()) return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    LineWriter writer;
    if (!writer.Open(path, false)) return false;
    for (const std::wstring &line : lines)
        writer.Line(line);
    return writer.Close();
}

TreeWalkEnd WalkWatchedTree(const std::wstring &root, const std::wstring &skipFolder,
                            const std::function<bool()> &stopRequested,
                            const std::function<void(const std::wstring &path)> &visit) {
    // Trailing backslashes are removed so that the skipped folder compares equal to the walk's
    // full path, in any letter case and for folders only.
    std::wstring skip = skipFolder;
    while (!skip.empty() && skip.back() == L'\\')
        skip.pop_back();
    if (IsDriveRoot(root)) {
        // A drive that is gone cannot be listed: tell it apart from an empty drive.
        const std::wstring listing = root.substr(0, 2) + L"\\*";
        WIN32_FIND_DATAW data;
        UniqueFind probe(FindFirstFileExW(listing.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
        if (!probe && GetLastError() != ERROR_FILE_NOT_FOUND) return TreeWalkEnd::RootGone;
    }
    WalkOptions options;
    options.stopRequested = stopRequested;
    bool stopped = false;
    const WalkEnd end = WalkTree(root, options, [&](const WalkEntry &entry) {
        if (stopRequested && stopRequested()) {
            stopped = true;
            return WalkAction::Stop;
        }
        if (SkippedAlways(entry.name) || HoldsNoCase(entry.name, L"RECYCLE")) return WalkAction::SkipFolder;
        if (entry.IsFolder() && !skip.empty() && EqualsNoCase(entry.path, skip)) return WalkAction::SkipFolder;
        visit(entry.path);
        return WalkAction::Continue;
    });
    // A stop counts whether this callback saw it or WalkTree ended on its own check.
    if (end == WalkEnd::RootRefused) return TreeWalkEnd::RootGone;
    return stopped || end == WalkEnd::Stopped ? TreeWalkEnd::Stopped : TreeWalkEnd::Completed;
}

bool WalkWatchedKey(HKEY root, const std::wstring &path, const std::function<bool()> &stopRequested,
                    const std::function<void(std::wstring_view line, bool isKey)> &visit) {
    // The queue holds key paths ending in "\", and the name buffer is reused for every key. With
    // key path "Software\App\", value Ver gives "Software\App\]Ver", and subkey Sub gives
    // "Software\App\Sub\", which is queued.
    std::deque<std::wstring> queue{path};
    std::vector<wchar_t> name(256);
    std::wstring line;
    while (!queue.empty()) {
        const std::wstring keyPath = std::move(queue.front());
        queue.pop_front();
        if (stopRequested && stopRequested()) return false;
        UniqueKey key = OpenRegKeyItself(root, keyPath, KEY_READ | KEY_WOW64_64KEY);
        if (!key) continue;
        const std::optional<RegKeyCounts> counts = QueryRegKeyCounts(key.get());
        if (!counts) continue;
        // The longest-name counts exclude the terminating null, hence the added one.
        const size_t cchLongest = std::max(counts->cchMaxSubkeyName, counts->cchMaxValueName) + 1;
        if (name.size() < cchLongest) name.resize(cchLongest);
        bool isLink = false;
        for (DWORD index = 0; index < counts->values; ++index) {
            if (stopRequested && stopRequested()) return false;
            DWORD cchName = static_cast<DWORD>(name.size());
            DWORD type = REG_NONE;
            LSTATUS rc = RegEnumValueW(key.get(), index, name.data(), &cchName, nullptr, &type, nullptr, nullptr);
            if (rc == ERROR_MORE_DATA && name.size() < 32768) {
                name.resize(32768);
                // At index 0 the decrement wraps the DWORD, and the loop's increment brings it
                // back to 0, so the same entry is read again with the larger buffer. Any other
                // error ends that key's listing.
                --index;
                continue;
            }
            if (rc != ERROR_SUCCESS) break;
            if (type == REG_LINK) isLink = true;
            if (cchName == 0) continue;
            line.assign(keyPath).push_back(L']');
            line.append(name.data(), cchName);
            visit(line, false);
        }
        // A key with any REG_LINK value counts as a link.
        if (isLink) continue; // a link opened as itself lists nothing below it, and is never followed
        for (DWORD index = 0; index < counts->subkeys; ++index) {
            DWORD cchName = static_cast<DWORD>(name.size());
            LSTATUS rc = RegEnumKeyExW(key.get(), index, name.data(), &cchName, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_MORE_DATA && name.size() < 32768) {
                name.resize(32768);
                --index;
                continue;
            }
            if (rc != ERROR_SUCCESS) break;
            const std::wstring_view subkey(name.data(), cchName);
            // A subkey whose name holds "WOW6432NODE" in any letter case is left out, together
            // with everything below it.
            if (HoldsNoCase(subkey, L"WOW6432NODE")) continue;
            line.assign(keyPath).append(subkey).push_back(L'\\');
            visit(line, true);
            queue.push_back(line);
        }
    }
    return true;
}

} // namespace nv::uninst
