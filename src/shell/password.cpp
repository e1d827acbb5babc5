/*
 * Hashes start-up lock passwords with PBKDF2-HMAC-SHA256 through BCrypt, and writes and reads the
 * four-field record text. HashPassword draws a random salt, derives the key and writes both as
 * hex. PasswordMatchesRecord parses a record and derives again with the stored salt and iteration
 * count, then compares every byte. Both go through DeriveKey, where SecretBytes holds the
 * case-folded UTF-8 password and wipes it on every return.
 */
#include "shell/password.h"
#include "platform/strings.h"
#include "platform/handles.h"
#include <windows.h>
#include <bcrypt.h>

namespace nv {

namespace {

// Gives UniqueHandle the null value and the close call for a BCrypt algorithm handle, so
// DeriveKey's early returns close the provider too.
struct AlgorithmTraits {
    using Type = BCRYPT_ALG_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::BCryptCloseAlgorithmProvider(h, 0); }
};
using UniqueAlgorithm = UniqueHandle<AlgorithmTraits>;

constexpr wchar_t kScheme[] = L"pbkdf2-sha256";
// Stored salts may be up to 64 bytes, though HashPassword always writes 16.
constexpr size_t kMaxSaltBytes = 64;

// The folded password as UTF-8, wiped when it goes.
class SecretBytes {
public:
    // Case is folded before encoding, so "abc" and "ABC" give the same bytes. Empty text, or a
    // failed size query, leaves the buffer empty.
    explicit SecretBytes(const std::wstring &text) {
        const std::wstring folded = FoldCase(text);
        if (folded.empty()) return;
        const int cb = WideCharToMultiByte(CP_UTF8, 0, folded.data(), static_cast<int>(folded.size()), nullptr, 0,
                                           nullptr, nullptr);
        if (cb <= 0) return;
        bytes_.resize(cb);
        WideCharToMultiByte(CP_UTF8, 0, folded.data(), static_cast<int>(folded.size()), bytes_.data(), cb, nullptr,
                            nullptr);
    }
    ~SecretBytes() { SecureZeroMemory(bytes_.data(), bytes_.size()); }
    // Without copies, the secret lives in one buffer, and the destructor wipes that one.
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    const std::string &get() const { return bytes_; }

private:
    std::string bytes_;
};

bool DeriveKey(const std::wstring &password, const std::vector<unsigned char> &salt, unsigned iterations,
               std::array<unsigned char, kPasswordHashBytes> &out) {
    UniqueAlgorithm algorithm;
    // BCryptDeriveKeyPBKDF2 needs the SHA-256 provider opened in HMAC mode.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    const SecretBytes secret(password);
    // The platform takes a non-null pointer even for an empty password.
    static unsigned char empty = 0;
    auto *bytes =
        secret.get().empty() ? &empty : reinterpret_cast<unsigned char *>(const_cast<char *>(secret.get().data()));
    return BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(
        algorithm.get(), bytes, static_cast<ULONG>(secret.get().size()), const_cast<unsigned char *>(salt.data()),
        static_cast<ULONG>(salt.size()), iterations, out.data(), static_cast<ULONG>(out.size()), 0));
}

// Writes two lower-case digits per byte, high nibble first: 0xA7 becomes "a7".
std::wstring ToHex(const unsigned char *bytes, size_t count) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// An odd length or any non-hex character rejects the whole text. Both letter cases are read, and
// empty text gives an empty vector.
std::optional<std::vector<unsigned char>> FromHex(std::wstring_view text) {
    if (text.size() % 2) return std::nullopt;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return bytes;
}

std::optional<unsigned> ParseIterations(std::wstring_view text) {
    if (text.empty() || text.size() > 7) return std::nullopt; // 7 digits hold the largest accepted count
    unsigned value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    // The 7-digit limit keeps the value below 10,000,000, so it cannot overflow. "1000000" passes,
    // while "0" and "1000001" are refused.
    if (value == 0 || value > kMaxPasswordIterations) return std::nullopt;
    return value;
}

} // namespace

std::optional<PasswordRecord> ParsePasswordRecord(const std::wstring &text) {
    std::vector<std::wstring_view> fields;
    std::wstring_view rest(text);
    // Splitting stops once four fields are collected. "a$b$c$d$e" yields a, b, c, d plus the rest
    // "e", giving five fields, so the record is refused.
    for (size_t cut; (cut = rest.find(L'$')) != std::wstring_view::npos && fields.size() < 4;) {
        fields.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    fields.push_back(rest);
    if (fields.size() != 4 || fields[0] != kScheme) return std::nullopt;
    PasswordRecord record;
    const auto iterations = ParseIterations(fields[1]);
    const auto salt = FromHex(fields[2]);
    const auto hash = FromHex(fields[3]);
    // An empty or short salt fails the 16-byte minimum, and the hash must be exactly 32 bytes.
    if (!iterations || !salt || salt->size() < kPasswordSaltBytes || salt->size() > kMaxSaltBytes || !hash ||
        hash->size() != kPasswordHashBytes)
        return std::nullopt;
    record.iterations = *iterations;
    record.salt = *salt;
    std::copy(hash->begin(), hash->end(), record.hash.begin());
    return record;
}

std::wstring HashPassword(const std::wstring &password, unsigned iterations) {
    // Uses the same bounds as ParseIterations, so every record written here can be read back.
    if (iterations == 0 || iterations > kMaxPasswordIterations) return {};
    std::vector<unsigned char> salt(kPasswordSaltBytes);
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, salt.data(), static_cast<ULONG>(salt.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return {};
    std::array<unsigned char, kPasswordHashBytes> hash{};
    if (!DeriveKey(password, salt, iterations, hash)) return {};
    // With the defaults the record is "pbkdf2-sha256$200000$" followed by 32 hex digits of salt,
    // "$" and 64 hex digits of hash.
    return std::wstring(kScheme) + L"$" + std::to_wstring(iterations) + L"$" + ToHex(salt.data(), salt.size()) + L"$" +
           ToHex(hash.data(), hash.size());
}

bool PasswordMatchesRecord(const std::wstring &entry, const std::wstring &record) {
    const auto parsed = ParsePasswordRecord(record);
    if (!parsed) return false;
    std::array<unsigned char, kPasswordHashBytes> hash{};
    // A record that cannot be derived again counts as no match rather than an error.
    if (!DeriveKey(entry, parsed->salt, parsed->iterations, hash)) return false;
    // Every byte is looked at, whatever the first difference, so the time taken tells nothing.
    unsigned char difference = 0;
    for (size_t i = 0; i < hash.size(); ++i)
        difference |= hash[i] ^ parsed->hash[i];
    return difference == 0;
}

} // namespace nv
