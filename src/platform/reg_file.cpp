/*
 * Writes and reads registry data as Registry Editor version 5 text: UTF-16 with CRLF lines, a
 * header, a [key] line per key and one line per value. Export fills a RegExport with that text and
 * the list of exported key paths, for either a key tree or a single value. Before anything is
 * written, each value and name is checked to come back unchanged on import; anything that would
 * not stops the export with CannotCarry. Registry links are kept as ;link comment lines rather
 * than being followed. The reading side validates whole files, extracts link lines, parses value
 * lines back into typed bytes, and stores such text as a new file with a byte-order mark, flushed
 * to disk.
 */
#include "platform/reg_file.h"
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace nv {

namespace {

constexpr wchar_t kHeader[] = L"Windows Registry Editor Version 5.00\r\n";
// Registry Editor starts a new line of hex data once the line holds this many characters.
constexpr size_t kHexLineChars = 77;
// No cap on the data size, so values of any length are enumerated whole.
constexpr DWORD kNoDataLimit = 0xFFFFFFFF;
// A registry link: ';link "<key>"="<target>"', both escaped as quoted value names are.
constexpr wchar_t kLinkLine[] = L";link \"";

// Quoted text as Registry Editor escapes it: backslash, quote, CR and LF; the text ends at a NUL.
size_t AppendEscaped(std::wstring &text, std::wstring_view value) {
    // Returns how many characters were appended, which AppendRegFileValue uses for the hex line
    // width; anything after an embedded NUL is dropped, which is why names holding one are refused
    // before writing.
    const size_t start = text.size();
    for (wchar_t c : value) {
        if (c == L'\0') break;
        switch (c) {
        case L'\\': text += L"\\\\"; break;
        case L'"': text += L"\\\""; break;
        case L'\r': text += L"\\r"; break;
        case L'\n': text += L"\\n"; break;
        default: text += c;
        }
    }
    return text.size() - start;
}

void AppendHex(std::wstring &text, size_t lineChars, DWORD type, const BYTE *data, DWORD cbData) {
    wchar_t prefix[24];
    // REG_BINARY is written as hex:; any other type shows its number in lowercase hex, e.g. type 7
    // as hex(7):.
    if (type == REG_BINARY)
        wcscpy(prefix, L"hex:");
    else
        swprintf(prefix, 24, L"hex(%x):", static_cast<unsigned>(type));
    text += prefix;
    lineChars += wcslen(prefix);
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    // lineChars counts the characters on the current line; each byte with its comma adds 3. Once
    // 77 is reached, the line ends in a backslash and the next starts with two spaces. Example:
    // "a"= plus hex: is 8 characters, so the first line holds 23 bytes (8+3×23=77).
    for (DWORD i = 0; i < cbData; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
        // No comma or fold follows the last byte, so a value never ends on a folded line.
        if (i + 1 == cbData) break;
        text += L',';
        lineChars += 3;
        if (lineChars >= kHexLineChars) {
            text += L"\\\r\n  ";
            lineChars = 2;
        }
    }
}

// Walks one key tree depth-first and appends to result; a false from any step stops the whole
// walk, with status and problem already set by Fail.
struct Exporter {
    REGSAM view;
    RegExport &result;
    std::vector<BYTE> data;

    // Always returns false, so each step can return Fail(...) directly.
    bool Fail(RegExportStatus status, std::wstring problem) {
        result.status = status;
        result.problem = std::move(problem);
        return false;
    }

    bool Key(HKEY key, const std::wstring &name, const std::wstring &path) {
        // Each path is recorded before the key is read, so keys lists a parent before its subkeys.
        result.keys.push_back(path);
        result.text += L"\r\n[";
        result.text += name;
        result.text += L"]\r\n";
        bool carried = true;
        std::wstring badValue;
        // The counts first: a key without values or subkeys is not enumerated at all.
        const std::optional<RegKeyCounts> counts = QueryRegKeyCounts(key);
        if (!counts) return Fail(RegExportStatus::Unreadable, name);
        // Values first, each read whole whatever its size.
        const auto carryValue = [&](const RegValueView &value) {
            // Returning false stops ForEachRegValue, so the first value that cannot be carried
            // ends the listing; a value that does not fit counts as not carried.
            if (!value.fits || !RegFileCanCarry(value.name, value.type, value.data, value.cbData)) {
                carried = false;
                badValue = value.name;
                return false;
            }
            AppendRegFileValue(result.text, value.name, value.type, value.data, value.cbData);
            return true;
        };
        const bool listed = counts->values == 0 || ForEachRegValue(key, kNoDataLimit, carryValue, counts->values);
        // carried is checked before listed because a refused value also makes the listing return
        // false; this order reports CannotCarry with the value's name instead of Unreadable.
        if (!carried) return Fail(RegExportStatus::CannotCarry, name + L" : " + badValue);
        if (!listed) return Fail(RegExportStatus::Unreadable, name);
        // All subkey names are gathered first; children are opened only after this key's
        // enumeration has ended.
        std::vector<std::wstring> subkeys;
        const auto keepSubkey = [&](std::wstring_view sub) {
            subkeys.emplace_back(sub);
            return true;
        };
        if (counts->subkeys != 0 && !ForEachRegSubkey(key, keepSubkey, counts->subkeys))
            return Fail(RegExportStatus::Unreadable, name);
        for (const std::wstring &sub : subkeys) {
            const std::wstring subName = name + L'\\' + sub;
            // A name with CR, LF or NUL could not stand on a [key] line, so it stops the export.
            if (!RegFileCanCarryKeyName(sub)) return Fail(RegExportStatus::CannotCarry, subName);
            UniqueKey child = OpenRegKeyItself(key, sub, KEY_READ | view);
            if (!child) return Fail(RegExportStatus::Unreadable, subName);
            // A subkey that is a link is written as a link line and its path recorded, but its
            // contents are not exported.
            if (const std::optional<std::wstring> target = RegLinkTarget(child.get())) {
                if (!Link(subName, *target)) return false;
                result.keys.push_back(path + L'\\' + sub);
                continue;
            }
            if (!Key(child.get(), subName, path + L'\\' + sub)) return false;
        }
        return true;
    }

    // A link is written as itself, a line Registry Editor passes over, and is never entered: a restore makes
    // it again as a link.
    bool Link(const std::wstring &name, const std::wstring &target) {
        if (!RegFileCanCarryKeyName(target)) return Fail(RegExportStatus::CannotCarry, name);
        result.text += L"\r\n";
        result.text += kLinkLine;
        // Name and target are escaped like quoted value names, so RegFileLinks can read them back.
        AppendEscaped(result.text, name);
        result.text += L"\"=\"";
        AppendEscaped(result.text, target);
        result.text += L"\"\r\n";
        return true;
    }
};

// The key's path without a trailing backslash, and its full name as its "[key]" line shows it; false when no
// key is open or the root has no name a .reg file knows.
bool NameExportedKey(HKEY key, HKEY root, std::wstring_view path, std::wstring &keyPath, std::wstring &name) {
    keyPath = path;
    // Only one trailing backslash is dropped, so the path and the [key] line carry no separator at
    // the end.
    if (!keyPath.empty() && keyPath.back() == L'\\') keyPath.pop_back();
    const wchar_t *rootName = RootFullName(root);
    if (!rootName || !key) return false;
    name = rootName;
    // An empty path names the root itself, whose line holds the root's name alone.
    if (!keyPath.empty()) name += L'\\' + keyPath;
    return true;
}

} // namespace

bool RegFileCanCarry(std::wstring_view valueName, DWORD type, const BYTE *data, DWORD cbData) {
    // A value name with a NUL would be cut short by AppendEscaped, so it is refused.
    if (valueName.find(L'\0') != std::wstring_view::npos) return false;
    switch (type) {
    case REG_SZ: {
        // A string must hold whole characters and exactly one NUL, as its last character: a, b,
        // NUL in 6 bytes passes. Zero bytes, an odd size, a missing final NUL or an inner NUL are
        // refused, because the quoted form drops everything from the first NUL and an import adds
        // one terminator back.
        if (cbData < sizeof(wchar_t) || cbData % sizeof(wchar_t)) return false;
        const size_t cch = cbData / sizeof(wchar_t);
        for (size_t i = 0; i < cch; ++i) {
            wchar_t c;
            memcpy(&c, data + i * sizeof(wchar_t), sizeof(c));
            if ((c == L'\0') != (i + 1 == cch)) return false;
        }
        return true;
    }
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        // Written as hex, but an import ends such a value with a NUL of its own when its last character is
        // not one: it comes back longer.
        const size_t cch = cbData / sizeof(wchar_t);
        // Empty data has no last character to check and is written as an empty hex list.
        if (cch == 0) return true;
        wchar_t last;
        memcpy(&last, data + (cch - 1) * sizeof(wchar_t), sizeof(last));
        return last == L'\0';
    }
    // Only 4 bytes take the dword: form; 0 bytes is written as an empty hex list of its type; any
    // other size is refused.
    case REG_DWORD: return cbData == 0 || cbData == sizeof(DWORD);
    default: return true;
    }
}

