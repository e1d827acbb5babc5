// Answers every question and message box with one answer instead of showing it, and keeps what was
// asked, for as long as it lives.
#pragma once
#include "app/ask.h"
#include <string>
#include <vector>

namespace nvtest {

struct AskedBox {
    std::wstring text, caption;
    UINT type = 0;
};

class AskRecorder {
public:
    explicit AskRecorder(int answer = IDYES) : answer_(answer) {
        nv::SetAskHook([this](const std::wstring &text, const std::wstring &caption, UINT type) {
            asked.push_back({text, caption, type});
            return answer_;
        });
    }
    ~AskRecorder() { nv::SetAskHook(nullptr); }
    AskRecorder(const AskRecorder &) = delete;
    AskRecorder &operator=(const AskRecorder &) = delete;
    void Answer(int answer) { answer_ = answer; }

    std::vector<AskedBox> asked;

private:
    int answer_;
};

} // namespace nvtest
