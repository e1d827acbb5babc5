#include "app/path_rules.h"
#include "platform/strings.h"
#include <algorithm>
#include <functional>

namespace nv {

namespace {

constexpr DWORD kExpandChars = 1000;

size_t FindNoCase(std::wstring_view text, std::wstring_view what) {
    if (what.empty() || text.size() < what.size()) return std::wstring_view::npos;
    for (size_t i = 0; i + what.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < what.size() && FoldCase(text[i + j]) == FoldCase(what[j]))
            ++j;
        if (j == what.size()) return i;
    }
    return std::wstring_view::npos;
}

bool StartsNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

wchar_t At(std::wstring_view text, size_t index) {
    return index < text.size() ? text[index] : L'\0';
}

bool IsSeparator(wchar_t c) {
    return c == L' ' || c == L'/' || c == L';' || c == L'[' || c == L'\\';
}

bool IsDrivePath(std::wstring_view text) {
    return text.size() >= 3 && text[1] == L':' && text[2] == L'\\';
}

void CutAt(std::wstring &text, size_t index) {
    if (index < text.size()) text.resize(index);
}

// The drive types change seldom; a scan asks for thousands of paths.
bool IsFixedDriveLetter(wchar_t letter) {
    thread_local std::wstring letters;
    thread_local ULONGLONG readAt = 0;
    const ULONGLONG now = GetTickCount64();
    if (readAt == 0 || now - readAt > 5000) {
        letters = FixedDriveLetters();
        readAt = now;
    }
    return letters.find(FoldCase(letter)) != std::wstring::npos;
}

// What one probe found: a file, a folder, nothing on a volume that can be judged, or nothing judgeable.
enum class Found { File, Folder, Nothing, Unknown };

// Tells whether a volume other than a local fixed one may be judged, by its root ("E:\\" or
// "\\\\server\\share\\"); null: none may.
using VolumeJudge = std::function<bool(const std::wstring &root)>;

// The root of a UNC path ("\\server\share\" of "\\server\share\x.exe"), or empty.
std::wstring UncRoot(std::wstring_view rest) {
    const size_t server = rest.find(L'\\');
    if (server == 0 || server == std::wstring_view::npos) return {};
    const size_t share = rest.find(L'\\', server + 1);
    if (share == server + 1) return {};
    return L"\\\\" + std::wstring(rest.substr(0, share == std::wstring_view::npos ? rest.size() : share)) + L"\\";
}

Found ProbeOneForm(const std::wstring &form, const VolumeJudge *other) {
    std::wstring_view rest = form;
    std::wstring uncRoot;
    if (StartsNoCase(rest, L"\\\\?\\")) {
        rest.remove_prefix(4);
        if (StartsNoCase(rest, L"UNC\\")) uncRoot = UncRoot(rest.substr(4));
    } else if (StartsNoCase(rest, L"\\\\")) {
        uncRoot = UncRoot(rest.substr(2));
    }
    // Only a path on a volume that is there can be judged: a local fixed one always; a network share that
    // may be offline or a removable drive that may come back only when asked for and answering now.
    if (!uncRoot.empty()) {
        if (!other || !(*other)(uncRoot)) return Found::Unknown;
    } else if (!IsDrivePath(rest)) {
        return Found::Unknown;
    } else if (!IsFixedDriveLetter(rest[0])) {
        if (!other || !(*other)(std::wstring(rest.substr(0, 3)))) return Found::Unknown;
    }
    if (const DWORD attributes = GetFileAttributesW(form.c_str()); attributes != INVALID_FILE_ATTRIBUTES)
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? Found::Folder : Found::File;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::Nothing : Found::Unknown;
}

// A removable or network volume that answers now: its root can be read. Never a critical-error box for a
// drive without its medium.
bool RemovableOrNetworkAnswers(const std::wstring &root) {
    if (root.size() == 3) {
        const UINT type = GetDriveTypeW(root.c_str());
        if (type != DRIVE_REMOVABLE && type != DRIVE_REMOTE) return false;
    }
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    const DWORD attributes = GetFileAttributesW(root.c_str());
    SetThreadErrorMode(previous, nullptr);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Folder(UINT (*query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH] = {};
    const UINT cch = query(buffer, MAX_PATH);
    return cch && cch < MAX_PATH ? std::wstring(buffer, cch) : std::wstring();
}

UINT SystemFolder(LPWSTR buffer, UINT cch) {
    return GetSystemDirectoryW(buffer, cch);
}
UINT Wow64Folder(LPWSTR buffer, UINT cch) {
    return GetSystemWow64DirectoryW(buffer, cch);
}

// The forms a path may take for a 32-bit and a 64-bit program: with and without " (x86)", the system
// folder as the 64-bit and the 32-bit one, and "Sysnative" (a 32-bit program's name for the 64-bit system
// folder) as the system folder.
std::vector<std::wstring> PathForms(const std::wstring &path) {
    std::vector<std::wstring> forms{path};
    if (const size_t x86 = FindNoCase(path, L" (x86)"); x86 != std::wstring::npos)
        forms.push_back(path.substr(0, x86) + path.substr(x86 + 6));
    static const std::wstring system = Folder(SystemFolder), wow64 = Folder(Wow64Folder);
    const size_t count = forms.size();
    for (size_t i = 0; i < count; ++i) {
        const std::wstring form = forms[i]; // a copy: the list grows below
        if (!system.empty() && !wow64.empty() && StartsNoCase(form, system + L"\\"))
            forms.push_back(wow64 + form.substr(system.size()));
        if (const size_t native = FindNoCase(form, L"\\Sysnative\\"); native != std::wstring::npos && !system.empty())
            forms.push_back(system + form.substr(native + 10));
    }
    return forms;
}

} // namespace

bool HasSingleDriveColon(std::wstring_view text) {
    const size_t first = text.find(L':');
    return text.find(L":\\") != std::wstring_view::npos && first == text.rfind(L':');
}

bool ExtractFilePath(std::wstring &text, const ExclusionSet &fileExclusions) {
    if (fileExclusions.Excludes(text)) return false;
    if (StartsNoCase(text, L"rundll32 ")) text.erase(0, 9);
    if (const size_t comma = text.find(L','); comma != std::wstring::npos) {
        text.resize(comma);
        if (comma <= 8) return false;
    }
    if (!text.empty() && text[0] == L'@') text.erase(0, 1);
    if (!text.empty() && text[0] == L'"') {
        text.erase(0, 1);
        const size_t quote = text.find(L'"');
        if (quote == std::wstring::npos) return false;
        text.resize(quote);
    }
    if (FindNoCase(text, L"file://") != std::wstring::npos && text.size() > 11) text.erase(0, 7);
    CutAt(text, text.find(L'*'));
    CutAt(text, text.find(L'|'));

    size_t at = FindNoCase(text, L".mui[");
    if (at != std::wstring::npos && IsDrivePath(text)) {
        text.resize(at + 4);
        return true;
    }
    at = FindNoCase(text, L".mui");
    if (at != std::wstring::npos && IsSeparator(At(text, at + 4))) text.resize(at + 4);
    for (const wchar_t *extension : {L".exe", L".dll"}) {
        at = FindNoCase(text, std::wstring(extension) + L".");
        if (at != std::wstring::npos && IsDrivePath(text)) {
            text.resize(at + 4);
            return true;
        }
        at = FindNoCase(text, extension);
        if (at != std::wstring::npos && IsSeparator(At(text, at + 4))) {
            text.resize(at + 4);
            return true;
        }
    }
    for (const wchar_t *extension : {L".ocx", L".sys", L".ini"}) {
        at = FindNoCase(text, extension);
        if (at == std::wstring::npos) continue;
        if (IsSeparator(At(text, at + 4))) text.resize(at + 4);
        return true;
    }
    CutAt(text, text.find(L';'));
    return text.find(L'/') == std::wstring::npos;
}

bool ExtractFilePath(std::wstring &text) {
    return ExtractFilePath(text, ExclusionSet({}));
}

namespace {

// Every form of the path: a file in any form wins, then a folder; nothing only when every form was judged.
Found ProbeForms(std::wstring_view path, const VolumeJudge *other = nullptr) {
    if (path.empty() || path.size() >= kExpandChars || path.find(L'\0') != std::wstring_view::npos)
        return Found::Unknown;
    const std::wstring given(path);
    wchar_t expanded[kExpandChars];
    const DWORD cch = ExpandEnvironmentStringsW(given.c_str(), expanded, kExpandChars);
    if (cch == 0 || cch > kExpandChars) return Found::Unknown;
    Found found = Found::Nothing;
    for (const std::wstring &form : PathForms(expanded)) {
        const Found one = ProbeOneForm(form, other);
        if (one == Found::File) return Found::File;
        if (one == Found::Folder || (one == Found::Unknown && found == Found::Nothing)) found = one;
    }
    return found;
}

PathState StateOf(Found found) {
    switch (found) {
    case Found::File:
    case Found::Folder: return PathState::Present;
    case Found::Nothing: return PathState::Missing;
    case Found::Unknown: break;
    }
    return PathState::Unknown;
}

} // namespace

PathState ProbePath(std::wstring_view path) {
    return StateOf(ProbeForms(path));
}

bool IsPathMissing(std::wstring_view path) {
    return ProbePath(path) == PathState::Missing;
}

PathState PathProbeCache::Probe(std::wstring_view path) {
    return StateOf(static_cast<Found>(Find(path)));
}

bool PathProbeCache::IsFile(std::wstring_view path) {
    return Find(path) == static_cast<int>(Found::File);
}

int PathProbeCache::Find(std::wstring_view path) {
    const std::wstring key(path);
    if (const auto found = found_.find(key); found != found_.end()) return found->second;
    const VolumeJudge answers = [this](const std::wstring &root) { return Answers(root); };
    const int found = static_cast<int>(ProbeForms(path, judged_ == JudgedVolumes::Answering ? &answers : nullptr));
    found_.emplace(key, found);
    return found;
}

bool PathProbeCache::Answers(const std::wstring &root) {
    const std::wstring key = FoldCase(root);
    if (const auto known = answering_.find(key); known != answering_.end()) return known->second;
    const bool answers = RemovableOrNetworkAnswers(root);
    answering_.emplace(key, answers);
    return answers;
}

bool IsReferenceMissing(std::wstring_view original, std::wstring_view cut, PathProbeCache *cache) {
    PathProbeCache own(JudgedVolumes::Fixed);
    PathProbeCache &probes = cache ? *cache : own;
    if (probes.Probe(cut) != PathState::Missing) return false;
    std::wstring whole;
    for (wchar_t c : original)
        if (c != L'"') whole += c;
    if (!whole.empty() && whole[0] == L'@') whole.erase(0, 1);
    // Every other reading of the text must fail to name a file: the whole text, and each part that ends at a
    // blank, as the system tries an unquoted command line (each also with ".exe" added). A folder on the way ("C:\Program
    // Files" of "C:\Program Files (x86)\Gone\app.exe") is no program.
    if (whole.empty()) return true;
    if (probes.IsFile(whole) || probes.IsFile(whole + L".exe")) return false;
    for (size_t blank = whole.find(L' '); blank != std::wstring::npos; blank = whole.find(L' ', blank + 1)) {
        const std::wstring part = whole.substr(0, blank);
        if (part.empty()) continue;
        if (probes.IsFile(part) || probes.IsFile(part + L".exe")) return false;
    }
    return true;
}

std::wstring FixedDriveLetters() {
    std::wstring letters;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_FIXED) letters += root[0];
    }
    return letters;
}

bool OnDriveOf(std::wstring_view path, std::wstring_view letters) {
    return !path.empty() && letters.find(FoldCase(path[0])) != std::wstring_view::npos;
}

} // namespace nv
