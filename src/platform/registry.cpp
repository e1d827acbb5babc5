#include "platform/registry.h"

namespace nv {

UniqueKey OpenRegKey(HKEY root, const std::wstring &path, REGSAM access) {
    UniqueKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, access, key.put()) != ERROR_SUCCESS) key.release();
    return key;
}

UniqueKey CreateRegKey(HKEY root, const std::wstring &path, REGSAM access) {
    UniqueKey key;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        key.release();
    return key;
}

std::wstring RegDataToText(const BYTE *data, DWORD cbData) {
    const size_t cch = cbData / sizeof(wchar_t);
    std::wstring text(cch, L'\0');
    if (cch) memcpy(text.data(), data, cch * sizeof(wchar_t));
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos) text.resize(nul);
    return text;
}

std::optional<std::wstring> ReadRegText(HKEY key, const wchar_t *valueName) {
    std::vector<BYTE> buffer(256);
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD type = 0;
        DWORD cb = static_cast<DWORD>(buffer.size());
        const LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type, buffer.data(), &cb);
        if (rc == ERROR_MORE_DATA) {
            buffer.resize(cb + sizeof(wchar_t));
            continue;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
        return RegDataToText(buffer.data(), cb);
    }
    return std::nullopt;
}

std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t *valueName) {
    DWORD type = 0, value = 0, cb = sizeof(value);
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(&value), &cb) != ERROR_SUCCESS ||
        type != REG_DWORD || cb != sizeof(value))
        return std::nullopt;
    return value;
}

bool WriteRegDword(HKEY key, const wchar_t *valueName, DWORD value) {
    return RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

bool WriteRegText(HKEY key, const wchar_t *valueName, const std::wstring &text) {
    return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace nv
