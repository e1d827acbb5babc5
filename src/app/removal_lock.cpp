#include "app/removal_lock.h"

namespace nv {

namespace {
// Global: a scheduled run in another session and the user's program see the same lock.
constexpr wchar_t kRemovalMutex[] = L"Global\\NorvaneRemoving";
} // namespace

RemovalLock::RemovalLock(Wait wait) {
    mutex_ = CreateMutexW(nullptr, FALSE, kRemovalMutex);
    // A mutex that exists but cannot be opened belongs to a remover running under another account.
    if (!mutex_) return;
    const DWORD waited = WaitForSingleObject(mutex_, wait == Wait::Try ? 0 : INFINITE);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

RemovalLock::~RemovalLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

} // namespace nv
