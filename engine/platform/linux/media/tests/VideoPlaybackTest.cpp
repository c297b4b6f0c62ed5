#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/media/VideoPlayback.h"
#include "engine/platform/linux/media/tests/MediaTest.h"
#include "engine/platform/linux/media/tests/TestMovies.h"

namespace lorimo::platform {
namespace {

using testing::MakeTestMovie;
using testing::TestMovieOptions;

class VideoPlaybackTest : public testing::MediaTest {
protected:
    std::string Movie(const char* name, const TestMovieOptions& options) {
        const std::string path = MoviePath(name);
        EXPECT_TRUE(MakeTestMovie(path, options)) << name;
        return path;
    }

    // Updates the backend until `done` holds; the time-out only ends a wait for a load that hangs.
    static bool UpdateUntil(VideoPlayback& backend, const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            backend.Update(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
};

AudioGraph* NoGraph() { return nullptr; }

TEST_F(VideoPlaybackTest, QueuedPlayersLoadOnePerUpdateLaterQueuedFirstAndTellTheirListenersOnce) {
    const std::string landscape = Movie("landscape.mp4", {});
    TestMovieOptions portraitOptions;
    portraitOptions.portrait = true;
    const std::string portrait = Movie("portrait.mp4", portraitOptions);

    VideoPlayback backend(NoGraph);
    IVideoPlayer* first = backend.CreatePlayer();
    IVideoPlayer* second = backend.CreatePlayer();
    IVideoPlayer* dropped = backend.CreatePlayer();
    std::vector<std::string> heard;
    const int removed = first->AddLoadListener([&](IVideoPlayer*, bool ok) { heard.push_back(ok ? "1 ok" : "1 fail"); });
    const int kept = first->AddLoadListener([&](IVideoPlayer* p, bool ok) {
        EXPECT_EQ(p, first);
        heard.push_back(ok ? "2 ok" : "2 fail");
    });
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(first->AddLoadListener(nullptr), 0) << "an empty listener is not kept";
    first->RemoveLoadListener(removed);
    first->RemoveLoadListener(99);

    first->QueueLoad(landscape);
    second->QueueLoad(portrait);
    dropped->QueueLoad(landscape);
    backend.DestroyPlayer(dropped);
    EXPECT_EQ(backend.GetPendingLoadCount(), 2u) << "a destroyed player leaves the queue";
    backend.DestroyPlayer(dropped);  // no longer ours: nothing happens

    backend.Update(0);
    EXPECT_EQ(backend.GetPendingLoadCount(), 1u) << "one load per update";
    ASSERT_TRUE(UpdateUntil(backend, [&] { return first->IsLoaded() && second->IsLoaded(); }));
    EXPECT_EQ(second->GetWidth(), 32);
    EXPECT_EQ(first->GetWidth(), 64);
    EXPECT_EQ(first->GetHeight(), 32);
    EXPECT_EQ(heard, std::vector<std::string>{"2 ok"});
    EXPECT_FALSE(first->HasError());
    bool called = false;
    EXPECT_EQ(first->AddLoadListener([&](IVideoPlayer*, bool ok) { called = ok; }), 0);
    EXPECT_TRUE(called) << "a loaded player answers at once";
    EXPECT_NEAR(first->GetDuration(), 1000, 60);
    EXPECT_EQ(first->GetAudioNode(), nullptr) << "without an audio graph there is no decoder node";
    EXPECT_EQ(first->GetVolume(), 0.0f);
}

// A named pipe stands for a movie that takes its time to open: once a reader has it open, reading
// waits until this test releases the movie's bytes.
class HeldMovie {
public:
    HeldMovie(const std::filesystem::path& dir, const std::string& movie) : path_((dir / "held.ts").string()) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        std::ifstream in(movie, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        writer_ = std::thread([this] { Write(); });
    }
    ~HeldMovie() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            abandoned_ = true;
        }
        Release();
        writer_.join();
    }
    const std::string& Path() const { return path_; }
    // Waits until a reader has opened the pipe (false when none came for a long while).
    bool WaitForReader() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return readerCame_; });
    }
    void Release() {
        std::lock_guard<std::mutex> guard(mutex_);
        release_ = true;
        changed_.notify_all();
    }
    // True when the movie was written because the wait for Release ran out.
    bool GaveUp() {
        std::lock_guard<std::mutex> guard(mutex_);
        return gaveUp_;
    }

