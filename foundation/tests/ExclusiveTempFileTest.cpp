#include "foundation/ExclusiveTempFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "foundation/testing/TempDir.h"

using namespace lorimo;
namespace fsys = std::filesystem;

TEST(ExclusiveTempFile, NeverOpensWhatIsAlreadyThere) {
    test::TempDir dir;
    test::TempDir::Write(dir / "victim", "precious");
    fsys::create_symlink(dir / "victim", dir / "link-to-file");
    fsys::create_symlink(dir / "would-be-created", dir / "dangling-link");
    test::TempDir::Write(dir / "existing", "old");

    for (const char* name : {"link-to-file", "dangling-link", "existing"}) {
        errno = 0;
        EXPECT_EQ(CreateNewFileExclusive(dir / name, 0600), -1) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(test::TempDir::Read(dir / "victim"), "precious");
    EXPECT_EQ(test::TempDir::Read(dir / "existing"), "old");
    EXPECT_FALSE(fsys::exists(dir / "would-be-created"));

    const int fd = CreateNewFileExclusive(dir / "fresh", 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(fsys::is_regular_file(dir / "fresh"));
}

TEST(ExclusiveTempFile, NamesAreUnpredictable) {
    const std::regex shape(R"(/x/final\.bin\.tmp-[0-9a-f]{16})");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string name = MakeUnpredictableTempName("/x/final.bin");
        EXPECT_TRUE(std::regex_match(name, shape)) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(ExclusiveTempFile, CommitReplacesALinkAtTheFinalPathWithoutFollowingIt) {
    test::TempDir dir;
    test::TempDir::Write(dir / "victim", "precious");
    fsys::create_symlink(dir / "victim", dir / "out.txt");

    ExclusiveTempFile file(dir / "out.txt");
    ASSERT_TRUE(file.Open(0640));
    EXPECT_EQ(file.TempPath().rfind(dir / "out.txt.tmp-", 0), 0u);
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Sync());
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(file.TempPath().empty());

    EXPECT_FALSE(fsys::is_symlink(dir / "out.txt"));
    EXPECT_EQ(test::TempDir::Read(dir / "out.txt"), "new");
    EXPECT_EQ(test::TempDir::Read(dir / "victim"), "precious");
    struct stat st;
    ASSERT_EQ(stat((dir / "out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077 & ~0640, 0u);  // never wider than asked
    EXPECT_EQ(test::TempDir::EntryCount(dir.path()), 2u);
}

TEST(ExclusiveTempFile, UncommittedFilesLeaveNothing) {
    test::TempDir dir;
    test::TempDir::Write(dir / "keep.txt", "old");
    {
        ExclusiveTempFile dropped(dir / "keep.txt");
        ASSERT_TRUE(dropped.Open());
        ASSERT_TRUE(dropped.Write("partial", 7));
    }
    ExclusiveTempFile discarded(dir / "keep.txt");
    ASSERT_TRUE(discarded.Open());
    discarded.Discard();
    EXPECT_FALSE(discarded.IsOpen());
    EXPECT_FALSE(discarded.Commit());
    EXPECT_EQ(test::TempDir::Read(dir / "keep.txt"), "old");
    EXPECT_EQ(test::TempDir::EntryCount(dir.path()), 1u);

    // No folder to create it in: a clean failure.
    ExclusiveTempFile nowhere(dir / "missing/file");
    EXPECT_FALSE(nowhere.Open());
    EXPECT_FALSE(nowhere.Write("x", 1));
}