bool RegFileCanCarryKeyName(std::wstring_view name) {
    // The explicit length of 3 puts NUL in the set, where a plain C string would end before it.
    return name.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring_view::npos;
}

void AppendRegFileValue(std::wstring &text, std::wstring_view valueName, DWORD type, const BYTE *data, DWORD cbData) {
    size_t lineChars;
    // An empty name, or one starting with NUL, is the default value, written as @.
    if (valueName.empty() || valueName[0] == L'\0') {
        text += L"@=";
        lineChars = 2;
    } else {
        text += L'"';
        // The column count is the escaped name plus its two quotes and the equals sign.
        lineChars = AppendEscaped(text, valueName) + 3;
        text += L"\"=";
    }
    if (type == REG_SZ) {
        // The raw bytes are copied into characters, and an odd trailing byte is dropped;
        // AppendEscaped stops at the terminating NUL, so the NUL is not written.
        std::wstring value(cbData / sizeof(wchar_t), L'\0');
        if (!value.empty()) memcpy(value.data(), data, value.size() * sizeof(wchar_t));
        text += L'"';
        AppendEscaped(text, value);
        text += L'"';
    } else if (type == REG_DWORD && cbData == sizeof(DWORD)) {
        DWORD number;
        memcpy(&number, data, sizeof(number));
        wchar_t dword[16];
        swprintf(dword, 16, L"dword:%08x", static_cast<unsigned>(number));
        text += dword;
    } else {
        AppendHex(text, lineChars, type, data, cbData);
    }
    text += L"\r\n";
}

