// Autostart entries of the test prefix's own: context-menu handlers of all files (HKCU, group 30) with
// their classes, one with subkeys and values of every kind, one named by its class without a default value,
// one whose class points nowhere, one parked in "AutorunsDisabled"; and a value of the user's Run key
// (group 0). Everything is taken away before and after each test.
#pragma once
#include "platform/registry.h"
#include "support/registry_fixture.h"
#include "support/test_support.h"
#include <string>

namespace nvtest {

inline const std::wstring kHandlers = L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers";
inline const std::wstring kClasses = L"Software\\Classes\\CLSID\\";
inline const std::wstring kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const std::wstring kHandlerClass = L"{4E560001-0000-4000-8000-000000000001}";
inline const std::wstring kNamedByClass = L"{4E560002-0000-4000-8000-000000000002}";
inline const std::wstring kNowhereClass = L"{4E560009-0000-4000-8000-000000000009}";

class AutostartFixture {
public:
    AutostartFixture() {
        Clean();
        const std::wstring child = TestBinFolder() + L"\\child_program.exe";
        for (const std::wstring &clsid : {kHandlerClass, kNamedByClass}) {
            nv::UniqueKey server =
                nv::CreateRegKey(HKEY_LOCAL_MACHINE, kClasses + clsid + L"\\InProcServer32", KEY_ALL_ACCESS);
            nv::WriteRegText(server.get(), L"", child);
            nv::WriteRegText(server.get(), L"ThreadingModel", L"Apartment");
        }
        nv::UniqueKey handler = nv::CreateRegKey(HKEY_CURRENT_USER, Handler(L"NvTest Handler"), KEY_ALL_ACCESS);
        nv::WriteRegText(handler.get(), L"", kHandlerClass);
        nv::UniqueKey inner =
            nv::CreateRegKey(HKEY_CURRENT_USER, Handler(L"NvTest Handler\\inner\\deep"), KEY_ALL_ACCESS);
        for (const RegValueRow &row : RegValueKinds())
            SetRow(inner.get(), row);
        nv::CreateRegKey(HKEY_CURRENT_USER, Handler(kNamedByClass), KEY_ALL_ACCESS);
        nv::UniqueKey nowhere = nv::CreateRegKey(HKEY_CURRENT_USER, Handler(L"NvTest Nowhere"), KEY_ALL_ACCESS);
        nv::WriteRegText(nowhere.get(), L"", kNowhereClass);
        nv::UniqueKey parked =
            nv::CreateRegKey(HKEY_CURRENT_USER, Handler(L"AutorunsDisabled\\NvTest Parked"), KEY_ALL_ACCESS);
        nv::WriteRegText(parked.get(), L"", kHandlerClass);
        nv::UniqueKey run = nv::CreateRegKey(HKEY_CURRENT_USER, kRunKey, KEY_ALL_ACCESS);
        nv::WriteRegText(run.get(), L"NvTest Run", L"\"" + child + L"\" close");
    }
    ~AutostartFixture() { Clean(); }
    AutostartFixture(const AutostartFixture &) = delete;
    AutostartFixture &operator=(const AutostartFixture &) = delete;

    static std::wstring Handler(const std::wstring &name, bool enabled = true) {
        return kHandlers + (enabled ? L"\\" : L"-\\") + name;
    }
    static std::string Dump(const std::wstring &name, bool enabled = true) {
        return DumpWithout(Handler(name, enabled));
    }
    // The tree's dump with its own path cut out, so that a tree and its moved copy compare equal.
    static std::string DumpWithout(const std::wstring &path) {
        std::string dump = DumpKeyTree(HKEY_CURRENT_USER, path);
        const std::string prefix = Utf16Bytes(path);
        for (size_t at = dump.find(prefix); at != std::string::npos; at = dump.find(prefix, at))
            dump.erase(at, prefix.size());
        return dump;
    }

private:
    static void Clean() {
        for (const bool enabled : {true, false}) {
            for (const std::wstring &name :
                 {std::wstring(L"NvTest Handler"), kNamedByClass, std::wstring(L"NvTest Nowhere"),
                  std::wstring(L"AutorunsDisabled"), std::wstring(L"NvTest Other")})
                nv::DeleteRegKeyTree(HKEY_CURRENT_USER, Handler(name, enabled));
            const std::wstring run = enabled ? kRunKey : kRunKey + L"-";
            if (nv::UniqueKey key = nv::OpenRegKey(HKEY_CURRENT_USER, run, KEY_ALL_ACCESS))
                for (const wchar_t *value : {L"NvTest Run", L"NvTest Binary", L"NvTest Other"})
                    RegDeleteValueW(key.get(), value);
        }
        RegDeleteKeyExW(HKEY_CURRENT_USER, (kHandlers + L"-").c_str(), KEY_WOW64_64KEY, 0);
        RegDeleteKeyExW(HKEY_CURRENT_USER, (kRunKey + L"-").c_str(), KEY_WOW64_64KEY, 0);
        for (const std::wstring &clsid : {kHandlerClass, kNamedByClass})
            nv::DeleteRegKeyTree(HKEY_LOCAL_MACHINE, kClasses + clsid);
    }
};

} // namespace nvtest