private:
    void Write() {
        // A reader that closes early must not end the test with SIGPIPE.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        int fd = -1;
        for (;;) {
            fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) break;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                if (abandoned_) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            readerCame_ = true;
            changed_.notify_all();
            // A reader that hangs on the pipe is only let go after a long while.
            gaveUp_ = !changed_.wait_for(lock, std::chrono::seconds(20), [this] { return release_; });
        }
        for (size_t at = 0; at < bytes_.size();) {
            const ssize_t n = write(fd, bytes_.data() + at, bytes_.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        close(fd);
    }

    std::string path_;
    std::string bytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool readerCame_ = false, release_ = false, gaveUp_ = false, abandoned_ = false;
    std::thread writer_;
};

// Update never opens a movie itself: the opening thread does, one movie at a time in the order the
// loads were started (the later-queued player first), and Update only picks up what was opened.
TEST_F(VideoPlaybackTest, UpdateNeverWaitsForAMovieToOpen) {
    const std::string landscape = Movie("landscape.mp4", {});
    const std::string broadcast = MoviePath("broadcast.ts");
    ASSERT_TRUE(testing::MakeSoundChangeMovie(broadcast, "mpegts", {{48000, 2, 1, 1000, 1000}}));
    HeldMovie held(dir_, broadcast);

    VideoPlayback backend(NoGraph);
    IVideoPlayer* first = backend.CreatePlayer();
    IVideoPlayer* second = backend.CreatePlayer();
    std::vector<std::string> heard;
    first->AddLoadListener([&](IVideoPlayer*, bool ok) { heard.push_back(ok ? "first ok" : "first fail"); });
    second->AddLoadListener([&](IVideoPlayer*, bool ok) { heard.push_back(ok ? "second ok" : "second fail"); });
    first->QueueLoad(landscape);
    second->QueueLoad(held.Path());

    backend.Update(0);
    EXPECT_FALSE(held.GaveUp()) << "Update waited for the movie to open";
    ASSERT_TRUE(held.WaitForReader());
    // The opening thread waits on the held movie, so the landscape movie, started next, waits too.
    for (int i = 0; i < 20; ++i) {
        backend.Update(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(backend.GetPendingLoadCount(), 0u);
    EXPECT_FALSE(first->IsLoaded());
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_EQ(first->GetWidth(), 0);
    EXPECT_TRUE(heard.empty());

    held.Release();
    ASSERT_TRUE(UpdateUntil(backend, [&] { return first->IsLoaded() && second->IsLoaded(); }));
    EXPECT_EQ(second->GetWidth(), 32);
    EXPECT_EQ(second->GetHeight(), 16);
    EXPECT_EQ(first->GetWidth(), 64);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "first ok"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "second ok"), 1);
}

// A player destroyed, or loading something else, while its movie is being opened never hears of
// that movie; the backend goes away cleanly with the opening still under way.
TEST_F(VideoPlaybackTest, AnOpeningThatNoPlayerWaitsForAnyMoreIsDropped) {
    const std::string landscape = Movie("landscape.mp4", {});
    const std::string broadcast = MoviePath("broadcast.ts");
    ASSERT_TRUE(testing::MakeSoundChangeMovie(broadcast, "mpegts", {{48000, 2, 1, 1000, 1000}}));
    HeldMovie held(dir_, broadcast);
    int heardGone = 0;
    {
        VideoPlayback backend(NoGraph);
        IVideoPlayer* gone = backend.CreatePlayer();
        IVideoPlayer* changed = backend.CreatePlayer();
        gone->AddLoadListener([&](IVideoPlayer*, bool) { ++heardGone; });
        gone->QueueLoad(held.Path());
        backend.Update(0);
        ASSERT_TRUE(held.WaitForReader()) << "the opening is under way";
        backend.DestroyPlayer(gone);

        std::vector<bool> outcomes;
        changed->AddLoadListener([&](IVideoPlayer*, bool ok) { outcomes.push_back(ok); });
        changed->QueueLoad(MoviePath("missing.mp4"));
        backend.Update(0);
        changed->QueueLoad(landscape);  // a newer load replaces the one still waiting to be opened
        backend.Update(0);
        held.Release();
        ASSERT_TRUE(UpdateUntil(backend, [&] { return changed->IsLoaded() || changed->HasError(); }));
        EXPECT_TRUE(changed->IsLoaded());
        EXPECT_EQ(outcomes, std::vector<bool>{true}) << "the replaced load is not reported";
        EXPECT_EQ(changed->GetWidth(), 64);
    }
    EXPECT_EQ(heardGone, 0);
}

