#include "foundation/PathContainment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/testing/TempDir.h"

using namespace lorimo;
namespace fsys = std::filesystem;

TEST(PathContainment, WithinComparesWholeComponentsAfterNormalisation) {
    struct Case {
        const char* root;
        const char* path;
        bool within;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", true},
        {"/a/b", "/a/b/c", true},
        {"/a/b/", "/a/b//c/./d", true},
        {"/a/b", "/a/bc", false},
        {"/a/b", "/a", false},
        {"/a/b", "/a/b/../c", false},
        {"/a/b", "/a/b/c/../../b2", false},
        {"/a/./b", "/a/b/x", true},
        {"/", "/anything", true},
        {"rel/dir", "rel/dir/x", true},
        {"rel/dir", "rel/x", false},
        {"/a/b", "a/b/c", false},
        {".", "x/y", true},
        {".", "../x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPathWithin(c.root, c.path), c.within) << c.root << " " << c.path;
}

TEST(PathContainment, SafeRelativeNames) {
    for (const char* bad : {"", "/x", "\\x", "~/x", "C:x", "..", "a/../b", "a\\..\\b", "../"})
        EXPECT_FALSE(IsSafeRelativeName(bad)) << bad;
    for (const char* good : {"a", "a/b/c.txt", "..a/b..", "a/./b", "dir/"})
        EXPECT_TRUE(IsSafeRelativeName(good)) << good;
}

TEST(PathContainment, NormalForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},         {"/", "/"},           {"/..", "/"},          {"a/./b//c/", "a/b/c"},
        {"a/../..", ".."}, {"/a/b/../../c", "/c"}, {"a\\b\\..\\c", "a/c"}, {"../a/../b", "../b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LexicallyNormalPath(in), out) << in;
}

TEST(PathContainment, JoinWithinFolderKeepsOutsideNamesInside) {
    struct Case {
        const char* name;
        const char* joined;  // null: refused
    };
    const Case cases[] = {
        {"a.png", "/data/assets/a.png"},
        {"sub/./b.png", "/data/assets/sub/b.png"},
        {"sub/", "/data/assets/sub"},
        {"../secret", nullptr},
        {"sub/../../secret", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"~/x", nullptr},
        {"C:x", nullptr},
        {"", nullptr},
        {".", nullptr},  // the folder itself is no file
        {"./", nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        const bool ok = JoinWithinFolder("/data/assets/", c.name, out);
        EXPECT_EQ(ok, c.joined != nullptr) << c.name;
        EXPECT_EQ(out, c.joined ? c.joined : "untouched") << c.name;
    }
}

TEST(PathContainment, ResolvesWithinFollowsLinksOnDisk) {
    test::TempDir dir;
    fsys::create_directories(dir / "root/inner");
    fsys::create_directories(dir / "outside");
    fsys::create_directory_symlink(dir / "outside", dir / "root/escape");
    fsys::create_directory_symlink(dir / "root/inner", dir / "root/alias");

    EXPECT_TRUE(PathResolvesWithin(dir / "root", dir / "root/inner"));
    EXPECT_TRUE(PathResolvesWithin(dir / "root", dir / "root/alias"));
    // Textually inside, but the link on disk leads out.
    EXPECT_TRUE(IsPathWithin(dir / "root", dir / "root/escape"));
    EXPECT_FALSE(PathResolvesWithin(dir / "root", dir / "root/escape"));
    EXPECT_FALSE(PathResolvesWithin(dir / "root", dir / "root/missing"));
}
