// The favorites manager on the host-made favorites_links fixture: the list skips "desktop.ini" and never
// enters the directory link; deleting takes only listed files below the folder that are still themselves;
// copies never follow the link, never overwrite, and report a destination they cannot write to.
#include "privacy/favorites.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <regex>

using namespace nv;
using nvtest::Exists;

namespace {

std::wstring Fixture(const std::wstring &name) {
    const std::wstring bin = nvtest::TestBinFolder();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\work\\favorites_links\\" + name;
}

std::vector<std::wstring> Names(const std::vector<FavoriteRow> &rows) {
    std::vector<std::wstring> names;
    for (const FavoriteRow &row : rows)
        names.push_back(row.name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Listed: every file at every depth but "desktop.ini" in any case; nothing behind the directory link. Deleting
// all of them recycles the shortcuts and the file that is no shortcut, keeps the file link (it is not itself)
// and refuses a path outside the folder; the link and everything it points at stay.
TEST(Favorites, ListAndDeleteNeverReachThroughALink) {
    const std::wstring root = Fixture(L"delete");
    const std::wstring favorites = root + L"\\Favorites";
    ASSERT_TRUE(Exists(favorites + L"\\b.url")) << "fixture missing: run through ctest";
    const std::vector<FavoriteRow> rows = ListFavorites(favorites);
    EXPECT_EQ(Names(rows), (std::vector<std::wstring>{L"a.url", L"b.url", L"c.url", L"filelink.url", L"notes.txt"}));
    for (const FavoriteRow &row : rows) {
        EXPECT_EQ(row.path.substr(row.path.size() - row.name.size()), row.name);
        EXPECT_TRUE(std::regex_match(std::string(row.time.begin(), row.time.end()),
                                     std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}")));
    }
    EXPECT_TRUE(ListFavorites(root + L"\\Gone").empty());
    EXPECT_TRUE(ListFavorites(L"").empty());

    std::vector<std::wstring> paths;
    for (const FavoriteRow &row : rows)
        paths.push_back(row.path);
    paths.push_back(root + L"\\precious\\keep.url");
    paths.push_back(favorites + L"\\tolink\\keep.url");
    const FavoritesRemoval removal = DeleteFavorites(paths, favorites);
    EXPECT_EQ(removal.removed, 4u);
    std::vector<std::wstring> kept = removal.kept;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::wstring>{favorites + L"\\filelink.url", favorites + L"\\tolink\\keep.url",
                                               root + L"\\precious\\keep.url"}));
    for (const wchar_t *gone : {L"\\b.url", L"\\notes.txt", L"\\Links\\a.url", L"\\Sub\\Deeper\\c.url"})
        EXPECT_FALSE(Exists(favorites + gone));
    EXPECT_TRUE(Exists(favorites + L"\\desktop.ini"));
    EXPECT_TRUE(Exists(root + L"\\precious\\keep.url"));
    EXPECT_TRUE(Exists(root + L"\\precious\\sub\\data.bin"));
}

// Export copies the folder into the chosen one, its subfolders with it, passing over the link; a second
// export overwrites nothing and says which files were there already; import copies a folder in. A destination
// that is missing, blocked by a file of the copy's name, or lies inside the source copies nothing and says so.
TEST(Favorites, CopiesAreCheckedAndNeverFollowALink) {
    const std::wstring root = Fixture(L"copy");
    const std::wstring favorites = root + L"\\Favorites";
    ASSERT_TRUE(Exists(favorites + L"\\b.url")) << "fixture missing: run through ctest";
    const std::wstring out = nvtest::ScratchFolderOfTest(L"favorites_");

    const FolderCopy exported = CopyFolderInto(favorites, out);
    EXPECT_TRUE(exported.Complete());
    EXPECT_EQ(exported.target, out + L"\\Favorites");
    EXPECT_EQ(exported.copied, 7u); // five shortcuts and files, the file link's content, two desktop.ini
    EXPECT_EQ(exported.links, (std::vector<std::wstring>{favorites + L"\\tolink"}));
    EXPECT_TRUE(Exists(out + L"\\Favorites\\Sub\\Deeper\\c.url"));
    EXPECT_TRUE(Exists(out + L"\\Favorites\\Sub\\DESKTOP.INI"));
    EXPECT_FALSE(Exists(out + L"\\Favorites\\tolink"));
    EXPECT_EQ(nvtest::ReadBytes(out + L"\\Favorites\\b.url"), nvtest::ReadBytes(favorites + L"\\b.url"));

    nvtest::WriteBytes(out + L"\\Favorites\\b.url", "changed by the user");
    const FolderCopy again = CopyFolderInto(favorites, out);
    EXPECT_FALSE(again.Complete());
    EXPECT_EQ(again.copied, 0u);
    EXPECT_EQ(again.existing.size(), 7u);
    EXPECT_EQ(nvtest::ReadBytes(out + L"\\Favorites\\b.url"), "changed by the user");

    nvtest::MakeTree(out, {L"Backup\\x.url", L"Backup\\More\\y.url"});
    const FolderCopy imported = CopyFolderInto(out + L"\\Backup", favorites);
    EXPECT_TRUE(imported.Complete());
    EXPECT_EQ(imported.copied, 2u);
    EXPECT_TRUE(Exists(favorites + L"\\Backup\\More\\y.url"));

    nvtest::MakeTree(out, {L"Blocked\\Favorites"});
    const struct {
        const char *label;
        std::wstring source, destination;
    } refused[] = {
        {"missing destination", favorites, out + L"\\Gone"},
        {"a file where the copy goes", favorites, out + L"\\Blocked"},
        {"into the source itself", favorites, favorites},
        {"below the source", favorites, favorites + L"\\Sub"},
        {"missing source", root + L"\\Gone", out},
        {"the source reached through a link", favorites + L"\\tolink", out},
    };
    for (const auto &row : refused) {
        const FolderCopy copy = CopyFolderInto(row.source, row.destination);
        EXPECT_FALSE(copy.Complete()) << row.label;
        EXPECT_EQ(copy.copied, 0u) << row.label;
    }
    EXPECT_FALSE(Exists(favorites + L"\\Sub\\Favorites"));
}
