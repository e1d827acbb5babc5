/*
 * Turns wide-character text into the companion's output: JsonLine builds one JSON object field by
 * field, and Output sends lines to standard output, standard error and an optional append-only
 * log. A console handle gets the text through WriteConsoleW, while a redirected stream gets bytes
 * from EncodeLine: UTF-8 when JSON is on, the console code page otherwise. Redirected standard
 * output collects in pending_ and is written once it reaches 64 KiB, on Flush, before any error
 * message, and when the Output is destroyed. After one failed write to standard output, later
 * lines are dropped and Line returns false.
 */
#include "console/console_output.h"
#include <cstdio>

namespace nv::console {

std::wstring JsonString(const std::wstring &text) {
    std::wstring out = L"\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        const bool paired = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20 || (low) || (high && !paired)) {
            wchar_t escaped[8];
            swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
            // The low half is taken here, so the next pass does not see it as a lone low
            // surrogate.
            if (paired) out += text[++i];
        }
    }
    return out + L"\"";
}

void JsonLine::Name(const char *name) {
    // body_ starts as "{", so a longer body already holds a field and needs the comma. Names are
    // widened byte by byte and are not escaped.
    if (body_.size() > 1) body_ += L',';
    body_ += L'"';
    for (const char *p = name; *p; ++p)
        body_ += static_cast<wchar_t>(*p);
    body_ += L"\":";
}

JsonLine &JsonLine::Text(const char *name, const std::wstring &value) {
    Name(name);
    body_ += JsonString(value);
    return *this;
}

JsonLine &JsonLine::Number(const char *name, unsigned long long value) {
    Name(name);
    body_ += std::to_wstring(value);
    return *this;
}

JsonLine &JsonLine::Flag(const char *name, bool value) {
    Name(name);
    body_ += value ? L"true" : L"false";
    return *this;
}

std::string EncodeLine(const std::wstring &line, bool utf8) {
    // Asked once: the question goes to the console host on every call. Started without a console, the code
    // page a console of this system would have.
    static const UINT consoleCodePage = GetConsoleOutputCP() ? GetConsoleOutputCP() : GetOEMCP();
    const UINT codePage = utf8 ? CP_UTF8 : consoleCodePage;
    // Empty text returns early, because a zero-length conversion reports failure. A failed size
    // query also gives an empty string.
    if (line.empty()) return {};
    const int cb =
        WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(cb > 0 ? cb : 0, '\0');
    if (cb > 0)
        WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), bytes.data(), cb, nullptr,
                            nullptr);
    return bytes;
}

namespace {
// Redirected output is written once this many bytes are pending.
constexpr size_t kOutputBlock = 64 * 1024;
}

Output::Output() : out_(GetStdHandle(STD_OUTPUT_HANDLE)), err_(GetStdHandle(STD_ERROR_HANDLE)) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle. Standard output is checked once here,
    // while Write checks each stream on every call.
    outIsConsole_ = out_ && out_ != INVALID_HANDLE_VALUE && GetConsoleMode(out_, &mode);
}

Output::~Output() {
    Flush();
    if (log_ != INVALID_HANDLE_VALUE) CloseHandle(log_);
}

// A short write counts as a failure.
bool Output::WriteBytes(HANDLE stream, const std::string &bytes) {
    if (!stream || stream == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    return WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool Output::Flush() {
    // After one failure, pending bytes are discarded without another try, and Flush keeps
    // returning false.
    if (!pending_.empty() && !outputFailed_ && !WriteBytes(out_, pending_)) outputFailed_ = true;
    pending_.clear();
    return !outputFailed_;
}

bool Output::OpenLog(const std::wstring &path) {
    // FILE_APPEND_DATA sends every write to the end of the file, OPEN_ALWAYS creates the file if
    // it is missing, and FILE_SHARE_READ lets others read it while it is open.
    log_ = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    return log_ != INVALID_HANDLE_VALUE;
}

bool Output::Write(HANDLE stream, const std::wstring &text) {
    if (!stream || stream == INVALID_HANDLE_VALUE) return false;
    const std::wstring line = text + L"\r\n";
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        DWORD written = 0;
        return WriteConsoleW(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
               written == line.size();
    }
    return WriteBytes(stream, EncodeLine(line, json_));
}

bool Output::Line(const std::wstring &text) {
    if (outputFailed_) return false;
    if (outIsConsole_) {
        if (!Write(out_, text)) outputFailed_ = true;
        return !outputFailed_;
    }
    // Each line is encoded now, using the JSON setting in force at this moment.
    pending_ += EncodeLine(text + L"\r\n", json_);
    return pending_.size() < kOutputBlock || Flush();
}

void Output::Error(const std::wstring &text) {
    Flush(); // what was printed before the message comes before it
    Write(err_, text);
    Log(text);
}

void Output::Log(const std::wstring &text) {
    if (log_ == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04u-%02u-%02u %02u:%02u:%02u  ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    // The log is always UTF-8 whatever the JSON setting. Each line is local year-month-day and
    // hour:minute:second, then two spaces and the text. A failed log write is ignored.
    const std::string bytes = EncodeLine(stamp + text + L"\r\n", true);
    DWORD written = 0;
    WriteFile(log_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace nv::console
