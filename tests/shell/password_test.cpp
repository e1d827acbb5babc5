// Password records of the start-up lock: the stored form, the hash against a reference, letter case, and
// stored texts that are damaged or hostile.
#include "shell/password.h"
#include "platform/strings.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cwctype>

using namespace nv;

namespace {

// True when every character is a digit or a lower-case a to f; an empty text passes too, so the
// callers check lengths separately.
bool IsLowerHex(const std::wstring &text) {
    for (wchar_t c : text)
        if (!std::iswdigit(c) && (c < L'a' || c > L'f')) return false;
    return true;
}

// A record is scheme$iterations$salt$hash: 200000 rounds by default, a 32-digit hex salt (16
// bytes) and a 64-digit hex hash (32 bytes, the SHA-256 size).
TEST(PasswordRecord, HashIsSaltedSlowAndSelfDescribing) {
    const std::wstring record = HashPassword(L"Secret 12");
    ASSERT_FALSE(record.empty());
    const std::wstring prefix = L"pbkdf2-sha256$200000$";
    ASSERT_EQ(record.substr(0, prefix.size()), prefix);
    // The 32 hex digits after the prefix are the salt, and the character right after them must be
    // the dollar separator.
    const std::wstring salt = record.substr(prefix.size(), 32);
    EXPECT_EQ(record[prefix.size() + 32], L'$');
    const std::wstring hash = record.substr(prefix.size() + 33);
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_TRUE(IsLowerHex(salt) && IsLowerHex(hash)) << std::string(record.begin(), record.end());
    // Neither the password nor its upper-case form may appear anywhere in the record.
    EXPECT_EQ(record.find(L"Secret"), std::wstring::npos);
    EXPECT_EQ(record.find(L"SECRET"), std::wstring::npos);

    const std::wstring again = HashPassword(L"Secret 12");
    EXPECT_NE(again.substr(prefix.size(), 32), salt) << "every record has its own random salt";
    EXPECT_NE(again, record);
    // Matching folds case, so a lower-case entry matches a record made from the mixed-case
    // password, even with a new salt.
    EXPECT_TRUE(PasswordMatchesRecord(L"secret 12", again));

    struct Row {
        const char *label;
        std::wstring entry;
        bool matches;
    } rows[] = {
        {"same", L"Secret 12", true},
        {"upper case", L"SECRET 12", true},
        {"mixed case", L"sEcReT 12", true},
        {"shorter", L"Secret 1", false},
        {"trailing space", L"Secret 12 ", false},
        {"empty", L"", false},
        {"the record itself", record, false},
    };
    // Entries that differ only in case match; any other change fails, and so does the record text
    // itself used as the entry.
    for (const Row &row : rows) {
        EXPECT_EQ(PasswordMatchesRecord(row.entry, record), row.matches) << row.label;
    }
}

// Checks a fixed vector. The entry is upper-cased and encoded as UTF-8 before PBKDF2, so both
// cases of the umlaut word match, while the plain-ASCII spelling does not.
TEST(PasswordRecord, MatchesAReferencePbkdf2OfTheUpperCaseUtf8Text) {
    // PBKDF2-HMAC-SHA256 of "PÄSSWORT" in UTF-8, salt 00..0f, 1000 rounds, computed by a reference
    // implementation outside the program.
    const std::wstring record = L"pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$"
                                L"f94d1a82221054df14f3055e6ca64470091c81a84c9672eef0abb04bcaa9f55d";
    EXPECT_TRUE(PasswordMatchesRecord(L"p\u00e4sswort", record));
    EXPECT_TRUE(PasswordMatchesRecord(L"P\u00c4SSWORT", record));
    EXPECT_FALSE(PasswordMatchesRecord(L"passwort", record));
    // Upper-cases the whole record, then writes the 13-character scheme back in lower case, so
    // only the hex digits change case; an upper-case scheme is refused in the next test.
    std::wstring upperHex = record;
    for (wchar_t &c : upperHex)
        c = static_cast<wchar_t>(std::towupper(c));
    upperHex.replace(0, 13, L"pbkdf2-sha256");
    EXPECT_TRUE(PasswordMatchesRecord(L"p\u00e4sswort", upperHex)) << "hex digits in either case";
    const auto parsed = ParsePasswordRecord(record);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->iterations, 1000u);
    // The 32 hex digits of the salt give 16 bytes.
    EXPECT_EQ(parsed->salt.size(), 16u);
}

