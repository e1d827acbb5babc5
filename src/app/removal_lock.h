// One removal at a time on the machine: the program's removal workers and the console companion hold this
// named mutex while they remove files or registry entries. The mutex exists only while someone removes.
#pragma once
#include <windows.h>

namespace nv {

class RemovalLock {
public:
    enum class Wait { Try, UntilFree };
    // Try: takes the lock only when nobody holds it; UntilFree: waits for the holder to finish.
    explicit RemovalLock(Wait wait);
    ~RemovalLock();
    RemovalLock(const RemovalLock &) = delete;
    RemovalLock &operator=(const RemovalLock &) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

} // namespace nv
