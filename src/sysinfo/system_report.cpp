/*
 * Lays a SystemReport out as fixed-column text. Each section opens with a banner, and each row is
 * built by repeated PadTo calls: a field is filled with dots or spaces up to a set column, and the
 * next field is appended after it. FormatSystemReport builds the whole text with LF endings. It
 * then turns each LF into CR LF and encodes the result as UTF-8 behind a byte-order mark.
 * WriteReportFile writes those bytes unchanged.
 */
#include "sysinfo/system_report.h"
#include "platform/handles.h"

namespace nv {

namespace {

const wchar_t kRule[] = L"-----------------------------------------------------------------------------------------";
const wchar_t kSystemBanner[] =
    L"---------------------------------- System Information: ----------------------------------";
const wchar_t kDrivesBanner[] =
    L"---------------------------------- Drives Information: ----------------------------------";
const wchar_t kStartupBanner[] =
    L"----------------------------------- Start Up Entries: -----------------------------------";
const wchar_t kProcessBanner[] =
    L"----------------------------------- Loaded Processes: -----------------------------------";
const wchar_t kServiceBanner[] =
    L"------------------------------------ Loaded Services: -----------------------------------";
const wchar_t kSoftwareBanner[] =
    L"------------------------------------ Software Entries: ----------------------------------";
const wchar_t kInstalledBanner[] =
    L"----------------------------------- Installed Software: ---------------------------------";

// The line so far followed by the fill character, cut to exactly `column` characters.
std::wstring PadTo(std::wstring line, wchar_t fill, size_t column) {
    // A line longer than the column is cut, so a field that overruns loses its tail:
    // PadTo(L"abcdef", '.', 4) gives "abcd".
    if (line.size() < column) line.append(column - line.size(), fill);
    line.resize(column);
    return line;
}

// A label, dots, and the data ending at column 88. Data too long for that gets the label on a line of its
// own and then itself, uncut.
std::wstring LabelledLine(const std::wstring &label, const std::wstring &data) {
    // The dots run to 88 minus the data's length, so the data ends at column 88. For example, a
    // label "CPU:" with data "x86" becomes " CPU:" dotted out to 85 characters, then "x86". A
    // label too long for that room is cut.
    constexpr size_t kEnd = 88;
    if (data.size() >= kEnd) return L" " + label + L"\n" + data;
    return PadTo(L" " + label, L'.', kEnd - data.size()) + data;
}

// `count` characters of the text from `first`, padded with blanks where the text is shorter.
std::wstring Slice(const std::wstring &text, size_t first, size_t count) {
    // A start past the end of the text gives only blanks. For example, Slice(L"ab", 5, 3) gives
    // three spaces, so a short text still keeps its column width.
    std::wstring part = first < text.size() ? text.substr(first, count) : std::wstring();
    part.resize(count, L' ');
    return part;
}

std::wstring Locked(const std::wstring &text) {
    // An empty text also shows as "[Locked]", not only a text that starts with "[".
    return text.empty() || text[0] == L'[' ? L"[Locked]" : text;
}

void Banner(std::wstring &out, const wchar_t *banner) {
    out += L"\n\n";
    out += banner;
    out += L"\n\n";
}

void Line(std::wstring &out, const std::wstring &line) {
    out += line;
    out += L"\n";
}

std::string Utf8(const std::wstring &text) {
    if (text.empty()) return {};
    // The byte count is asked for first, then the text is converted into a buffer of that size. A
    // failed count gives an empty string rather than a negative size.
    const int cb = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
    std::string bytes(static_cast<size_t>(cb > 0 ? cb : 0), '\0');
    if (cb > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), cb, nullptr,
                            nullptr);
    return bytes;
}

} // namespace

std::wstring ReportDateText(const SYSTEMTIME &time) {
    // The weekday is taken modulo 7 and the month as (wMonth + 11) % 12. So January (1) picks
    // index 0 and December (12) index 11, and any field value stays inside the tables.
    static const wchar_t *const kDays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    static const wchar_t *const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                             L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    wchar_t text[64] = L"";
    swprintf(text, 64, L"%ls %ls %02u %02u:%02u:%02u %04u", kDays[time.wDayOfWeek % 7],
             kMonths[(time.wMonth + 11) % 12], time.wDay, time.wHour, time.wMinute, time.wSecond, time.wYear);
    return text;
}