RegExport ExportOpenRegKey(HKEY key, HKEY root, std::wstring_view path, REGSAM view) {
    RegExport result;
    std::wstring keyPath, name;
    // When the key cannot be named, the result stays as default-built, with no text.
    if (!NameExportedKey(key, root, path, keyPath, name)) return result;
    if (!RegFileCanCarryKeyName(keyPath)) {
        result.status = RegExportStatus::CannotCarry;
        result.problem = name;
        return result;
    }
    result.text = kHeader;
    Exporter exporter{view, result, {}};
    if (!exporter.Key(key, name, keyPath)) {
        // On failure, text and keys are emptied but the status and problem set by Fail are kept,
        // so a caller never receives a partial file.
        result.text.clear();
        result.keys.clear();
        return result;
    }
    // The trailing blank line gives the text the CRLF CRLF ending that IsWholeRegFile requires.
    result.text += L"\r\n";
    result.status = RegExportStatus::Written;
    return result;
}

RegExport ExportRegValue(HKEY key, HKEY root, std::wstring_view path, const std::wstring &valueName) {
    RegExport result;
    std::wstring keyPath, name;
    if (!NameExportedKey(key, root, path, keyPath, name)) return result;
    // Read whole, whatever its size; a value that grows between the calls is read again.
    std::vector<BYTE> data(1024);
    DWORD type = REG_NONE, cbData = 0;
    for (;;) {
        cbData = static_cast<DWORD>(data.size());
        const LSTATUS rc = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, data.data(), &cbData);
        if (rc == ERROR_SUCCESS) break;
        if (rc == ERROR_MORE_DATA) {
            data.resize(cbData);
            continue;
        }
        // A missing value leaves the status as default-built; only other errors are reported as
        // Unreadable with the key's name.
        if (rc != ERROR_FILE_NOT_FOUND) {
            result.status = RegExportStatus::Unreadable;
            result.problem = name;
        }
        return result;
    }
    if (!RegFileCanCarryKeyName(keyPath) || !RegFileCanCarry(valueName, type, data.data(), cbData)) {
        result.status = RegExportStatus::CannotCarry;
        result.problem = name + L" : " + valueName;
        return result;
    }
    result.text = kHeader;
    result.text += L"\r\n[";
    result.text += name;
    result.text += L"]\r\n";
    AppendRegFileValue(result.text, valueName, type, data.data(), cbData);
    result.text += L"\r\n";
    // keys holds only the key path, without the value name.
    result.keys.push_back(keyPath);
    result.status = RegExportStatus::Written;
    return result;
}

