// How a worker hands data to a list on the user-interface thread: a heap object posted as lParam, owned by
// the message from then on, and the WM_APP messages every page's workers use (one list, so no two pages'
// messages collide). A full message queue refuses a post: the worker waits for room rather than losing what
// it found, for as long as the window is there.
#pragma once
#include <windows.h>
#include <memory>

namespace nv {

enum : UINT {
    // Junk Files results list.
    kJunkMessageFirst = WM_APP + 0x150,
    // Registry Cleaner results list.
    kRegistryMessageFirst = WM_APP + 0x170,
    // Privacy Cleaner shred list.
    kShredderMessageFirst = WM_APP + 0x190,
    // The home page's system list and status meter, and the status dialog.
    kSystemMonitorMessageFirst = WM_APP + 0x1B0,
    // Startup Control startup list.
    kStartupMessageFirst = WM_APP + 0x1D0,
    // The installed-software list (Uninstaller and Registry Cleaner).
    kInstalledMessageFirst = WM_APP + 0x250,
    // Privacy Cleaner items tree and cleaning dialog.
    kPrivacyMessageFirst = WM_APP + 0x270,
    // System Tweaks lists (file-type commands, templates, screen savers, drivers, applets).
    kTweakListsMessageFirst = WM_APP + 0x290,
    // Startup Control extended autostart list.
    kAutostartMessageFirst = WM_APP + 0x230,
    // Startup Control services list.
    kServicesMessageFirst = WM_APP + 0x1F0,
    // Startup Control process list.
    kProcessesMessageFirst = WM_APP + 0x210,
};

inline bool PostPatiently(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (PostMessageW(window, message, wParam, lParam)) return true;
        if (!IsWindow(window)) return false;
        Sleep(10);
    }
    return false;
}

// Posts the payload; when the post fails the payload is freed here and false comes back.
template <typename T> bool PostPayload(HWND window, UINT message, WPARAM wParam, std::unique_ptr<T> payload) {
    if (!PostPatiently(window, message, wParam, reinterpret_cast<LPARAM>(payload.get()))) return false;
    payload.release();
    return true;
}

// Takes ownership of a posted payload (null stays null).
template <typename T> std::unique_ptr<T> TakePayload(LPARAM lParam) {
    return std::unique_ptr<T>(reinterpret_cast<T *>(lParam));
}

// The end of a worker's run always reaches its window, or the page would stay busy for good.
inline bool PostEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    while (IsWindow(window)) {
        if (PostMessageW(window, message, wParam, lParam)) return true;
        Sleep(10);
    }
    return false;
}

} // namespace nv