std::string FormatSystemReport(const SystemReport &report) {
    std::wstring out;
    out += kRule;
    out += L"\n\n";
    // The date ends at column 87 and is followed by an empty line.
    Line(out, PadTo(L"   Norvane System Report", L' ', 87 - 25) + report.dateText + L"\n");
    Line(out, kRule);
    Banner(out, kSystemBanner);
    for (const auto &[label, data] : report.systemRows)
        Line(out, LabelledLine(label, data));
    Line(out, LabelledLine(L"Norvane Path:", report.programFolder));

    Banner(out, kDrivesBanner);
    for (const ReportDrive &drive : report.drives) {
        // Drive columns: the name and type are padded to 18, the label is dotted out to 53, and
        // the size is padded to 72, with the free space last. An overlong label loses its end, so
        // " ]  Size:" always starts right after column 53.
        std::wstring line = PadTo(drive.displayName + L"  " + drive.typeText, L' ', 18);
        line = PadTo(line + L"  [ " + drive.label, L'.', 53);
        line = PadTo(line + L" ]  Size: " + drive.totalText, L' ', 72);
        Line(out, line + L" Free: " + drive.freeText);
    }

    if (!report.startup.empty()) {
        Banner(out, kStartupBanner);
        for (const ReportStartupEntry &entry : report.startup)
            Line(out, PadTo((entry.enabled ? L"[x] " : L"[ ] ") + entry.name, L'.', 30) + entry.command);
    }

    Banner(out, kProcessBanner);
    for (const ReportProcess &process : report.processes) {
        // Id 0 is skipped here as well, whatever the caller put into the list.
        if (process.id == 0) continue;
        // The id takes 7 columns, the exe name is dotted to 28 and the size to 40, then the path
        // follows.
        std::wstring line = PadTo(std::to_wstring(process.id), L' ', 7);
        line = PadTo(line + process.exeName, L'.', 28);
        line = PadTo(line + Locked(process.sizeText), L'.', 40);
        Line(out, line + Locked(process.path));
    }

    if (!report.services.empty()) {
        Banner(out, kServiceBanner);
        for (const ReportService &service : report.services) {
            // The bracket holds 3 characters of the state text, taken from its third character on,
            // and 4 of the start type, taken from its second. Each is blank-padded, so this prefix
            // is always 10 characters.
            std::wstring line = L"[" + Slice(service.stateText, 2, 3) + Slice(service.startTypeText, 1, 4) + L"] ";
            line = PadTo(line + service.displayName, L' ', 50);
            // The last character of the 50-wide field is forced to a blank, so a display name cut
            // at 50 still leaves one space before the path.
            line[49] = L' ';
            Line(out, line + service.path);
        }
    }

    if (!report.softwareKeys.empty()) {
        Banner(out, kSoftwareBanner);
        for (const ReportSoftwareKey &key : report.softwareKeys)
            Line(out, PadTo(L" " + key.vendor, L'.', 50) + key.product);
    }

    if (!report.installed.empty()) {
        Banner(out, kInstalledBanner);
        for (const ReportInstalled &entry : report.installed)
            Line(out, PadTo(L" " + entry.name, L'.', 88) + entry.keyName);
    }

    out += L"\n\n";
    Line(out, kRule);
    Line(out, report.footer);
    Line(out, kRule);

    // The LF-to-CR LF pass runs only after the whole text is joined. So line breaks inside data,
    // such as the one an overlong LabelledLine adds, also become CR LF. The reserve allows one
    // extra character per 16. A text with more breaks than that only reallocates.
    std::wstring crlf;
    crlf.reserve(out.size() + out.size() / 16);
    for (wchar_t c : out) {
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    // The three bytes are the UTF-8 byte-order mark, placed ahead of the encoded text.
    return "\xEF\xBB\xBF" + Utf8(crlf);
}

bool WriteReportFile(const std::wstring &path, const std::string &bytes) {
    // CREATE_ALWAYS empties an existing file, and share mode 0 keeps others from opening it
    // meanwhile. Success needs WriteFile to report every byte as written. A short write returns
    // false and leaves the partial file in place.
    UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

} // namespace nv
