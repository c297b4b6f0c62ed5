#include "engine/platform/linux/media/MovieWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/linux/media/tests/MediaTest.h"
#include "engine/platform/linux/media/tests/MovieProbe.h"

namespace lorimo::platform {
namespace {

class MovieWriterTest : public testing::MediaTest {
protected:
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteOld(const std::string& path) { std::ofstream(path, std::ios::binary) << "the movie that was here"; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
        return names;
    }
    static MovieWriterSettings Settings() {
        MovieWriterSettings settings;
        settings.width = 64;
        settings.height = 48;
        settings.audioSampleRate = 48000;
        settings.audioChannels = 2;
        return settings;
    }
    // A second of grey pictures and silence.
    static bool WriteSecond(MovieWriter& writer, std::string& error) {
        std::vector<uint8_t> bgra(64 * 48 * 4, 128);
        std::vector<float> silence(1600, 0.0f);
        const float* planes[2] = {silence.data(), silence.data()};
        bool ok = true;
        for (int i = 0; i < 30 && ok; ++i) {
            const int64_t t = int64_t(i) * 1000000000 / 30;
            ok = writer.WriteVideo(bgra.data(), 64 * 4, t, error) && writer.WriteAudio(planes, 1600, t, error);
        }
        return ok;
    }
};

TEST_F(MovieWriterTest, AFinishedMovieReplacesTheFileThatWasThereKeepingItsPermissions) {
    const std::string path = MoviePath("take.mp4");
    WriteOld(path);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, Settings(), error)) << error;
    ASSERT_TRUE(WriteSecond(writer, error)) << error;
    EXPECT_EQ(Read(path), "the movie that was here") << "nothing changes at the path while it is written";
    EXPECT_EQ(Names().size(), 2u) << "the movie and its temporary beside it";
    ASSERT_TRUE(writer.Finish(error)) << error;
    EXPECT_EQ(Names(), std::vector<std::string>{"take.mp4"});
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const testing::MovieInfo movie = testing::ProbeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.videoTimes.size(), 30u);
    EXPECT_EQ(movie.audioCodec, "aac");
}

// A recording that cannot be completed (here: the file-size limit of `ulimit -f`), or one that is
// abandoned, leaves the old file as it was and no temporary.
TEST_F(MovieWriterTest, AMovieThatFailsOrIsAbandonedLeavesTheOldFileAndNoTemporary) {
    const std::string path = MoviePath("take.mp4");
    {
        SCOPED_TRACE("abandoned");
        WriteOld(path);
        MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, Settings(), error)) << error;
        ASSERT_TRUE(WriteSecond(writer, error)) << error;
    }
    EXPECT_EQ(Read(path), "the movie that was here");
    EXPECT_EQ(Names(), std::vector<std::string>{"take.mp4"});

    {
        SCOPED_TRACE("file-size limit");
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct Restore {
            rlimit limit;
            ~Restore() {
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_DFL);
            }
        } restore{saved};
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, Settings(), error)) << error;
        bool written = WriteSecond(writer, error);
        written = WriteSecond(writer, error) && written;
        EXPECT_FALSE(written && writer.Finish(error)) << "the movie does not fit";
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Read(path), "the movie that was here");
    EXPECT_EQ(Names(), std::vector<std::string>{"take.mp4"});
}

TEST_F(MovieWriterTest, AMovieThatCannotBeCreatedBesideItsPathFailsAtOnce) {
    MovieWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open(MoviePath("missing/folder/take.mp4"), Settings(), error));
    EXPECT_NE(error.find("cannot create the movie"), std::string::npos) << error;
    EXPECT_FALSE(writer.IsOpen());
}

}  // namespace
}  // namespace lorimo::platform