TEST_F(VideoPlaybackTest, APortraitMovieReportsTheTurnedSizeAndIsDrawnTurned) {
    TestMovieOptions options;
    options.portrait = true;
    options.sampleRate = 0;
    VideoPlayback backend(NoGraph);
    auto* player = static_cast<VideoPlayer*>(backend.CreatePlayer());
    player->QueueLoad(Movie("portrait.mp4", options));
    ASSERT_TRUE(UpdateUntil(backend, [&] { return player->IsLoaded(); }));
    EXPECT_EQ(player->GetWidth(), 32);
    EXPECT_EQ(player->GetHeight(), 64);
    const auto [row0, row1] = player->GetTextureTransform();
    EXPECT_EQ((std::vector<float>{row0.x, row0.y, row0.z, row1.x, row1.y, row1.z}),
              (std::vector<float>{0, 1, 0, -1, 0, 1}));

    std::unique_ptr<GPUTexture> texture(GPUTexture::Create(GPUTextureFormat::RGBA8, 32, 64));
    EXPECT_FALSE(player->UpdateTexture(texture.get(), false, false)) << "not playing, not forced";
    ASSERT_TRUE(player->UpdateTexture(texture.get(), false, true));
    std::vector<uint8_t> pixels(32 * 64 * 4);
    ASSERT_TRUE(texture->Read(pixels.data()));
    auto at = [&](int x, int y) { return &pixels[size_t(y * 32 + x) * 4]; };
    // The movie's left (red) half is shown on top once turned a quarter clockwise.
    EXPECT_GT(at(16, 8)[0], 200);
    EXPECT_LT(at(16, 8)[2], 60);
    EXPECT_GT(at(16, 56)[2], 200);
    EXPECT_LT(at(16, 56)[0], 60);
}

TEST_F(VideoPlaybackTest, AMovieThatCannotBeOpenedTellsItsListenersOfTheFailure) {
    const std::string good = Movie("good.mp4", {});
    const std::string truncated = (dir_ / "truncated.mp4").string();
    std::filesystem::copy_file(good, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(good) / 2);
    const std::string text = (dir_ / "notes.mp4").string();
    std::ofstream(text) << "not a movie";

    for (const std::string& path : {(dir_ / "missing.mp4").string(), truncated, text}) {
        SCOPED_TRACE(path);
        VideoPlayback backend(NoGraph);
        IVideoPlayer* player = backend.CreatePlayer();
        std::vector<bool> outcomes;
        player->AddLoadListener([&](IVideoPlayer*, bool ok) { outcomes.push_back(ok); });
        player->QueueLoad(path);
        ASSERT_TRUE(UpdateUntil(backend, [&] { return player->HasError() || player->IsLoaded(); }));
        EXPECT_TRUE(player->HasError());
        EXPECT_FALSE(player->IsLoaded());
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        bool answer = true;
        EXPECT_EQ(player->AddLoadListener([&](IVideoPlayer*, bool ok) { answer = ok; }), 0);
        EXPECT_FALSE(answer);
        EXPECT_FALSE(player->UpdateTexture(nullptr, false, true));
    }
}