RegExport ExportRegKey(HKEY root, std::wstring_view path, REGSAM view) {
    std::wstring keyPath(path);
    if (!keyPath.empty() && keyPath.back() == L'\\') keyPath.pop_back();
    UniqueKey key = OpenRegKeyItself(root, keyPath, KEY_READ | view);
    if (!key) return {};
    // A key for which RegLinkTarget gives a target is exported as a single link line, never as a
    // tree.
    if (const std::optional<std::wstring> target = RegLinkTarget(key.get())) {
        RegExport result;
        std::wstring linkPath, name;
        if (!NameExportedKey(key.get(), root, keyPath, linkPath, name)) return result;
        result.text = kHeader;
        Exporter exporter{view, result, {}};
        if (!exporter.Link(name, *target)) {
            result.text.clear();
            return result;
        }
        result.text += L"\r\n";
        result.keys.push_back(keyPath);
        result.status = RegExportStatus::Written;
        return result;
    }
    return ExportOpenRegKey(key.get(), root, keyPath, view);
}

std::vector<RegFileLink> RegFileLinks(std::wstring_view text) {
    std::vector<RegFileLink> links;
    // One escaped quoted text from `at` (after its opening quote) to its closing quote; false when it never
    // closes on the line.
    auto unescape = [&](size_t &at, std::wstring &out) {
        for (; at < text.size() && text[at] != L'\r' && text[at] != L'\n'; ++at) {
            wchar_t c = text[at];
            if (c == L'"') {
                ++at;
                return true;
            }
            if (c == L'\\' && at + 1 < text.size()) {
                c = text[++at];
                c = c == L'r' ? L'\r' : c == L'n' ? L'\n' : c;
            }
            out += c;
        }
        return false;
    };
    const std::wstring_view marker = kLinkLine;
    // Lines are split on LF alone; unescape stops at CR, so lines ending in CRLF still work.
    for (size_t line = 0; line < text.size();) {
        const size_t end = std::min(text.find(L'\n', line), text.size());
        if (text.substr(line, marker.size()) == marker) {
            size_t at = line + marker.size();
            RegFileLink link;
            // A link is kept only when key and target both close and are joined by exactly =" ;
            // malformed link lines are skipped silently.
            if (unescape(at, link.key) && text.substr(at, 2) == L"=\"") {
                at += 2;
                if (unescape(at, link.target)) links.push_back(std::move(link));
            }
        }
        line = end + 1;
    }
    return links;
}

