// Records every program start instead of starting it, for as long as it lives.
#pragma once
#include "platform/launch.h"
#include <vector>

namespace nvtest {

class LaunchRecorder {
public:
    explicit LaunchRecorder(INT_PTR answer = 42) {
        nv::SetLaunchHook([this, answer](const nv::LaunchRequest &request) {
            launched.push_back(request);
            nv::LaunchResult result;
            result.code = answer;
            return result;
        });
    }
    ~LaunchRecorder() { nv::SetLaunchHook(nullptr); }
    LaunchRecorder(const LaunchRecorder &) = delete;
    LaunchRecorder &operator=(const LaunchRecorder &) = delete;

    std::vector<nv::LaunchRequest> launched;
};

} // namespace nvtest
