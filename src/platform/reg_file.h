// Registry files in Registry Editor's Unicode export format, written inside the program: UTF-16LE with a
// byte-order mark, CRLF line ends, the "Windows Registry Editor Version 5.00" header, one "[key]" line per
// key followed by its values, depth-first in the order the registry lists them. Registry Editor imports
// such a file again ("regedit /s"), so a key written here can be brought back exactly as it was.
#pragma once
#include "platform/registry.h"
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace nv {

// Whether a value comes back byte for byte after a round trip through a .reg file. A string (REG_SZ) is
// written as quoted text and read back with one terminating NUL, so it must hold exactly one, at its end,
// and a whole number of characters; an expandable or multi-string is written as hex, but an import ends it
// with a NUL of its own when its last character is not one, so it must end with one (or hold no character);
// a DWORD is written as "dword:" and must have four bytes (or none);
// a value name ends at its first NUL. Everything else is written as hex and always comes back.
bool RegFileCanCarry(std::wstring_view valueName, DWORD type, const BYTE *data, DWORD cbData);
// A key name is one line between brackets: no line breaks and no NULs.
bool RegFileCanCarryKeyName(std::wstring_view name);

// Appends the lines of one value (with their CRLF), the data folded as Registry Editor folds hex data.
void AppendRegFileValue(std::wstring &text, std::wstring_view valueName, DWORD type, const BYTE *data, DWORD cbData);

enum class RegExportStatus {
    Written,     // the whole subtree is in the text
    Missing,     // the key does not exist (or cannot be opened at all)
    Unreadable,  // a key of the subtree cannot be opened for reading or listed
    CannotCarry, // a value or key name of the subtree cannot be carried by a .reg file
};

struct RegExport {
    RegExportStatus status = RegExportStatus::Missing;
    std::wstring text;    // the file's text after the byte-order mark, header included
    std::wstring problem; // the key (and value) that stopped the export, as it would be written
    // Every key written, as paths below the root (the key itself first, then depth-first): a removal of the
    // tree deletes them in reverse order without walking the tree again.
    std::vector<std::wstring> keys;
};

// Exports root\path with all its subkeys and values, as "regedit /e file <rootName>\<path>" writes it.
// The path is used as given in the first "[key]" line (a trailing backslash is dropped). A registry link
// (the key itself or one below it) is written as a link line and never entered.
RegExport ExportRegKey(HKEY root, std::wstring_view path, REGSAM view = kView64);
// The same from a key already open for reading (root and path only name it).
RegExport ExportOpenRegKey(HKEY key, HKEY root, std::wstring_view path, REGSAM view = kView64);

// One value of a key already open for reading: the key's "[key]" line and that value alone, as Registry
// Editor writes them; importing it brings the value back (and the key, if it is gone) and changes nothing
// else. Missing when the value is not there.
RegExport ExportRegValue(HKEY key, HKEY root, std::wstring_view path, const std::wstring &valueName);

// The registry links a file records (an export writes a link as a line of its own, which Registry Editor
// passes over): full key names and targets, in file order.
struct RegFileLink {
    std::wstring key;    // "HKEY_CURRENT_USER\Software\..."
    std::wstring target; // "\REGISTRY\USER\..."
};
std::vector<RegFileLink> RegFileLinks(std::wstring_view text);
// A registry file's text after its byte-order mark; nullopt when it cannot be read or is no UTF-16LE file.
std::optional<std::wstring> ReadRegFileText(const std::wstring &file);

// Whether a file's text is one this writer produced, whole, and only adds: the header first, then only key
// lines, value lines (with their folded hex lines), link lines and blank lines, no line that deletes a key
// ("[-...]") or a value ("...=-"), and the final blank line at its end (a cut file lacks it).
bool IsWholeAddingRegFile(std::wstring_view text);
// The same check, where `allowRemovals` also lets lines through that delete a key tree ("[-key]") or one
// value ("name"=-): an undo entry that takes back a value or key that was added holds such lines.
bool IsWholeRegFile(std::wstring_view text, bool allowRemovals);
// One value a registry file sets.
struct RegFileValue {
    std::wstring key;  // the full key name of its "[key]" line: "HKEY_CLASSES_ROOT\.lnk"
    std::wstring name; // empty: the key's default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data; // a quoted text with its terminating NUL
};
// The values of a whole file that only adds (IsWholeAddingRegFile), in file order. Nothing is guessed: a
// value before any key, a quoted text that does not end where the line does, an escape other than \\, \",
// \r and \n, a dword other than eight hex digits, hex data other than comma-separated two-digit bytes, a
// link line or an empty key name make the whole file unreadable (nullopt).
std::optional<std::vector<RegFileValue>> ReadRegFileValues(std::wstring_view text);

// The line that deletes one value on import ("name"=-, or @=- for the default value), with its CRLF.
void AppendRegFileValueRemoval(std::wstring &text, std::wstring_view valueName);
// The header line every file of this writer starts with (with its CRLF).
std::wstring_view RegFileHeader();
// The name an undo entry gets: "<tag><seconds>-<sequence>.reg", perhaps with "-<n>" before ".reg".
bool IsUndoEntryName(std::wstring_view name);

// Writes the export text to a new file with the byte-order mark and puts it on the disk (FlushFileBuffers)
// before it counts as written. An existing file is never overwritten (false, ERROR_FILE_EXISTS in `error`);
// a file that was not written completely is removed again.
bool WriteNewRegFile(const std::wstring &file, const std::wstring &text, DWORD *error = nullptr);

} // namespace nv
