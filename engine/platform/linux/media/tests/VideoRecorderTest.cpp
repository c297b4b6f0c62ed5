#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/audio/SineCapture.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/media/VideoEncoderFFmpeg.h"
#include "engine/platform/linux/media/tests/MediaTest.h"
#include "engine/platform/linux/media/tests/MovieProbe.h"
#include "engine/runtime/VideoRecorder.h"
#include "foundation/Clock.h"

namespace lorimo::platform {
namespace {

struct RecordingListener : VideoRecorderListener {
    void OnStateChanged(int32_t state) override { states.push_back(state); }
    void OnError(const VideoRecordingError& error) override { errors.push_back(error); }
    std::vector<int32_t> states;
    std::vector<VideoRecordingError> errors;
};

class VideoRecorderTest : public testing::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        InstallFFmpegVideoEncoder();
    }

    // A texture of one colour.
    static std::unique_ptr<GPUTexture> Solid(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
        std::unique_ptr<GPUTexture> texture(GPUTexture::Create(GPUTextureFormat::RGBA8, width, height));
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = r;
            pixels[i + 1] = g;
            pixels[i + 2] = b;
            pixels[i + 3] = 255;
        }
        texture->Upload(pixels.data());
        return texture;
    }

    static double Now() { return double(GetMachTime()) / double(GetMachTimebase()); }

    // Keeps handing frames (at `time`, or now) until the recording has finished (the time-out only
    // ends a wait for an encoder that never empties).
    static void FinishRecording(VideoRecorder& recorder, GPUTexture* texture, double time = 0) {
        recorder.Stop();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (recorder.GetState() == VideoRecordingStopping && std::chrono::steady_clock::now() < giveUp) {
            recorder.OnVideoFrame(texture, time > 0 ? time : Now());
            GetGLDevice().CommitAndSchedule();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

// The encoder of the tests that must find its queue full: the real encoder, whose pictures are not
// handed on while it is held, as if its worker could not keep up.
class HeldEncoder final : public VideoEncoder {
public:
    explicit HeldEncoder(std::atomic<bool>& held) : held_(held), encoder_(std::make_unique<VideoEncoderFFmpeg>()) {
        encoder_->SetErrorCallback([this](VideoRecordingError error) { ReportError(error.code, error.message); });
    }
    void Start(const Path& output, int64_t startTime, int64_t timescale, const VideoRecordingSettings& settings,
               const AudioFormat& audioFormat) override {
        encoder_->Start(output, startTime, timescale, settings, audioFormat);
    }
    bool Finish() override { return encoder_->Finish(); }
    void DrainPendingFrames() override {
        if (!held_.load()) encoder_->DrainPendingFrames();
    }
    void AddVideoFrame(GPUTexture* texture, int64_t timestamp) override { encoder_->AddVideoFrame(texture, timestamp); }
    void AddAudioSamples(IMediaFrame* frame) override { encoder_->AddAudioSamples(frame); }
    int32_t GetPendingFrameCount() override { return encoder_->GetPendingFrameCount(); }

private:
    std::atomic<bool>& held_;
    std::unique_ptr<VideoEncoderFFmpeg> encoder_;
};

// Pictures handed at 60 a second of the recorder's time: 1 s red, 0.5 s paused (green, absent
// from the movie), 2 s blue. The times are the test's own, so the movie is the same on any machine.
TEST_F(VideoRecorderTest, PicturesAreWrittenAtTheFrameRateWithThePausedIntervalLeftOut) {
    RecordingListener listener;
    VideoRecorder recorder(GetLinuxAudioGraph());
    recorder.SetListener(&listener);
    VideoRecordingSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.mixAudio = settings.recordMicrophone = false;
    settings.maxPendingFrames = 1000;  // nothing is dropped however slowly the encoder runs here
    const std::string path = MoviePath("paused.mp4");
    recorder.Start(Path(PathLocation::NONE, path), settings);
    ASSERT_EQ(recorder.GetState(), VideoRecordingRecording) << recorder.GetError().message;

    auto red = Solid(640, 480, 255, 0, 0);  // larger than the movie: scaled on the way
    auto green = Solid(320, 240, 0, 255, 0);
    auto blue = Solid(320, 240, 0, 0, 255);
    const double start = 500.0;
    for (int tick = 0; tick < 210; ++tick) {
        const double elapsed = tick / 60.0;
        if (tick == 60) recorder.Pause();
        if (tick == 90) recorder.Resume();
        GPUTexture* texture = tick < 60 ? red.get() : tick < 90 ? green.get() : blue.get();
        recorder.OnVideoFrame(texture, start + elapsed);
        GetGLDevice().CommitAndSchedule();
    }
    const VideoRecordingStats stats = recorder.GetStats();
    EXPECT_EQ(stats.droppedFrames, 0);
    EXPECT_EQ(stats.framesWritten, 90);
    EXPECT_NEAR(stats.duration, 3.0, 0.05);
    EXPECT_NEAR(stats.averageFrameRate, 30.0, 0.5);
    FinishRecording(recorder, blue.get(), start + 4.0);
    ASSERT_EQ(recorder.GetState(), VideoRecordingIdle) << recorder.GetError().message;
    EXPECT_EQ(recorder.GetError().code, 0) << recorder.GetError().message;
    EXPECT_EQ(listener.states, (std::vector<int32_t>{VideoRecordingRecording, VideoRecordingPaused,
                                                     VideoRecordingRecording, VideoRecordingStopping,
                                                     VideoRecordingIdle}));

    const testing::MovieInfo movie = testing::ProbeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.videoCodec, "h264");
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 240);
    EXPECT_TRUE(movie.audioCodec.empty());
    ASSERT_EQ(int(movie.videoTimes.size()), stats.framesWritten);
    EXPECT_NEAR(movie.videoTimes.back(), 3.0, 0.05) << "the paused half second is not in the movie";
    // One period between pictures, the pause included (at most two where it lines up so).
    for (size_t i = 1; i < movie.videoTimes.size(); ++i) {
        EXPECT_GT(movie.videoTimes[i] - movie.videoTimes[i - 1], 1.0 / 30 - 0.002) << i;
        EXPECT_LT(movie.videoTimes[i] - movie.videoTimes[i - 1], 2.0 / 30 + 0.002) << "no gap where the pause was, at " << i;
    }
    ASSERT_EQ(movie.firstRGB.size(), 3u);
    EXPECT_GT(movie.firstRGB[0], 200);
    EXPECT_LT(movie.firstRGB[2], 60);
    EXPECT_GT(movie.lastRGB[2], 200);
    EXPECT_LT(movie.lastRGB[0], 60);
}

