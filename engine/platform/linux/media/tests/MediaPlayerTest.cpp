#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/platform/linux/LinuxHost.h"
#include "engine/platform/linux/media/FFmpegMediaPlayer.h"
#include "engine/platform/linux/media/tests/TestMovies.h"

namespace lorimo::platform {
namespace {

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("lorimo-mediaplayer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        testing::TestMovieOptions options;
        options.seconds = 1.0;
        path_ = (dir_ / "sound.mp4").string();
        ASSERT_TRUE(testing::MakeTestMovie(path_, options));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    std::filesystem::path dir_;
    std::string path_;
};

AudioGraph* NoGraph() { return nullptr; }

TEST_F(MediaPlayerTest, PlaysPausesStopsAndLoops) {
    FFmpegMediaPlayer player(3, NoGraph);
    EXPECT_EQ(player.GetType(), 3);
    player.Load(path_, 200);
    EXPECT_NEAR(player.GetDuration(), 1000, 60);
    EXPECT_EQ(player.GetPosition(), 200) << "the start time";
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    Sleep(150);
    EXPECT_GT(player.GetPosition(), 300);
    player.Pause();
    EXPECT_TRUE(player.IsPaused());
    EXPECT_FALSE(player.IsPlaying());
    player.SetVolume(0.3f);
    EXPECT_EQ(player.GetVolume(), 1.0f) << "the volume read is always full";
    player.Stop();
    EXPECT_EQ(player.GetPosition(), 0);
    EXPECT_FALSE(player.IsPaused());

    player.SeekTo(900);
    player.Play();
    Sleep(250);
    EXPECT_TRUE(player.HasEnded());
    EXPECT_FALSE(player.IsPlaying());

    player.SetLooping(true);
    EXPECT_TRUE(player.IsLooping());
    player.SeekTo(900);
    // A looping player starts over from the beginning once it reaches the end (the time-out only
    // ends a wait for a player that never does).
    bool startedOver = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!startedOver && std::chrono::steady_clock::now() < giveUp) {
        startedOver = player.GetPosition() < 900 && player.IsPlaying();
        if (!startedOver) Sleep(5);
    }
    EXPECT_TRUE(startedOver) << "a looping player starts over";
    EXPECT_FALSE(player.HasEnded());

    player.Show();
    EXPECT_TRUE(player.IsVisible());
    player.Hide();
    EXPECT_FALSE(player.IsVisible());
}

TEST_F(MediaPlayerTest, AFileThatCannotBeLoadedLeavesAnInertPlayerAndTheHostMakesThisPlayer) {
    FFmpegMediaPlayer player(1, NoGraph);
    player.Load((dir_ / "missing.mp3").string(), 0);
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetDuration(), 0);
    EXPECT_EQ(player.GetPosition(), 0);
    EXPECT_FALSE(player.HasEnded());

    InstallFFmpegMediaPlayer();
    LinuxHost host;
    std::unique_ptr<MediaPlayer> made = host.CreateMediaPlayer(2);
    EXPECT_NE(dynamic_cast<FFmpegMediaPlayer*>(made.get()), nullptr);
    EXPECT_EQ(made->GetType(), 2);
    LinuxHost::SetMediaPlayerFactory(nullptr);
}

}  // namespace
}  // namespace lorimo::platform