// Builds records from a real one by breaking one field at a time. None may match any entry, and
// only the well-formed "other hash" row may parse; 4294967296 must be refused rather than read as
// 0.
TEST(PasswordRecord, DamagedOrHostileRecordsNeverMatchNorHang) {
    const std::wstring good = HashPassword(L"pw", 1000);
    ASSERT_TRUE(PasswordMatchesRecord(L"pw", good));
    // The scheme and its dollar take 14 characters, so the search from 14 finds the dollar after
    // the iteration count; the salt starts one past it.
    const size_t saltAt = good.find(L'$', 14) + 1;
    const std::wstring salt = good.substr(saltAt, 32);
    const std::wstring hash = good.substr(saltAt + 33);
    // Rebuilds a record from an iteration text, a salt and a hash, so each row can break a single
    // field.
    auto with = [&](const std::wstring &iterations, const std::wstring &s, const std::wstring &h) {
        return L"pbkdf2-sha256$" + iterations + L"$" + s + L"$" + h;
    };
    struct Row {
        const char *label;
        std::wstring record;
    } rows[] = {
        {"empty", L""},
        {"the password in the clear", L"pw"},
        {"garbage", L"\x01\x02 zz $$$ \xFFFF"},
        {"scheme only", L"pbkdf2-sha256"},
        {"other scheme", L"pbkdf2-sha1$1000$" + salt + L"$" + hash},
        {"scheme in upper case", L"PBKDF2-SHA256$1000$" + salt + L"$" + hash},
        {"zero iterations", with(L"0", salt, hash)},
        {"4 billion iterations", with(L"4000000000", salt, hash)},
        {"2^32 iterations (wraps to 0)", with(L"4294967296", salt, hash)},
        {"above the cap", with(L"1000001", salt, hash)},
        {"negative iterations", with(L"-1000", salt, hash)},
        {"signed iterations", with(L"+1000", salt, hash)},
        {"spaced iterations", with(L" 1000", salt, hash)},
        {"empty iterations", with(L"", salt, hash)},
        {"salt odd length", with(L"1000", salt.substr(1), hash)},
        {"salt too short", with(L"1000", salt.substr(2), hash)},
        {"salt not hex", with(L"1000", L"zz" + salt.substr(2), hash)},
        {"salt huge", with(L"1000", std::wstring(100000, L'a'), hash)},
        {"hash truncated", good.substr(0, good.size() - 2)},
        {"hash one byte long", with(L"1000", salt, hash + L"00")},
        {"hash empty", with(L"1000", salt, L"")},
        {"extra field", good + L"$00"},
        {"missing field", with(L"1000", salt, L"").substr(0, saltAt + 32)},
        {"other hash", with(L"1000", salt, std::wstring(64, L'0'))},
        {"embedded NUL", with(L"1000", salt, hash).insert(20, 1, L'\0')},
    };
    // The timing covers all rows. Counts such as 4 billion must be refused before any key
    // derivation, or the loop would run far past the limit.
    const auto start = std::chrono::steady_clock::now();
    for (const Row &row : rows) {
        EXPECT_FALSE(PasswordMatchesRecord(L"pw", row.record)) << row.label;
        EXPECT_FALSE(PasswordMatchesRecord(L"", row.record)) << row.label << " (empty entry)";
        EXPECT_FALSE(PasswordMatchesRecord(row.record, row.record)) << row.label << " (record as entry)";
        // Only "other hash" has every field valid, so it parses and still fails to match.
        EXPECT_EQ(ParsePasswordRecord(row.record).has_value(), row.label == std::string("other hash")) << row.label;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "a hostile record must not make the lock work for long";
    // The cap itself is still a valid record.
    EXPECT_TRUE(ParsePasswordRecord(with(L"1000000", salt, hash)));
    // HashPassword refuses a zero count and a count above the cap by returning an empty record.
    EXPECT_TRUE(HashPassword(L"pw", 0).empty());
    EXPECT_TRUE(HashPassword(L"pw", kMaxPasswordIterations + 1).empty());
}

// FoldCase also upper-cases Latin letters beyond ASCII, leaves digits and spaces as they are, and
// keeps an empty text empty.
TEST(PasswordRecord, FoldCaseUpperCasesBeyondAscii) {
    EXPECT_EQ(FoldCase(L"abc xyz 09"), L"ABC XYZ 09");
    EXPECT_EQ(FoldCase(L"\u00e4\u00f6\u00fc\u00e9"), L"\u00c4\u00d6\u00dc\u00c9");
    EXPECT_EQ(FoldCase(L""), L"");
}

} // namespace
