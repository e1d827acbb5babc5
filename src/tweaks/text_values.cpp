/*
 * Holds the table of registry text values behind the identity, folders and maker views, and reads
 * and writes them. TextRowsOf gives each view its adjacent slice of kRows. ReadTextRows makes one
 * TextState per row; the caller keeps these and passes them back to WriteTextRows with the boxes'
 * texts, so only changed boxes are written and the states then match what was stored. A row with a
 * null path uses IdentityKeyPath, which is resolved again on each read and write. LogoPictureFile
 * separately finds the picture file for a logo value.
 */
#include "tweaks/text_values.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/registry.h"
#include <cstring>

namespace nv {

namespace {

constexpr wchar_t kSetupKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SetUp";
constexpr wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const HKEY kMachine = HKEY_LOCAL_MACHINE;
const HKEY kUser = HKEY_CURRENT_USER;

// A view's rows must stay adjacent and in on-screen order, because TextRowsOf takes only the first
// run of matching rows. A row's position within its view is its box index. The counts 7, 12 and 6
// fix the views' id offsets and the logo row index used by the view code.
const TextRow kRows[] = {
    {TweakView::Identity, 30, kMachine, nullptr, L"RegisteredOwner", false},
    {TweakView::Identity, 31, kMachine, nullptr, L"RegisteredOrganization", false},
    {TweakView::Identity, 30, kMachine, nullptr, L"ProductName", false},
    {TweakView::Identity, 32, kMachine, nullptr, L"ProductId", false},
    {TweakView::Identity, 33, kMachine, nullptr, L"BuildLab", true},
    {TweakView::Identity, 34, kMachine, nullptr, L"CSDVersion", true},
    {TweakView::Identity, 35, kMachine, nullptr, L"ProductKey", true},
    {TweakView::Folders, 36, kMachine, kSetupKey, L"SourcePath", false},
    {TweakView::Folders, 37, kMachine, kSetupKey, L"ServicePackSourcePath", true},
    {TweakView::Folders, 38, kMachine, kIdentityKey, L"ProgramFilesDir", false},
    {TweakView::Folders, 39, kMachine, kIdentityKey, L"CommonFilesDir", false},
    {TweakView::Folders, 40, kUser, kShellFoldersKey, L"Cache", false},
    {TweakView::Folders, 41, kUser, kShellFoldersKey, L"Cookies", false},
    {TweakView::Folders, 42, kUser, kShellFoldersKey, L"History", false},
    {TweakView::Folders, 43, kUser, kShellFoldersKey, L"Personal", false},
    {TweakView::Folders, 44, kUser, kShellFoldersKey, L"Recent", false},
    {TweakView::Folders, 45, kUser, kShellFoldersKey, L"SendTo", false},
    {TweakView::Folders, 46, kUser, kShellFoldersKey, L"Startup", false},
    {TweakView::Folders, 47, kUser, kShellFoldersKey, L"Fonts", false},
    {TweakView::Oem, 255, kMachine, kOemKey, L"Manufacturer", false},
    {TweakView::Oem, 256, kMachine, kOemKey, L"Model", false},
    {TweakView::Oem, 257, kMachine, kOemKey, L"SupportURL", false},
    {TweakView::Oem, 258, kMachine, kOemKey, L"SupportHours", false},
    {TweakView::Oem, 259, kMachine, kOemKey, L"SupportPhone", false},
    {TweakView::Oem, 260, kMachine, kOemKey, L"Logo", false},
};

// A null path means the identity key, chosen at call time.
std::wstring PathOf(const TextRow &row) {
    return row.path ? row.path : IdentityKeyPath();
}

// Includes the terminating NUL: "ab" gives 3 wide characters, 6 bytes. c_str guarantees that NUL,
// so the copy stays in bounds.
std::vector<BYTE> TextData(const std::wstring &text) {
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t));
    memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

// False for a missing path and for a folder.
bool IsFile(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// Finds a view's first row, then extends while rows match. A view with no rows gets first = size
// and an empty span. For Folders, first is 7 and end is 19, so 12 rows.
std::span<const TextRow> TextRowsOf(TweakView view) {
    size_t first = 0;
    while (first < std::size(kRows) && kRows[first].view != view)
        ++first;
    size_t end = first;
    while (end < std::size(kRows) && kRows[end].view == view)
        ++end;
    return {kRows + first, end - first};
}

// Only checks that the value exists, without reading data. A key that fails to open also selects
// the Windows NT key. The key is opened in the 64-bit view.
std::wstring IdentityKeyPath() {
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, kIdentityKey, KEY_QUERY_VALUE | kView64);
    const bool owner =
        key && RegQueryValueExW(key.get(), L"RegisteredOwner", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return owner ? kIdentityKey : kIdentityNtKey;
}

// A missing key, a missing value or a non-text type leaves `shown` empty and the type REG_SZ. Text
// longer than kTextBoxChars is cut, so the box gets its first 1023 characters.
std::vector<TextState> ReadTextRows(TweakView view) {
    std::vector<TextState> states;
    for (const TextRow &row : TextRowsOf(view)) {
        TextState state;
        UniqueKey key = OpenRegKey(row.root, PathOf(row), KEY_READ | kView64);
        const std::optional<RegValue> stored = key ? ReadRegValue(key.get(), row.value) : std::nullopt;
        if (stored && (stored->type == REG_SZ || stored->type == REG_EXPAND_SZ)) {
            state.type = stored->type;
            state.shown = RegDataToText(stored->data.data(), static_cast<DWORD>(stored->data.size()));
            if (state.shown.size() > kTextBoxChars) state.shown.resize(kTextBoxChars);
        }
        // Only rows flagged enableWhenNonEmpty can be disabled, and only when nothing was shown.
        state.enabled = !row.enableWhenNonEmpty || !state.shown.empty();
        states.push_back(std::move(state));
    }
    return states;
}

// Each box is cut to kTextBoxChars before comparing, so a value cut when read, with its box
// unchanged, compares equal and is not written. The loop stops at the shortest of rows, read and
// boxes. rowOfWrite maps write k back to its row. Each write keeps the type read, so an expandable
// text stays expandable.
TweakApplyReport WriteTextRows(TweakView view, std::vector<TextState> &read, const std::vector<std::wstring> &boxes,
                               const TweakApplyOptions &options) {
    const std::span<const TextRow> rows = TextRowsOf(view);
    std::vector<TweakValueWrite> writes;
    std::vector<size_t> rowOfWrite;
    for (size_t i = 0; i < rows.size() && i < read.size() && i < boxes.size(); ++i) {
        std::wstring text = boxes[i].substr(0, kTextBoxChars);
        if (!read[i].enabled || text == read[i].shown) continue;
        writes.push_back({rows[i].label, rows[i].root, PathOf(rows[i]), rows[i].value, read[i].type, TextData(text)});
        rowOfWrite.push_back(i);
    }
    std::vector<DWORD> errors;
    TweakApplyReport report = WriteTweakValues(writes, options, &errors);
    // Relies on `errors` holding one code per write. A failed write keeps its old `shown`, so the
    // next apply tries it again.
    for (size_t k = 0; k < writes.size(); ++k) {
        if (errors[k] != ERROR_SUCCESS) continue;
        TextState &state = read[rowOfWrite[k]];
        state.shown = boxes[rowOfWrite[k]].substr(0, kTextBoxChars);
    }
    return report;
}

// Candidates are tried in order: the expanded path, then the same path with " (x86)" removed. For
// example, "C:\Program Files (x86)\l.bmp" also tries "C:\Program Files\l.bmp". Failing both, it
// tries "oemlogo.bmp" in the folder the value names, adding a backslash only when the path lacks
// one. Redirection stays off until the function returns.
std::wstring LogoPictureFile(const std::wstring &logo) {
    if (logo.empty()) return {};
    // The program may be 32-bit on a 64-bit system: the test looks past the redirection.
    FsRedirectionOff redirection;
    const std::wstring expanded = ExpandEnvironmentText(logo);
    std::vector<std::wstring> candidates{expanded};
    // 6 is the length of " (x86)".
    if (const size_t x86 = expanded.find(L" (x86)"); x86 != std::wstring::npos)
        candidates.push_back(std::wstring(expanded).erase(x86, 6));
    for (const std::wstring &candidate : candidates)
        if (IsFile(candidate)) return candidate;
    const std::wstring inFolder = expanded + (expanded.back() == L'\\' ? L"" : L"\\") + L"oemlogo.bmp";
    return IsFile(inFolder) ? inFolder : std::wstring();
}

} // namespace nv
