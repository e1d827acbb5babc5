// How a worker hands data to a list on the user-interface thread: a heap object posted as lParam, owned by
// the message from then on, and the WM_APP messages every page's workers use (one list, so no two pages'
// messages collide).
#pragma once
#include <windows.h>
#include <memory>

namespace nv {

enum : UINT {
    // Junk Files results list.
    kJunkMessageFirst = WM_APP + 0x150,
    // Registry Cleaner results list.
    kRegistryMessageFirst = WM_APP + 0x170,
};

// Posts the payload; when the post fails the payload is freed here.
template <typename T> void PostPayload(HWND list, UINT message, WPARAM wParam, std::unique_ptr<T> payload) {
    if (PostMessageW(list, message, wParam, reinterpret_cast<LPARAM>(payload.get()))) payload.release();
}

// Takes ownership of a posted payload (null stays null).
template <typename T> std::unique_ptr<T> TakePayload(LPARAM lParam) {
    return std::unique_ptr<T>(reinterpret_cast<T *>(lParam));
}

} // namespace nv
