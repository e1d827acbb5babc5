// Startup-list benchmark: reading sixteen places of 50 entries each (two Startup folders of shortcuts with
// their twins, twelve Run keys with their twins, two win.ini lines) as the list's refresh does, and the
// same with the version columns and program icons, against a bare program making the same RegEnumValueW,
// FindFirstFileW and shortcut Load / GetPath calls. The places are a fixture of their own (D:\work, HKCU\
// Software\NorvaneBench\Startup, two win.ini lines of their own); the commands name 50 copies of a program
// with a version resource. Several runs each, interleaved, medians and ratios printed.
//   startup_list_bench [RUNS]
#include "bench_support.h"
#include "platform/file_info.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "startup/startup_entries.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kEntries = 50; // per place, of which every fifth lies in the twin
constexpr wchar_t kKeys[] = L"Software\\NorvaneBench\\Startup";
constexpr wchar_t kIniLines[2][16] = {L"nvbench-run", L"nvbench-load"};

std::wstring BenchFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring bin(self);
    bin.resize(bin.find_last_of(L'\\')); // D:\bin
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\work\\startup_bench";
}

std::wstring Program(int i) {
    return BenchFolder() + L"\\programs\\p" + std::to_wstring(i) + L".exe";
}

std::vector<nv::StartupPlace> Places() {
    std::vector<nv::StartupPlace> places;
    for (int i = 0; i < 16; ++i) {
        nv::StartupPlace place = nv::PlaceOf(i);
        if (i < 2) place.folder = BenchFolder() + L"\\Startup" + std::to_wstring(i);
        if (i >= 2 && i < 14) {
            place.root = HKEY_CURRENT_USER;
            place.key = std::wstring(kKeys) + L"\\Run" + std::to_wstring(i);
        }
        if (i >= 14) place.iniLine = kIniLines[i - 14];
        places.push_back(place);
    }
    return places;
}

bool MakeFixture(const std::vector<nv::StartupPlace> &places) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring child(self);
    child = child.substr(0, child.find_last_of(L'\\')) + L"\\child_program.exe";
    CreateDirectoryW(BenchFolder().c_str(), nullptr);
    CreateDirectoryW((BenchFolder() + L"\\programs").c_str(), nullptr);
    for (int i = 0; i < kEntries; ++i)
        if (!CopyFileW(child.c_str(), Program(i).c_str(), FALSE)) return false;
    nv::ShellLinkScope com;
    for (const nv::StartupPlace &place : places) {
        switch (place.kind) {
        case nv::LocationKind::Folder:
            for (const std::wstring &folder : {place.folder, nv::TwinName(place.folder)})
                CreateDirectoryW(folder.c_str(), nullptr);
            for (int i = 0; i < kEntries; ++i) {
                const std::wstring folder = i % 5 ? place.folder : nv::TwinName(place.folder);
                const std::wstring path = folder + L"\\Entry " + std::to_wstring(i) + L".lnk";
                if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
                    !nv::WriteShortcut(path, Program(i), L"/start", L"entry"))
                    return false;
            }
            break;
        case nv::LocationKind::RunKey: {
            nv::UniqueKey key = nv::CreateRegKey(place.root, place.key, KEY_ALL_ACCESS);
            nv::UniqueKey twin = nv::CreateRegKey(place.root, nv::TwinName(place.key), KEY_ALL_ACCESS);
            if (!key || !twin) return false;
            for (int i = 0; i < kEntries; ++i)
                nv::WriteRegText(i % 5 ? key.get() : twin.get(), (L"Entry " + std::to_wstring(i)).c_str(),
                                 L"\"" + Program(i) + L"\" /background");
            break;
        }
        case nv::LocationKind::WinIniLine: {
            std::wstring line, twin;
            for (int i = 0; i < kEntries; ++i)
                (i % 5 ? line : twin) += Program(i) + L" ";
            WriteProfileStringW(L"windows", place.iniLine.c_str(), line.c_str());
            WriteProfileStringW(L"windows", nv::TwinName(place.iniLine).c_str(), twin.c_str());
            break;
        }
        }
    }
    return true;
}

void RemoveFixtureLines() {
    for (const wchar_t *line : kIniLines) {
        WriteProfileStringW(L"windows", line, nullptr);
        WriteProfileStringW(L"windows", nv::TwinName(line).c_str(), nullptr);
    }
}

