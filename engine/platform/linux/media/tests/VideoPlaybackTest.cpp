#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Collects the left channel of every mixed frame.
class CollectingPort final : public AudioPort {
public:
    int PortQuery() override { return 0; }
    void OnAudioFrame(IMediaFrame* frame) override {
        auto* samples = static_cast<const float*>(frame->Lock());
        if (!samples) return;
        std::lock_guard<std::mutex> guard(mutex);
        left.insert(left.end(), samples, samples + 2400);  // one 50 ms period of the graph format
        frame->Unlock();
    }
    std::mutex mutex;
    std::vector<float> left;
};

class VideoPlaybackTest : public testing::MediaTest {
protected:
    std::string Movie(const char* name, const TestMovieOptions& options) {
        const std::string path = MoviePath(name);
        EXPECT_TRUE(MakeTestMovie(path, options)) << name;
        return path;
    }

    // Updates the backend until `done` holds (at most a few seconds).
    static bool UpdateUntil(VideoPlayback& backend, const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            backend.Update(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    EXPECT_EQ(second->GetWidth(), 32) << "the later-queued player loads first";
    EXPECT_EQ(first->GetWidth(), 0);
    backend.Update(0);
    EXPECT_EQ(first->GetWidth(), 64);
    EXPECT_EQ(first->GetHeight(), 32);

    ASSERT_TRUE(UpdateUntil(backend, [&] { return first->IsLoaded() && second->IsLoaded(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"2 ok"});
    EXPECT_FALSE(first->HasError());
    bool called = false;
    EXPECT_EQ(first->AddLoadListener([&](IVideoPlayer*, bool ok) { called = ok; }), 0);
    EXPECT_TRUE(called) << "a loaded player answers at once";
    EXPECT_NEAR(first->GetDuration(), 1000, 60);
    EXPECT_EQ(first->GetAudioNode(), nullptr) << "without an audio graph there is no decoder node";
    EXPECT_EQ(first->GetVolume(), 0.0f);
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

    CollectingPort port;
    AudioNode* mixer = graph->CreateMixerNode();
    AudioNode* output = graph->CreateOutputNode(&port);
    ASSERT_TRUE(graph->Connect(player->GetAudioNode(), mixer));
    ASSERT_TRUE(graph->Connect(mixer, output));
    player->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    graph->Disconnect(mixer, output);
    graph->DestroyNode(output);
    graph->DestroyNode(mixer);

    std::vector<float> sound;
    {
        std::lock_guard<std::mutex> guard(port.mutex);
        for (float v : port.left)
            if (std::fabs(v) > 1e-4f || !sound.empty()) sound.push_back(v);  // from the first sound on
    }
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
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(player->UpdateTexture(texture.get(), false, false)) << "a new picture while playing";
    const int playing = player->GetCurrentTime();
    EXPECT_GE(playing, 250);
    EXPECT_LE(playing, 900);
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