namespace {

// The end of a value line's name; npos when a quoted name never closes.
size_t ValueNameEnd(std::wstring_view line) {
    // Requires a non-empty line. An unquoted name is the single character @, so its end is 1; in a
    // quoted name each backslash skips the character after it, so an escaped quote does not end
    // the name.
    size_t at = 1;
    if (line[0] == L'"') {
        for (; at < line.size() && line[at] != L'"'; ++at)
            if (line[at] == L'\\') ++at;
        if (at >= line.size()) return std::wstring_view::npos;
        ++at;
    }
    return at;
}

// A line that deletes one value: its name and "=-", nothing after.
bool RemovesValue(std::wstring_view line) {
    const size_t at = ValueNameEnd(line);
    // Nothing may follow =-: "x"=- removes x, while "x"=-1 is neither a removal nor an addition.
    return at != std::wstring_view::npos && line.substr(at) == L"=-";
}

// The rest of a value line after its name: "=-" deletes the value.
bool AddsValue(std::wstring_view line) {
    const size_t at = ValueNameEnd(line);
    return at != std::wstring_view::npos && line.substr(at, 1) == L"=" && line.substr(at, 2) != L"=-";
}

} // namespace

bool IsWholeRegFile(std::wstring_view text, bool allowRemovals) {
    const std::wstring_view header = kHeader;
    // The header must match exactly, including its CRLF, and at least the final blank line must
    // follow it.
    if (text.substr(0, header.size()) != header || text.size() < header.size() + 2) return false;
    // Every accepted text ends in a blank line, as the exporters write it.
    if (text.substr(text.size() - 4) != L"\r\n\r\n") return false;
    bool folded = false; // the line before ended with the backslash of folded hex data
    for (size_t start = header.size(); start < text.size();) {
        const size_t end = text.find(L"\r\n", start);
        // A last line without CRLF fails the whole text.
        if (end == std::wstring_view::npos) return false;
        const std::wstring_view line = text.substr(start, end - start);
        start = end + 2;
        const bool continued = folded;
        folded = !line.empty() && line.back() == L'\\';
        if (continued) {
            // A continuation of folded hex must start with two spaces; its own trailing backslash
            // keeps the fold going.
            if (line.substr(0, 2) != L"  ") return false;
            continue;
        }
        // Blank lines and link lines are allowed anywhere after the header.
        if (line.empty() || line.substr(0, std::wstring_view(kLinkLine).size()) == kLinkLine) continue;
        if (line[0] == L'[') {
            // A key line is [name] with a non-empty name; [-name] deletes a key and is allowed
            // only with allowRemovals.
            if (line.size() < 3 || (line[1] == L'-' && (!allowRemovals || line.size() < 4)) || line.back() != L']')
                return false;
            continue;
        }
        if (line[0] != L'"' && line[0] != L'@') return false;
        if (!AddsValue(line) && !(allowRemovals && RemovesValue(line))) return false;
    }
    // A fold on the last line would continue into nothing, so the text fails.
    return !folded;
}

