// Where the console companion writes: standard output and standard error, each to the console through the
// console's own wide-character call, or (redirected to a file or a pipe) as bytes: UTF-8 for JSON lines, the
// console's code page for text. And the log file, which gets every line that says what was done, with its
// time.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

namespace nv::console {

// One JSON object on one line, its fields in the order added.
class JsonLine {
public:
    JsonLine &Text(const char *name, const std::wstring &value);
    JsonLine &Number(const char *name, unsigned long long value);
    JsonLine &Flag(const char *name, bool value);
    std::wstring str() const { return body_ + L"}"; }

private:
    void Name(const char *name);
    std::wstring body_ = L"{";
};

// A JSON string literal of the text, quotes included; control characters and lone surrogates escaped.
std::wstring JsonString(const std::wstring &text);

// How a stream's lines become bytes when it is not a console: UTF-8, or a code page.
std::string EncodeLine(const std::wstring &line, bool utf8);

class Output {
public:
    Output();
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void SetJson(bool json) { json_ = json; }
    bool json() const { return json_; }
    // Opens FILE for appending; false when it cannot be opened for writing.
    bool OpenLog(const std::wstring &path);

    // One line of standard output; false once any write to standard output has failed. Redirected, lines
    // are gathered and written in blocks: Flush writes what is gathered.
    bool Line(const std::wstring &text);
    bool Flush();
    // One line of standard error (also logged).
    void Error(const std::wstring &text);
    // One line for the log file only.
    void Log(const std::wstring &text);
    bool outputFailed() const { return outputFailed_; }

private:
    bool Write(HANDLE stream, const std::wstring &text);
    bool WriteBytes(HANDLE stream, const std::string &bytes);
    HANDLE out_, err_;
    bool outIsConsole_ = false;
    std::string pending_; // redirected standard output not written yet
    HANDLE log_ = INVALID_HANDLE_VALUE;
    bool json_ = false;
    bool outputFailed_ = false;
};

} // namespace nv::console
