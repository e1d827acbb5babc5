// Passwords of the start-up lock. A password is never stored itself: the settings file keeps a salted,
// slow hash in the self-describing form "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". Passwords
// are compared without regard to case, so the text is folded to upper case before it is hashed.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace nv {

constexpr unsigned kPasswordIterations = 200000;
// Stored records asking for more work than this are refused unread, so that an edited settings file
// cannot make the prompt hang.
constexpr unsigned kMaxPasswordIterations = 1000000;
constexpr size_t kPasswordSaltBytes = 16;
constexpr size_t kPasswordHashBytes = 32;

struct PasswordRecord {
    unsigned iterations = 0;
    std::vector<unsigned char> salt;
    std::array<unsigned char, kPasswordHashBytes> hash{};
};

// The record in a stored text; nothing when the text is not a well-formed record.
std::optional<PasswordRecord> ParsePasswordRecord(const std::wstring &text);

// The stored form of a password with a fresh random salt; empty when the platform cannot hash.
std::wstring HashPassword(const std::wstring &password, unsigned iterations = kPasswordIterations);

// True only when the record is well formed and was made from the entry (in any letter case).
bool PasswordMatchesRecord(const std::wstring &entry, const std::wstring &record);

} // namespace nv