namespace {

// A quoted text from `at` (on its opening quote) to its closing quote, unescaped; false when it does not close
// or holds an escape a registry file never writes.
bool ReadQuoted(std::wstring_view line, size_t &at, std::wstring &out) {
    // Accepts only escapes of backslash, quote, r and n, the four AppendEscaped writes; any other
    // escape fails.
    if (at >= line.size() || line[at] != L'"') return false;
    for (++at; at < line.size(); ++at) {
        wchar_t c = line[at];
        if (c == L'"') {
            ++at;
            return true;
        }
        if (c == L'\\') {
            if (++at == line.size()) return false;
            c = line[at];
            if (c == L'r')
                c = L'\r';
            else if (c == L'n')
                c = L'\n';
            else if (c != L'\\' && c != L'"')
                return false;
        }
        out += c;
    }
    return false;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// "hh,hh,...": every byte two hex digits (an empty list is no bytes).
bool ReadHexBytes(std::wstring_view text, std::vector<BYTE> &bytes) {
    if (text.empty()) return true;
    for (size_t at = 0;; at += 3) {
        // Example: 0a,ff gives the bytes 0x0a and 0xff; a trailing comma, a single digit or a
        // space fails the whole list.
        if (at + 2 > text.size()) return false;
        const int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
        if (at + 2 == text.size()) return true;
        if (text[at + 2] != L',') return false;
    }
}

// The data after "=": a quoted text, "dword:" and eight digits, "hex:" or "hex(<type>):" and bytes.
bool ReadValueData(std::wstring_view data, RegFileValue &value) {
    if (!data.empty() && data[0] == L'"') {
        size_t at = 0;
        std::wstring text;
        // The quoted text must reach the end of the data; its bytes are stored with one
        // terminating NUL, the form RegFileCanCarry requires of REG_SZ.
        if (!ReadQuoted(data, at, text) || at != data.size()) return false;
        value.type = REG_SZ;
        const BYTE *bytes = reinterpret_cast<const BYTE *>(text.c_str());
        value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
        return true;
    }
    if (data.substr(0, 6) == L"dword:") {
        // Exactly eight hex digits follow dword:, so the number always fits a DWORD.
        if (data.size() != 14) return false;
        DWORD number = 0;
        for (wchar_t c : data.substr(6)) {
            const int digit = HexDigit(c);
            if (digit < 0) return false;
            number = number * 16 + static_cast<DWORD>(digit);
        }
        value.type = REG_DWORD;
        value.data.resize(sizeof(number));
        memcpy(value.data.data(), &number, sizeof(number));
        return true;
    }
    if (data.substr(0, 4) == L"hex:") {
        value.type = REG_BINARY;
        return ReadHexBytes(data.substr(4), value.data);
    }
    if (data.substr(0, 4) != L"hex(") return false;
    const size_t close = data.find(L"):");
    // The type takes one to eight hex digits between the parentheses, e.g. hex(7): gives type 7;
    // no digits, more than eight, or a missing ): fails.
    if (close == std::wstring_view::npos || close == 4 || close > 12) return false;
    DWORD type = 0;
    for (wchar_t c : data.substr(4, close - 4)) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        type = type * 16 + static_cast<DWORD>(digit);
    }
    value.type = type;
    return ReadHexBytes(data.substr(close + 2), value.data);
}

} // namespace

std::optional<std::vector<RegFileValue>> ReadRegFileValues(std::wstring_view text) {
    // Only adding files without link lines are parsed; removals or links give nullopt rather than
    // a partial list.
    if (!IsWholeAddingRegFile(text) || !RegFileLinks(text).empty()) return std::nullopt;
    std::vector<RegFileValue> values;
    std::wstring key;
    std::wstring line;
    // IsWholeAddingRegFile has already checked that every line ends in CRLF and every fold
    // continues with two spaces, so find and remove_prefix need no checks here.
    for (size_t start = RegFileHeader().size(); start < text.size();) {
        const size_t end = text.find(L"\r\n", start);
        std::wstring_view part = text.substr(start, end - start);
        start = end + 2;
        // Folded hex data: the parts joined without the backslash and the indent.
        if (!line.empty() && line.back() == L'\\') {
            line.pop_back();
            part.remove_prefix(2);
            line += part;
        } else {
            line = part;
        }
        // A line that still ends in a backslash waits for its continuation.
        if (line.empty() || line.back() == L'\\') continue;
        if (line[0] == L'[') {
            // The brackets are stripped; an empty key name is refused.
            key = line.substr(1, line.size() - 2);
            if (key.empty()) return std::nullopt;
            line.clear();
            continue;
        }
        // A value line before any key line has no key to belong to, so the file is refused.
        if (key.empty()) return std::nullopt;
        RegFileValue value;
        value.key = key;
        size_t at = 1;
        // For @ the name stays empty and at stays 1; for a quoted name ReadQuoted leaves at just
        // past the closing quote. Either way the next character must be =.
        if (line[0] == L'"' && (at = 0, !ReadQuoted(line, at, value.name))) return std::nullopt;
        if (at >= line.size() || line[at] != L'=' || !ReadValueData(std::wstring_view(line).substr(at + 1), value))
            return std::nullopt;
        values.push_back(std::move(value));
        line.clear();
    }
    return values;
}

bool IsWholeAddingRegFile(std::wstring_view text) {
    return IsWholeRegFile(text, false);
}

