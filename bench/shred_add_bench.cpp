// Shredder add-folder benchmark: a folder of many files added through the shredder tab of the running
// program (the folder picker answered by a hook, Add folder pressed, every row listed), against the walk
// alone that finds the same files. Also reports the longest time the window's thread spent on one message
// while the rows came in: the window answers the user between messages only. Several runs each, medians.
//   shred_add_bench FOLDER [RUNS]
#include "bench_support.h"
#include "app/helpers.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "platform/handles.h"
#include "shell/pages.h"
#include "shell/pages.h"
#include "privacy/shredder.h"
#include "privacy/shredder_page.h"
#include "res/resource.h"
#include <chrono>
#include <commctrl.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double g_longestMessageMs = 0;

HWND ShredList() {
    return GetDlgItem(nv::Host().mainWindow, IDC_SHRED_LIST);
}

void Press(int id) {
    SendMessageW(nv::Host().mainWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Add folder pressed; done when the page has handled the add's end. Each message is timed.
size_t PageAdd() {
    const unsigned ended = nv::privacy::ShredderAddsEnded();
    Press(IDC_SHRED_ADD_FOLDER);
    while (nv::privacy::ShredderAddsEnded() == ended) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const auto start = Clock::now();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (ms > g_longestMessageMs) g_longestMessageMs = ms;
        }
        if (nv::privacy::ShredderAddsEnded() == ended) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return static_cast<size_t>(ListView_GetItemCount(ShredList()));
}

// Every row selected and taken off the list (never shredded), ready for the next run.
void ClearList() {
    ListView_SetItemState(ShredList(), -1, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_SHRED_REMOVE);
}

std::wstring PrepareProgramFolder(const std::wstring &root) {
    const std::wstring folder = root + L"_program";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\lang").c_str(), nullptr);
    CopyFileW(L"D:\\dist\\Norvane\\lang\\default.lng", (folder + L"\\lang\\default.lng").c_str(), FALSE);
    return folder;
}

using nvbench::Median;
using nvbench::Time;

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: shred_add_bench FOLDER [RUNS]\n");
        return 2;
    }
    const std::wstring root = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 3;
    if (!nvbench::StartProgram(PrepareProgramFolder(root))) return 1;
    nv::PageSwitch(nv::PrivacyPage);
    nv::SetAskHook([](const std::wstring &, const std::wstring &, UINT) { return IDOK; });
    nv::SetFolderPickerHook([root](const std::wstring &) { return std::optional<std::wstring>(root); });

    std::vector<double> walk, page, longest;
    size_t walked = 0, listed = 0;
    nv::FilesBelow(root); // warm the caches once
    for (int run = 0; run < runs; ++run) {
        walk.push_back(Time([&] { return nv::FilesBelow(root).size(); }, walked));
        g_longestMessageMs = 0;
        page.push_back(Time([&] { return PageAdd(); }, listed));
        longest.push_back(g_longestMessageMs);
        ClearList();
    }
    std::printf("files %zu listed %zu runs %d\n", walked, listed, runs);
    std::printf("walk_ms %.1f\npage_ms %.1f\nlongest_message_ms %.1f\n", Median(walk), Median(page), Median(longest));
    std::printf("page/walk %.2f\n", Median(page) / Median(walk));
    DestroyWindow(nv::Host().mainWindow);
    return listed == walked ? 0 : 3;
}