// The sound runs on the audio graph's real clock. How much of it a machine delivers depends on
// how busy it is, so the checks bound it from the side that a slow machine cannot break: never
// more sound than the time the recording was running, which leaves the paused half second out.
TEST_F(VideoRecorderTest, SoundIsRecordedWithPicturesAndThePausedIntervalLeftOut) {
    VideoRecorder recorder(GetLinuxAudioGraph());
    VideoRecordingSettings settings;
    settings.width = 160;
    settings.height = 120;
    settings.audioDeviceId = kTestToneInputDeviceId;
    const std::string path = MoviePath("sound.mp4");
    auto red = Solid(160, 120, 255, 0, 0);
    auto blue = Solid(160, 120, 0, 0, 255);
    // Frames, every few milliseconds, for at least `seconds` of real time.
    auto record = [&](GPUTexture* texture, double seconds) {
        const double until = Now() + seconds;
        for (double t = Now(); t < until; t = Now()) {
            recorder.OnVideoFrame(texture, t);
            GetGLDevice().CommitAndSchedule();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    };
    const double started = Now();
    recorder.Start(Path(PathLocation::NONE, path), settings);
    ASSERT_EQ(recorder.GetState(), VideoRecordingRecording) << recorder.GetError().message;
    record(red.get(), 1.0);
    recorder.Pause();
    const double paused = Now();
    record(red.get(), 0.5);
    const double resumed = Now();
    recorder.Resume();
    record(blue.get(), 1.0);
    const double stopping = Now();
    const int32_t written = recorder.GetStats().framesWritten;
    FinishRecording(recorder, blue.get());
    const double stopped = Now();
    ASSERT_EQ(recorder.GetState(), VideoRecordingIdle) << recorder.GetError().message;
    EXPECT_EQ(recorder.GetError().code, 0) << recorder.GetError().message;
    (void)stopping;

    const testing::MovieInfo movie = testing::ProbeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.videoCodec, "h264");
    EXPECT_EQ(int(movie.videoTimes.size()), written);
    ASSERT_EQ(movie.firstRGB.size(), 3u);
    EXPECT_GT(movie.firstRGB[0], 200);
    EXPECT_GT(movie.lastRGB[2], 200);
    EXPECT_EQ(movie.audioCodec, "aac");
    EXPECT_EQ(movie.sampleRate, 48000);
    EXPECT_EQ(movie.channels, 2);
    // The mixer was connected from Start to Pause and from Resume to Stop at most; a frame of
    // sound and the encoder's padding may come on top.
    const double recording = (paused - started) + (stopped - resumed);
    EXPECT_LE(movie.audioDuration, recording + 0.15) << "the pause is not in the sound";
    EXPECT_GT(movie.audioDuration, 0.0);
    // The test tone is heard. (Its level is not compared: where a busy machine held the mixer up,
    // the gaps ring in the coded sound and overshoot the tone's peak.)
    EXPECT_GT(movie.audioPeak, 0.6 * kTestToneAmplitude) << "the test tone";
}