std::wstring_view RegFileHeader() {
    return kHeader;
}

void AppendRegFileValueRemoval(std::wstring &text, std::wstring_view valueName) {
    // An empty name removes the default value, written as @=-.
    if (valueName.empty()) {
        text += L"@=-\r\n";
        return;
    }
    text += L'"';
    AppendEscaped(text, valueName);
    text += L"\"=-\r\n";
}

bool IsUndoEntryName(std::wstring_view name) {
    if (name.size() < 4 || CompareStringOrdinal(name.data() + name.size() - 4, 4, L".reg", 4, TRUE) != CSTR_EQUAL)
        return false;
    name.remove_suffix(4);
    size_t at = 0;
    while (at < name.size() && iswalpha(name[at]))
        ++at;
    if (at == 0) return false;
    // Numbers separated by single hyphens: seconds, sequence, and perhaps the attempt.
    int numbers = 0;
    while (at < name.size()) {
        const size_t digits = at;
        while (at < name.size() && iswdigit(name[at]))
            ++at;
        if (at == digits) return false;
        ++numbers;
        // Each group of digits may be followed only by a single hyphen and more digits.
        // undo12-3.reg and undo12-3-2.reg pass; undo12.reg, undo12--3.reg, undo-12-3.reg and
        // undo12-3-.reg fail.
        if (at < name.size() && (name[at] != L'-' || ++at == name.size())) return false;
    }
    return numbers == 2 || numbers == 3;
}

std::optional<std::wstring> ReadRegFileText(const std::wstring &file) {
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return std::nullopt;
    LARGE_INTEGER size{};
    // A file under 2 bytes cannot hold the byte-order mark; one over 1 GiB is refused before any
    // allocation.
    if (!GetFileSizeEx(handle.get(), &size) || size.QuadPart < 2 || size.QuadPart > (1ll << 30)) return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    for (size_t done = 0; done < bytes.size();) {
        DWORD got = 0;
        // Reads in blocks of at most 16 MiB so each request fits a DWORD; a zero-byte read means
        // the file ended early, which fails the read.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        if (!ReadFile(handle.get(), bytes.data() + done, want, &got, nullptr) || got == 0) return std::nullopt;
        done += got;
    }
    // Only little-endian UTF-16 with its byte-order mark and an even length is accepted; the mark
    // is not part of the returned text.
    if (bytes.compare(0, 2, "\xFF\xFE") != 0 || bytes.size() % 2) return std::nullopt;
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    if (!text.empty()) memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(wchar_t));
    return text;
}

bool WriteNewRegFile(const std::wstring &file, const std::wstring &text, DWORD *error) {
    DWORD ignored;
    // error may be null; a local variable then takes the code, so the rest of the function sets it
    // in one place.
    DWORD &code = error ? *error : ignored;
    code = ERROR_SUCCESS;
    // The file is the byte-order mark followed by the text's UTF-16 bytes as they stand, with no
    // terminator.
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    // CREATE_NEW fails when the file already exists, so an existing file is never overwritten; no
    // sharing is allowed while writing.
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        code = GetLastError();
        return false;
    }
    bool complete = true;
    for (size_t done = 0; done < bytes.size() && complete;) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        DWORD written = 0;
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        if (!WriteFile(handle.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            code = GetLastError();
            complete = false;
        }
        done += written;
    }
    // The entry must be on the disk before the registry entry it keeps is removed.
    if (complete && !FlushFileBuffers(handle.get())) {
        code = GetLastError();
        complete = false;
    }
    // Closing may still fail to put the last bytes on the disk: that counts as not written.
    if (!CloseHandle(handle.release()) && complete) {
        code = GetLastError();
        complete = false;
    }
    if (!complete) {
        // A failure that set no error code still reports ERROR_WRITE_FAULT, and the partial file
        // is deleted so no half-written entry remains.
        if (code == ERROR_SUCCESS) code = ERROR_WRITE_FAULT;
        DeleteFileW(file.c_str());
    }
    return complete;
}

} // namespace nv