// The bare calls: every value enumerated into fixed buffers, every folder listed with each shortcut loaded
// and its target read, every win.ini line read and split at blanks.
size_t Bare(const std::vector<nv::StartupPlace> &places) {
    size_t rows = 0;
    std::vector<wchar_t> name(16384);
    std::vector<BYTE> data(65536);
    for (const nv::StartupPlace &place : places) {
        switch (place.kind) {
        case nv::LocationKind::Folder:
            for (const std::wstring &folder : {place.folder, nv::TwinName(place.folder)}) {
                WIN32_FIND_DATAW found;
                HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
                if (find == INVALID_HANDLE_VALUE) continue;
                do {
                    if (found.cFileName[0] == L'.') continue;
                    ++rows;
                    IShellLinkW *link = nullptr;
                    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                reinterpret_cast<void **>(&link))))
                        continue;
                    IPersistFile *file = nullptr;
                    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
                        if (SUCCEEDED(file->Load((folder + L"\\" + found.cFileName).c_str(), STGM_READ))) {
                            wchar_t target[1024];
                            link->GetPath(target, 1024, nullptr, 0);
                        }
                        file->Release();
                    }
                    link->Release();
                } while (FindNextFileW(find, &found));
                FindClose(find);
            }
            break;
        case nv::LocationKind::RunKey:
            for (const std::wstring &path : {place.key, nv::TwinName(place.key)}) {
                HKEY key = nullptr;
                if (RegOpenKeyExW(place.root, path.c_str(), 0, KEY_READ | place.view, &key) != ERROR_SUCCESS) continue;
                for (DWORD i = 0;; ++i, ++rows) {
                    DWORD cch = static_cast<DWORD>(name.size()), cb = static_cast<DWORD>(data.size()), type = 0;
                    if (RegEnumValueW(key, i, name.data(), &cch, nullptr, &type, data.data(), &cb) != ERROR_SUCCESS)
                        break;
                }
                RegCloseKey(key);
            }
            break;
        case nv::LocationKind::WinIniLine:
            for (const std::wstring &line : {place.iniLine, nv::TwinName(place.iniLine)}) {
                std::vector<wchar_t> text(65536);
                GetProfileStringW(L"windows", line.c_str(), L"", text.data(), static_cast<DWORD>(text.size()));
                const std::wstring words(text.data());
                for (size_t at = 0; at < words.size();) {
                    const size_t end = std::min(words.find(L' ', at), words.size());
                    if (end > at) ++rows;
                    at = end + 1;
                }
            }
            break;
        }
    }
    return rows;
}

std::vector<nv::StartupEntry> ReadAll(const std::vector<nv::StartupPlace> &places) {
    std::vector<nv::StartupEntry> entries;
    for (const nv::StartupPlace &place : places)
        for (nv::StartupEntry &entry : nv::ReadPlace(place))
            entries.push_back(std::move(entry));
    return entries;
}

// What the version worker does for every row: the program file, its version strings, and its icon once.
size_t VersionColumns(const std::vector<nv::StartupEntry> &entries) {
    size_t found = 0;
    nv::FileIconCache icons(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 64, 64));
    std::unordered_map<std::wstring, nv::VersionStrings> versions;
    for (const nv::StartupEntry &entry : entries) {
        const std::wstring file = nv::ProgramFileOf(entry.command);
        std::wstring key = file;
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
        auto known = versions.find(key);
        if (known == versions.end()) known = versions.emplace(key, nv::ReadVersionStrings(file)).first;
        if (!known->second.description.empty()) ++found;
        icons.IndexOf(file);
    }
    ImageList_Destroy(icons.Images());
    return found;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 5;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::vector<nv::StartupPlace> places = Places();
    if (!MakeFixture(places)) {
        std::fprintf(stderr, "the fixture could not be made\n");
        return 1;
    }
    std::vector<double> bare, read, versions;
    size_t bareRows = 0, readRows = 0, versionRows = 0;
    for (int run = 0; run < runs + 1; ++run) {
        size_t rows = 0;
        const double b = nvbench::Time([&] { return Bare(places); }, rows);
        bareRows = rows;
        std::vector<nv::StartupEntry> entries;
        const double r = nvbench::Time(
            [&] {
                entries = ReadAll(places);
                return entries.size();
            },
            rows);
        readRows = rows;
        const double v = nvbench::Time([&] { return VersionColumns(entries); }, rows);
        versionRows = rows;
        if (run == 0) continue; // warms the caches
        bare.push_back(b);
        read.push_back(r);
        versions.push_back(r + v);
    }
    RemoveFixtureLines();
    const double b = nvbench::Median(bare), r = nvbench::Median(read), v = nvbench::Median(versions);
    std::printf("rows: bare %zu, refresh %zu, with a version resource %zu\n", bareRows, readRows, versionRows);
    std::printf("bare calls                      %8.1f ms\n", b);
    std::printf("refresh (16 places)             %8.1f ms  %.2fx\n", r, r / b);
    std::printf("refresh with version columns    %8.1f ms  %.2fx  (the columns add %.1f ms)\n", v, v / b, v - r);
    return 0;
}
