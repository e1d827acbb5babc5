/*
 * Fills language texts without a printf function. FormatText walks the format, copies plain
 * characters and parses each % field, then fills it from args in order. Number fields go through
 * FormatNumber, and text fields are cut to the precision and padded to the width. A field whose
 * kind does not fit the next argument stays literal and leaves that argument for a later field.
 * ListDateText and KeyTimeText pass SYSTEMTIME fields through FormatText to build the list dates.
 */
#include "app/text_format.h"
#include <cwctype>

namespace nv {

namespace {

std::wstring FormatNumber(long long value, bool leftAlign, bool zeroPad, bool plusSign, int width, int precision) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic handles the smallest long long, whose signed negation would
    // overflow: it becomes 9223372036854775808.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
    // Precision pads the digits with zeros, as the dates' %.2d needs: 7 with precision 2 gives
    // "07".
    if (precision >= 0 && static_cast<int>(digits.size()) < precision)
        digits.insert(0, precision - digits.size(), L'0');
    std::wstring sign = negative ? L"-" : (plusSign ? L"+" : L"");
    const int used = static_cast<int>(digits.size() + sign.size());
    if (width > used) {
        const size_t pad = width - used;
        if (leftAlign) return sign + digits + std::wstring(pad, L' ');
        // Zero padding applies only without a precision, as in printf. For example, -5 with width
        // 4 and the 0 flag gives "-005", but with precision 1 it gives "  -5".
        if (zeroPad && precision < 0) return sign + std::wstring(pad, L'0') + digits;
        return std::wstring(pad, L' ') + sign + digits;
    }
    return sign + digits;
}

} // namespace

std::wstring FormatText(const std::wstring &format, const std::vector<FormatArg> &args) {
    std::wstring out;
    out.reserve(format.size() + 32);
    size_t next = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != L'%') {
            out.push_back(format[i++]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out.push_back(L'%');
            i += 2;
            continue;
        }
        // Parse %[flags][width][.precision][length]conversion.
        size_t j = i + 1;
        bool leftAlign = false, zeroPad = false, plusSign = false;
        // Space and '#' are accepted as flags but change nothing.
        for (; j < format.size(); ++j) {
            if (format[j] == L'-')
                leftAlign = true;
            else if (format[j] == L'0')
                zeroPad = true;
            else if (format[j] == L'+')
                plusSign = true;
            else if (format[j] != L' ' && format[j] != L'#')
                break;
        }
        int width = 0, precision = -1;
        // Width and precision stop growing at 1000 or more. In "%12345d" the width stops at 1234,
        // so '5' is read as the conversion, the field is unknown, and the text comes out
        // unchanged.
        while (j < format.size() && iswdigit(format[j]) && width < 1000)
            width = width * 10 + (format[j++] - L'0');
        if (j < format.size() && format[j] == L'.') {
            precision = 0;
            ++j;
            while (j < format.size() && iswdigit(format[j]) && precision < 1000)
                precision = precision * 10 + (format[j++] - L'0');
        }
        bool wideText = false;
        while (j < format.size()) {
            if (format[j] == L'l' || format[j] == L'h') {
                wideText = wideText || format[j] == L'l';
                ++j;
            } else if (format.compare(j, 3, L"I64") == 0) {
                j += 3;
            } else {
                break;
            }
        }
        // A field cut off by the end of the format is copied as it stands, from its '%' to the
        // end.
        if (j >= format.size()) {
            out.append(format, i, std::wstring::npos);
            break;
        }
        const wchar_t conversion = format[j];
        const bool isNumber = conversion == L'd' || conversion == L'i' || conversion == L'u';
        const bool isText = conversion == L's' || conversion == L'S';
        (void)wideText;
        // A mismatch does not advance next. "%s %d" with {5} gives "%s 5": %s stays literal and %d
        // takes the 5.
        if ((isNumber || isText) && next < args.size()) {
            const FormatArg &arg = args[next];
            if (isNumber && std::holds_alternative<long long>(arg)) {
                out += FormatNumber(std::get<long long>(arg), leftAlign, zeroPad, plusSign, width, precision);
                ++next;
                i = j + 1;
                continue;
            }
            if (isText && std::holds_alternative<std::wstring>(arg)) {
                std::wstring text = std::get<std::wstring>(arg);
                // Precision cuts text before the width pads it: "%-5.3s" of "abcdef" gives "abc
                // ".
                if (precision >= 0 && static_cast<int>(text.size()) > precision) text.resize(precision);
                if (width > static_cast<int>(text.size())) {
                    const std::wstring pad(width - text.size(), L' ');
                    text = leftAlign ? text + pad : pad + text;
                }
                out += text;
                ++next;
                i = j + 1;
                continue;
            }
        }
        // Unknown, mismatched or surplus field: keep it literally.
        out.append(format, i, j + 1 - i);
        i = j + 1;
    }
    return out;
}

std::wstring ListDateText(const FILETIME &utc, ListDate form) {
    FILETIME local;
    SYSTEMTIME t;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return {};
    const wchar_t *format = form == ListDate::DayFirst    ? L"%.2d.%.2d.%d %.2d:%.2d"
                            : form == ListDate::YearFirst ? L"%d.%.2d.%.2d %.2d:%.2d"
                                                          : L"%d.%.2d.%.2d - %.2d:%.2d";
    std::vector<FormatArg> args;
    // The WORD fields become the long long alternative, so they fill the %d fields.
    if (form == ListDate::DayFirst)
        args = {t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute};
    else
        args = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
    return FormatText(format, args);
}

std::wstring KeyTimeText(const FILETIME &utc) {
    SYSTEMTIME t;
    if (!FileTimeToSystemTime(&utc, &t)) return {};
    // The time is not moved to local time: the registry's UTC value is shown as given.
    return FormatText(L"%d.%.2d.%.2d - %.2d:%.2d", {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute});
}

} // namespace nv