TEST_F(VideoRecorderTest, WithoutPicturesAndMutedTheSoundIsWrittenAsSilenceOfTheSameLength) {
    VideoRecorder recorder(GetLinuxAudioGraph());
    VideoRecordingSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.recordVideo = false;
    settings.muted = true;
    settings.audioDeviceId = kTestToneInputDeviceId;
    const std::string path = MoviePath("muted.mp4");
    recorder.Start(Path(PathLocation::NONE, path), settings);
    ASSERT_EQ(recorder.GetState(), VideoRecordingRecording) << recorder.GetError().message;
    EXPECT_TRUE(recorder.IsMuted());
    recorder.SetAudioInputDevice(kTestToneInputDeviceId);  // the current device: nothing changes
    auto texture = Solid(64, 48, 0, 0, 0);
    const double start = Now();
    for (double t = Now(); t - start < 1.5; t = Now()) {
        recorder.OnVideoFrame(texture.get(), t);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(recorder.GetStats().framesWritten, 0);
    EXPECT_EQ(recorder.GetStats().duration, 0.0);
    FinishRecording(recorder, texture.get());
    const double recording = Now() - start;
    ASSERT_EQ(recorder.GetState(), VideoRecordingIdle) << recorder.GetError().message;

    const testing::MovieInfo movie = testing::ProbeMovie(path);
    EXPECT_TRUE(movie.videoTimes.empty());
    EXPECT_EQ(movie.audioCodec, "aac");
    // As much sound as the mixer delivered (a busy machine delivers less), never more than the
    // time it was connected.
    EXPECT_GT(movie.audioDuration, 0.0) << "the sound is written without pictures";
    EXPECT_LE(movie.audioDuration, recording + 0.15);
    EXPECT_LT(movie.audioPeak, 1e-3) << "muted: silence";
}

TEST_F(VideoRecorderTest, PacesPicturesToTheFrameRateAndStampsLateOnesWithTheRealTime) {
    VideoRecorder recorder(GetLinuxAudioGraph());
    VideoRecordingSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.codec = int32_t(VideoCodec::HEVC);
    settings.mixAudio = false;
    settings.recordMicrophone = false;
    const std::string path = MoviePath("paced.mov");  // MPEG-4 whatever the name says
    recorder.Start(Path(PathLocation::NONE, path), settings);
    ASSERT_EQ(recorder.GetState(), VideoRecordingRecording) << recorder.GetError().message;
    auto texture = Solid(64, 48, 40, 80, 120);
    const double t0 = 1000.0, p = 1.0 / 30;
    // Two calls in one period write one picture; after a gap of three periods one picture,
    // stamped with the real time, and the missed periods are skipped.
    for (double t : {t0, t0 + 0.010, t0 + p, t0 + 4 * p + 0.005, t0 + 4 * p + 0.010}) {
        recorder.OnVideoFrame(texture.get(), t);
        GetGLDevice().CommitAndSchedule();
    }
    EXPECT_EQ(recorder.GetStats().framesWritten, 3);
    EXPECT_EQ(recorder.CountDueFrames(t0 + 5 * p + 0.001), 1);
    EXPECT_EQ(recorder.CountDueFrames(t0 + 7 * p + 0.001), 3);
    FinishRecording(recorder, texture.get(), t0 + 6 * p);
    ASSERT_EQ(recorder.GetState(), VideoRecordingIdle) << recorder.GetError().message;

    const testing::MovieInfo movie = testing::ProbeMovie(path);
    EXPECT_EQ(movie.videoCodec, "hevc");
    EXPECT_TRUE(movie.audioCodec.empty()) << "no sound was asked for";
    ASSERT_EQ(movie.videoTimes.size(), 3u);
    EXPECT_NEAR(movie.videoTimes[0], 0.0, 1e-3);
    EXPECT_NEAR(movie.videoTimes[1], p, 1e-3);
    EXPECT_NEAR(movie.videoTimes[2], 4 * p + 0.005, 1e-3);
}

TEST_F(VideoRecorderTest, AMovieThatCannotBeCompletedEndsInFailureNotIdle) {
    // Files of this process may not grow past 600 bytes: the header fits, the rest does not.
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
    small.rlim_cur = 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    RecordingListener listener;
    VideoRecorder recorder(GetLinuxAudioGraph());
    recorder.SetListener(&listener);
    VideoRecordingSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.mixAudio = settings.recordMicrophone = false;
    recorder.Start(Path(PathLocation::NONE, MoviePath("too-big.mp4")), settings);
    ASSERT_EQ(recorder.GetState(), VideoRecordingRecording) << "a small movie stays buffered until it is finished";
    auto texture = Solid(64, 48, 1, 2, 3);
    for (int i = 0; i < 6; ++i) {
        recorder.OnVideoFrame(texture.get(), 20.0 + i / 30.0);
        GetGLDevice().CommitAndSchedule();
    }
    FinishRecording(recorder, texture.get(), 21.0);
    EXPECT_EQ(recorder.GetState(), VideoRecordingFailed);
    EXPECT_EQ(recorder.GetError().code, 2);
    EXPECT_EQ(recorder.GetError().message.rfind("Failed to finish writing: ", 0), 0u) << recorder.GetError().message;
    EXPECT_EQ(listener.states.back(), VideoRecordingFailed);
    EXPECT_EQ(std::count(listener.states.begin(), listener.states.end(), VideoRecordingIdle), 0);
}

// The encoder is held, so its queue fills whatever the speed of this machine: two pictures are
// queued, every later due picture is dropped and counted.
TEST_F(VideoRecorderTest, ADueFrameFindingTheQueueFullIsDroppedAndCounted) {
    std::atomic<bool> held{true};
    SetVideoEncoderFactory([&held] { return std::make_unique<HeldEncoder>(held); });
    VideoRecorder recorder(GetLinuxAudioGraph());
    VideoRecordingSettings settings;
    settings.maxPendingFrames = 2;
    settings.mixAudio = false;
    settings.recordMicrophone = false;
    const std::string path = MoviePath("dropped.mp4");
    recorder.Start(Path(PathLocation::NONE, path), settings);  // 1920 x 1080
    ASSERT_EQ(recorder.GetState(), VideoRecordingRecording) << recorder.GetError().message;
    auto texture = Solid(1920, 1080, 10, 200, 10);
    const int calls = 12;
    // A picture a period (and a millisecond, so that rounding never makes one early).
    for (int i = 0; i < calls; ++i) recorder.OnVideoFrame(texture.get(), 50.0 + (i > 0 ? i / 30.0 + 0.001 : 0));
    const VideoRecordingStats stats = recorder.GetStats();
    EXPECT_EQ(stats.framesWritten, 2);
    EXPECT_EQ(stats.droppedFrames, calls - 2);
    EXPECT_EQ(stats.pendingFrames, 2);
    held = false;
    FinishRecording(recorder, texture.get(), 51.0);
    ASSERT_EQ(recorder.GetState(), VideoRecordingIdle);
    EXPECT_EQ(int(testing::ProbeMovie(path).videoTimes.size()), stats.framesWritten);
}

TEST_F(VideoRecorderTest, InvalidStartsFailWithTheirErrorsAndALaterStartBeginsAfresh) {
    struct Case {
        const char* name;
        int32_t width, height, codec;
        std::string file;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"no size", 0, 0, 0, "a.mp4", {"width must be > 0", "height must be > 0"}},
        {"no height", 16, -1, 0, "a.mp4", {"height must be > 0"}},
        {"unknown codec", 16, 16, 7, "a.mp4", {"Unsupported codec"}},
        {"folder missing", 16, 16, 0, "missing/folder/a.mp4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingListener listener;  // outlives the recorder, which notifies Idle as it goes
        VideoRecorder recorder(GetLinuxAudioGraph());
        recorder.SetListener(&listener);
        VideoRecordingSettings settings;
        settings.width = c.width;
        settings.height = c.height;
        settings.codec = c.codec;
        settings.mixAudio = settings.recordMicrophone = false;
        recorder.Start(Path(PathLocation::NONE, MoviePath(c.file.c_str())), settings);
        EXPECT_EQ(recorder.GetState(), VideoRecordingFailed);
        EXPECT_EQ(listener.states, std::vector<int32_t>{VideoRecordingFailed});
        ASSERT_FALSE(listener.errors.empty());
        for (const auto& error : listener.errors) EXPECT_EQ(error.code, 1);
        if (!c.messages.empty()) {
            ASSERT_EQ(listener.errors.size(), c.messages.size());
            for (size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(listener.errors[i].message, c.messages[i]);
        }
        EXPECT_EQ(recorder.GetError().message, listener.errors.back().message);

        // Stop, Pause and Resume change nothing outside their states; a valid Start starts afresh.
        recorder.Pause();
        recorder.Resume();
        recorder.Stop();
        EXPECT_EQ(recorder.GetState(), VideoRecordingFailed);
        settings.width = settings.height = 16;
        settings.codec = 0;
        settings.startPaused = true;
        recorder.Start(Path(PathLocation::NONE, MoviePath("fresh.mp4")), settings);
        EXPECT_EQ(recorder.GetState(), VideoRecordingPaused);
        EXPECT_EQ(recorder.GetError().code, 0);
        recorder.Start(Path(PathLocation::NONE, MoviePath("ignored.mp4")), settings);
        EXPECT_FALSE(std::filesystem::exists(MoviePath("ignored.mp4"))) << "Start while active does nothing";
    }

    SetVideoEncoderFactory(nullptr);
    VideoRecorder unsupported(GetLinuxAudioGraph());
    EXPECT_EQ(unsupported.GetState(), VideoRecordingFailed);
    unsupported.Start(Path(PathLocation::NONE, MoviePath("none.mp4")), VideoRecordingSettings{});
    EXPECT_EQ(unsupported.GetError().code, 1);
    EXPECT_EQ(unsupported.GetError().message, "current platform not supported");
}

}  // namespace
}  // namespace lorimo::platform
