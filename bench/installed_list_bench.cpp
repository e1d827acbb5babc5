// Installed-software fill benchmark: 500 uninstall entries of a fixture key (HKLM\Software\NorvaneBench\
// Uninstall) read as the list's fill reads them (values, state, program file, version strings and icons),
// against a bare program making the same calls: the key walk, each entry opened and its five values read
// into fixed buffers, the uninstaller's file tested and looked up with SearchPathW, and each program file's
// version resource and icon read once. The entries name 100 copies of a program with a version resource.
// Several runs each, interleaved; medians and their ratio printed.
//   installed_list_bench [RUNS]
#include "bench_support.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "app/installed_software.h"
#include <shellapi.h>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kEntries = 500;
constexpr int kPrograms = 100;
constexpr wchar_t kSource[] = L"Software\\NorvaneBench\\Uninstall";

std::wstring BinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring bin(self);
    return bin.substr(0, bin.find_last_of(L'\\'));
}

std::wstring Program(int i) {
    const std::wstring bin = BinFolder();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\work\\installed_bench\\p" + std::to_wstring(i % kPrograms) +
           L".exe";
}

bool MakeFixture() {
    const std::wstring bin = BinFolder(), work = bin.substr(0, bin.find_last_of(L'\\')) + L"\\work";
    CreateDirectoryW(work.c_str(), nullptr);
    CreateDirectoryW((work + L"\\installed_bench").c_str(), nullptr);
    for (int i = 0; i < kPrograms; ++i)
        if (!CopyFileW((bin + L"\\child_program.exe").c_str(), Program(i).c_str(), FALSE)) return false;
    nv::UniqueKey source = nv::CreateRegKey(HKEY_LOCAL_MACHINE, kSource, KEY_ALL_ACCESS | nv::kView64);
    if (!source) return false;
    for (int i = 0; i < kEntries; ++i) {
        nv::UniqueKey entry = nv::CreateRegKey(source.get(), L"Entry " + std::to_wstring(1000 + i), KEY_ALL_ACCESS);
        if (!entry) return false;
        nv::WriteRegText(entry.get(), L"DisplayName", L"Program " + std::to_wstring(i));
        nv::WriteRegText(entry.get(), L"UninstallString", L"\"" + Program(i) + L"\" /uninstall");
        if (i % 2) nv::WriteRegText(entry.get(), L"DisplayIcon", Program(i) + L",0");
        nv::WriteRegText(entry.get(), L"Publisher", L"Bench");
    }
    return true;
}

size_t Fill() {
    size_t rows = 0;
    const std::vector<nv::uninst::UninstallSource> sources{{HKEY_LOCAL_MACHINE, kSource}};
    nv::uninst::CountUninstallEntries(sources);
    nv::uninst::ListUninstallEntries(
        sources, nv::ExclusionSet({}),
        [&](std::vector<nv::uninst::ListedEntry> &&batch, int, bool) {
            for (nv::uninst::ListedEntry &entry : batch) {
                if (entry.icon) DestroyIcon(entry.icon);
                ++rows;
            }
        },
        {}, 32);
    return rows;
}

// The same registry reads, file tests, path lookups, version resources and icons, with fixed buffers.
size_t Bare() {
    size_t rows = 0;
    HKEY source = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSource, 0, KEY_READ | KEY_WOW64_64KEY, &source) != ERROR_SUCCESS) return 0;
    DWORD subkeys = 0;
    RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    std::unordered_set<std::wstring> seen;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD cch = 256;
        FILETIME time{};
        if (RegEnumKeyExW(source, index, name, &cch, nullptr, nullptr, nullptr, &time) != ERROR_SUCCESS) break;
        HKEY entry = nullptr;
        if (RegOpenKeyExW(source, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
        wchar_t values[5][1024];
        for (int v = 0; v < 5; ++v) {
            const wchar_t *names[] = {L"DisplayName", L"UninstallString", L"QuietUninstallString", L"WindowsInstaller",
                                      L"DisplayIcon"};
            DWORD cb = sizeof(values[v]);
            values[v][0] = 0;
            RegQueryValueExW(entry, names[v], nullptr, nullptr, reinterpret_cast<BYTE *>(values[v]), &cb);
        }
        RegCloseKey(entry);
        std::wstring file = values[1] + 1;
        file.resize(file.find(L'"'));
        GetFileAttributesW(file.c_str());
        wchar_t found[MAX_PATH];
        SearchPathW(nullptr, file.c_str(), nullptr, MAX_PATH, found, nullptr);
        if (seen.insert(file).second) {
            DWORD handle = 0;
            const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
            std::vector<BYTE> info(size);
            if (size && GetFileVersionInfoW(file.c_str(), 0, size, info.data())) {
                void *text = nullptr;
                UINT cchText = 0;
                VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &text, &cchText);
                VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\FileDescription", &text, &cchText);
                VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\CompanyName", &text, &cchText);
            }
            SHFILEINFOW shell{};
            if (SHGetFileInfoW(file.c_str(), 0, &shell, sizeof(shell), SHGFI_ICON | SHGFI_SMALLICON) && shell.hIcon)
                DestroyIcon(shell.hIcon);
        }
        ++rows;
    }
    RegCloseKey(source);
    return rows;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    if (!MakeFixture()) {
        std::fprintf(stderr, "the fixture could not be made\n");
        return 1;
    }
    nv::ShellLinkScope com;
    std::vector<double> fill, bare;
    size_t fillRows = 0, bareRows = 0;
    Fill(); // warm the caches of both
    Bare();
    for (int run = 0; run < runs; ++run) {
        fill.push_back(nvbench::Time(Fill, fillRows));
        bare.push_back(nvbench::Time(Bare, bareRows));
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\NorvaneBench\\Uninstall");
    const double fillMs = nvbench::Median(fill), bareMs = nvbench::Median(bare);
    std::printf("installed-software fill of %zu entries: %.1f ms (median of %d)\n", fillRows, fillMs, runs);
    std::printf("bare walk, values and file lookups of %zu entries: %.1f ms\n", bareRows, bareMs);
    std::printf("ratio fill / bare: %.2f (limit 1.5)\n", bareMs > 0 ? fillMs / bareMs : 0.0);
    return fillRows == kEntries && bareRows == kEntries && fillMs <= 1.5 * bareMs ? 0 : 2;
}
