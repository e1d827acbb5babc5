// System Tweaks lists benchmark: the file-type command and new-file template listings on a fixture of
// classes (a machine's worth: several thousand classes, some file classes with commands, some extensions
// with ShellNew keys, as Windows has them), against bare loops making the same registry calls on the same
// keys: enumerating the classes, opening each examined class's Shell key and enumerating its commands; for
// the templates opening each class, reading its default value, opening its ShellNew key (and the one under
// its subclass) and asking for the six template names. Several runs each, interleaved; medians and ratios.
//   tweak_lists_bench [RUNS]
#include "bench_support.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "tweaks/shell_lists.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kBase[] = L"Software\\NorvaneBench\\Classes";
constexpr int kClasses = 4000;
const wchar_t *const kTemplateNames[] = {L"NullFile", L"FileName", L"Command", L"NullFile-", L"FileName-", L"Command-"};

void Text(HKEY key, const wchar_t *name, const std::wstring &text) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void MakeFixture() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kBase);
    for (int i = 0; i < kClasses; ++i) {
        const std::wstring n = std::to_wstring(i);
        if (i % 4 == 0) { // an extension pointing at its class
            nv::UniqueKey ext = nv::CreateRegKey(HKEY_CURRENT_USER, std::wstring(kBase) + L"\\.e" + n, KEY_ALL_ACCESS);
            Text(ext.get(), nullptr, L"type" + n + L"file");
            if (i % 16 == 0) {
                nv::UniqueKey shellNew = nv::CreateRegKey(ext.get(), L"ShellNew", KEY_ALL_ACCESS);
                Text(shellNew.get(), i % 32 == 0 ? L"NullFile" : L"FileName-", L"");
            }
        } else if (i % 4 == 1) { // a file class with commands
            const std::wstring cls = std::wstring(kBase) + L"\\type" + std::to_wstring(i - 1) + L"file";
            nv::UniqueKey key = nv::CreateRegKey(HKEY_CURRENT_USER, cls, KEY_ALL_ACCESS);
            Text(key.get(), nullptr, L"Document of type " + n);
            for (const wchar_t *verb : {L"open", L"print", L"Scan with Tool", L"runas"})
                nv::CreateRegKey(key.get(), std::wstring(L"Shell\\") + verb + L"\\command", KEY_ALL_ACCESS);
        } else { // a class id or other key without templates
            nv::UniqueKey key =
                nv::CreateRegKey(HKEY_CURRENT_USER, std::wstring(kBase) + L"\\Other.Class." + n, KEY_ALL_ACCESS);
            nv::CreateRegKey(key.get(), L"CLSID", KEY_ALL_ACCESS);
        }
    }
}

size_t BareVerbs(HKEY base) {
    size_t found = 0;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 256;
        if (RegEnumKeyExW(base, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (!nv::IsFileClassName(name)) continue;
        HKEY shell = nullptr;
        if (RegOpenKeyExW(base, (std::wstring(name) + L"\\Shell").c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &shell) !=
            ERROR_SUCCESS)
            continue;
        wchar_t verb[256];
        for (DWORD k = 0;; ++k) {
            DWORD cchVerb = 256;
            if (RegEnumKeyExW(shell, k, verb, &cchVerb, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            found += nv::IsListedVerb(verb);
        }
        RegCloseKey(shell);
    }
    return found;
}

size_t ShellNewNames(HKEY base, const std::wstring &path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return 0;
    size_t found = 0;
    for (const wchar_t *name : kTemplateNames)
        found += RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

size_t BareTemplates(HKEY base) {
    size_t found = 0;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 256;
        if (RegEnumKeyExW(base, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        wchar_t type[256] = L"";
        DWORD cb = sizeof(type);
        const bool typed = RegGetValueW(base, name, nullptr, RRF_RT_REG_SZ, nullptr, type, &cb) == ERROR_SUCCESS;
        found += ShellNewNames(base, std::wstring(name) + L"\\ShellNew");
        if (typed && type[0]) found += ShellNewNames(base, std::wstring(name) + L"\\" + type + L"\\ShellNew");
    }
    return found;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 7;
    MakeFixture();
    nv::UniqueKey base = nv::OpenRegKey(HKEY_CURRENT_USER, kBase, KEY_READ);
    const nv::ClassesPlace classes{HKEY_CURRENT_USER, kBase};
    std::vector<double> bareVerbs, verbs, bareTemplates, templates;
    size_t bareVerbRows = 0, verbRows = 0, bareTemplateRows = 0, templateRows = 0;
    for (int run = 0; run < runs; ++run) {
        bareVerbs.push_back(nvbench::Time([&] { return BareVerbs(base.get()); }, bareVerbRows));
        verbs.push_back(nvbench::Time([&] { return nv::ListFileVerbs(classes).size(); }, verbRows));
        bareTemplates.push_back(nvbench::Time([&] { return BareTemplates(base.get()); }, bareTemplateRows));
        templates.push_back(nvbench::Time([&] { return nv::ListTemplates(classes).size(); }, templateRows));
    }
    base.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, kBase);
    const double bv = nvbench::Median(bareVerbs), v = nvbench::Median(verbs);
    const double bt = nvbench::Median(bareTemplates), t = nvbench::Median(templates);
    std::printf("classes: %d, runs: %d\n", kClasses, runs);
    std::printf("commands: listed %zu, bare found %zu\n", verbRows, bareVerbRows);
    std::printf("templates: listed %zu, bare found %zu\n", templateRows, bareTemplateRows);
    std::printf("bare command enumeration  %8.1f ms\n", bv);
    std::printf("file-type command worker  %8.1f ms  %.2fx\n", v, v / bv);
    std::printf("bare template enumeration %8.1f ms\n", bt);
    std::printf("template worker           %8.1f ms  %.2fx\n", t, t / bt);
    return 0;
}
