// Autostart benchmark: the group of context-menu handlers of all files (HKCU) holding 500 handler subkeys,
// each with its class, whose servers are five copies of a program with a version resource, read as the
// autostart tab's worker reads a group (rows with program file, version strings and each program's icon
// once), against a bare program making the same subkey enumeration and the same class reads. The fixture
// is the test prefix's own and is taken away at the end. Several runs each, interleaved, medians and ratio.
//   autostart_bench [RUNS]
#include "bench_support.h"
#include "platform/file_info.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "startup/autostart.h"
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kHandlers = 500, kPrograms = 5, kGroup = 30;
const std::wstring kKey = L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers";

std::wstring BinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring bin(self);
    return bin.substr(0, bin.find_last_of(L'\\'));
}

std::wstring WorkFolder() {
    const std::wstring bin = BinFolder();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\work\\autostart_bench";
}

std::wstring Program(int i) {
    return WorkFolder() + L"\\handler" + std::to_wstring(i) + L".dll";
}

std::wstring Clsid(int i) {
    wchar_t text[40];
    swprintf(text, 40, L"{4E56B000-0000-4000-8000-%012d}", i);
    return text;
}

std::wstring HandlerName(int i) {
    return L"NvBench Handler " + std::to_wstring(i);
}

bool MakeFixture() {
    CreateDirectoryW(WorkFolder().c_str(), nullptr);
    const std::wstring child = BinFolder() + L"\\child_program.exe";
    for (int i = 0; i < kPrograms; ++i)
        if (!CopyFileW(child.c_str(), Program(i).c_str(), FALSE)) return false;
    for (int i = 0; i < kHandlers; ++i) {
        nv::UniqueKey handler = nv::CreateRegKey(HKEY_CURRENT_USER, kKey + L"\\" + HandlerName(i), KEY_ALL_ACCESS);
        nv::UniqueKey server = nv::CreateRegKey(
            HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\" + Clsid(i) + L"\\InprocServer32", KEY_ALL_ACCESS);
        if (!handler || !server || !nv::WriteRegText(handler.get(), L"", Clsid(i)) ||
            !nv::WriteRegText(server.get(), L"", Program(i % kPrograms)))
            return false;
    }
    return true;
}

void RemoveFixture() {
    for (int i = 0; i < kHandlers; ++i) {
        nv::DeleteRegKeyTree(HKEY_CURRENT_USER, kKey + L"\\" + HandlerName(i));
        nv::DeleteRegKeyTree(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\" + Clsid(i));
    }
}

std::wstring DefaultText(HKEY root, const std::wstring &path, std::vector<BYTE> &data) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return {};
    DWORD cb = static_cast<DWORD>(data.size()), type = 0;
    std::wstring text;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, data.data(), &cb) == ERROR_SUCCESS)
        text.assign(reinterpret_cast<const wchar_t *>(data.data()), cb / sizeof(wchar_t));
    RegCloseKey(key);
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

// The bare calls: the key and its twin opened, every subkey enumerated, its default value read, and its
// class's server read from the classes root.
size_t Bare() {
    size_t rows = 0;
    std::vector<wchar_t> name(256);
    std::vector<BYTE> data(4096);
    for (const std::wstring &path : {kKey, kKey + L"-"}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
            continue;
        for (DWORD i = 0;; ++i) {
            DWORD cch = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(key, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            const std::wstring clsid = DefaultText(key, std::wstring(name.data(), cch), data);
            if (!DefaultText(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid + L"\\InProcServer32", data).empty()) ++rows;
        }
        RegCloseKey(key);
    }
    return rows;
}

// What the tab's worker does for the group: its rows with program files and version strings, and each
// program's icon once.
size_t Autostart() {
    nv::AutostartReader reader;
    const std::vector<nv::AutostartRow> rows = reader.ReadGroup(kGroup);
    std::unordered_set<std::wstring> loaded;
    for (const nv::AutostartRow &row : rows)
        if (!row.file.empty() && loaded.insert(row.file).second)
            if (HICON icon = nv::LoadSmallFileIcon(row.file)) DestroyIcon(icon);
    size_t described = 0;
    for (const nv::AutostartRow &row : rows)
        if (row.description == L"Norvane test child") ++described;
    return described;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 5;
    nv::ShellLinkScope com;
    if (!MakeFixture()) {
        std::fprintf(stderr, "the fixture could not be made\n");
        RemoveFixture();
        return 1;
    }
    std::vector<double> bare, autostart;
    size_t bareRows = 0, autostartRows = 0;
    for (int run = 0; run < runs + 1; ++run) {
        const double b = nvbench::Time(Bare, bareRows);
        const double a = nvbench::Time(Autostart, autostartRows);
        if (run == 0) continue; // warms the caches
        bare.push_back(b);
        autostart.push_back(a);
    }
    RemoveFixture();
    const double b = nvbench::Median(bare), a = nvbench::Median(autostart);
    std::printf("rows: bare %zu, autostart group with version strings %zu (of %d handlers, %d programs)\n", bareRows,
                autostartRows, kHandlers, kPrograms);
    std::printf("bare enumeration and class reads   %8.1f ms\n", b);
    std::printf("autostart group, versions, icons   %8.1f ms  %.2fx\n", a, a / b);
    return autostartRows >= static_cast<size_t>(kHandlers) ? 0 : 1;
}