TEST_F(VideoPlaybackTest, SoundAt44100HzReachesTheMixerAt48000HzWithTheVolumeApplied) {
    TestMovieOptions options;
    options.sampleRate = 44100;
    options.seconds = 2.0;
    AudioGraph* graph = GetLinuxAudioGraph();
    VideoPlayback backend([graph] { return graph; });
    IVideoPlayer* player = backend.CreatePlayer();
    player->QueueLoad(Movie("tone.mp4", options));
    ASSERT_TRUE(UpdateUntil(backend, [&] { return player->IsLoaded(); }));
    ASSERT_NE(player->GetAudioNode(), nullptr);
    EXPECT_EQ(AudioNodeImpl::FromHandle(player->GetAudioNode())->GetType(), AudioNodeType::Decoder);
    EXPECT_EQ(player->GetVolume(), 1.0f);
    player->SetVolume(0.5f);
    EXPECT_EQ(player->GetVolume(), 0.5f);

    // The mixer has no output, so its thread takes nothing: this test mixes each period itself
    // once the decoder node's input holds it, so no period is mixed short however late either
    // side runs.
    AudioNode* mixer = graph->CreateMixerNode();
    ASSERT_TRUE(graph->Connect(player->GetAudioNode(), mixer));
    auto* node = static_cast<AudioDecoderNode*>(AudioNodeImpl::FromHandle(player->GetAudioNode()));
    auto available = [&] {
        size_t n = 0;
        node->GetTap()->WithInput([&](AudioMixerInput* input) { n = input ? input->Available() : 0; });
        return n;
    };
    auto* mixing = static_cast<AudioMixerNode*>(AudioNodeImpl::FromHandle(mixer));
    player->Play();
    std::vector<float> sound, period(2 * 2400);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool first = true;
    while (sound.size() < 24000 + 4800 && std::chrono::steady_clock::now() < giveUp) {
        if (available() < (first ? mixing->GetPrebufferThreshold() : 2400)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        ASSERT_TRUE(mixing->Mix(period.data()));
        first = false;
        for (size_t i = 0; i < 2400; ++i)
            if (std::fabs(period[i]) > 1e-4f || !sound.empty()) sound.push_back(period[i]);  // from the first sound on
    }
    graph->Disconnect(player->GetAudioNode(), mixer);
    graph->DestroyNode(mixer);

    ASSERT_GT(sound.size(), 24000u) << "half a second of sound at least";
    sound.resize(24000);
    int crossings = 0;
    double squares = 0;
    for (size_t i = 1; i < sound.size(); ++i) {
        if ((sound[i - 1] < 0) != (sound[i] < 0)) ++crossings;
        squares += double(sound[i]) * sound[i];
    }
    // Half a second at 48 kHz of a 1 kHz tone crosses zero about 1000 times; sound left at 44.1 kHz
    // would play higher (about 1088).
    EXPECT_NEAR(crossings, 1000, 20);
    EXPECT_NEAR(std::sqrt(squares / double(sound.size())), 0.5 * 0.5 / std::sqrt(2.0), 0.03);
}

TEST_F(VideoPlaybackTest, AMovieWithoutSoundHasNoDecoderNode) {
    TestMovieOptions options;
    options.sampleRate = 0;
    AudioGraph* graph = GetLinuxAudioGraph();
    VideoPlayback backend([graph] { return graph; });
    IVideoPlayer* player = backend.CreatePlayer();
    player->QueueLoad(Movie("silent.mp4", options));
    ASSERT_TRUE(UpdateUntil(backend, [&] { return player->IsLoaded(); }));
    EXPECT_EQ(player->GetAudioNode(), nullptr);
    player->SetVolume(0.7f);
    EXPECT_EQ(player->GetVolume(), 0.0f);
}

TEST_F(VideoPlaybackTest, PlaysPausesSeeksAndStopsAtTheEnd) {
    VideoPlayback backend(NoGraph);
    IVideoPlayer* player = backend.CreatePlayer();
    EXPECT_EQ(player->GetCurrentTime(), 0);
    player->QueueLoad(Movie("clip.mp4", {}));
    ASSERT_TRUE(UpdateUntil(backend, [&] { return player->IsLoaded(); }));
    std::unique_ptr<GPUTexture> texture(GPUTexture::Create(GPUTextureFormat::RGBA8, 64, 32));

    EXPECT_FALSE(player->IsPlaying());
    const auto started = std::chrono::steady_clock::now();
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(player->UpdateTexture(texture.get(), false, false)) << "a new picture while playing";
    const int playing = player->GetCurrentTime();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The movie's clock keeps to real time: at least the time slept, at most the time passed.
    EXPECT_GE(playing, 299);
    EXPECT_LE(playing, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() + 1);
    player->Pause();
    const int paused = player->GetCurrentTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(player->GetCurrentTime(), paused);
    EXPECT_FALSE(player->IsPlaying());

    player->SeekTo(500);
    EXPECT_EQ(player->GetCurrentTime(), 500);
    bool drawn = false;
    for (int i = 0; i < 200 && !drawn; ++i) {
        drawn = player->UpdateTexture(texture.get(), false, true);
        if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(drawn) << "the picture at the new position, while paused";
    EXPECT_FALSE(player->IsAtEnd());

    player->SeekTo(5000);  // past the end: at the end
    EXPECT_EQ(player->GetCurrentTime(), player->GetDuration());
    EXPECT_TRUE(player->IsAtEnd());
    player->Play();
    EXPECT_FALSE(player->IsPlaying()) << "nothing left to play";
}

}  // namespace
}  // namespace lorimo::platform
