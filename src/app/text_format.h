// Fills the printf-style fields of a language text. Language files are edited by users and translators,
// so the text is never handed to a printf-family function: each field takes the next argument of the
// list when its kind fits, and any field the program does not know is copied as it stands.
#pragma once
#include <windows.h>
#include <string>
#include <variant>
#include <vector>

namespace nv {

using FormatArg = std::variant<long long, std::wstring>;

// Understands %d %i %u %ld %lld %I64d (with flags, width and precision such as %.2d or %5d), %s %ls %S
// and %%. A number field given a text argument, or a text field given a number, is left as it stands;
// fields beyond the arguments are left as they stand too.
std::wstring FormatText(const std::wstring &format, const std::vector<FormatArg> &args);

// The date forms of the lists, of a file time (UTC) shown in local time; empty when it cannot be converted.
enum class ListDate {
    YearFirst,     // "2026.12.13 17:58": Junk Files and the duplicate finder
    DayFirst,      // "13.12.2026 17:58": install monitor, privacy, backups and undo sets
    YearFirstDash, // "2026.12.13 - 17:58": uninstall entries
};
std::wstring ListDateText(const FILETIME &utc, ListDate form);
// "%d.%.2d.%.2d - %.2d:%.2d" of a registry key's last-write time as the registry gives it (UTC, not
// converted): the software keys and the uninstall entries.
std::wstring KeyTimeText(const FILETIME &utc);

} // namespace nv
