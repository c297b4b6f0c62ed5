#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/LOVideoRecordingSession.h"
#include "engine/application/VideoRecordingSession.h"
#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/audio/SineCapture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/tests/GLTestSupport.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/PixelBuffer.h"
#include "engine/viewer/sound/AudioManager.h"
#include "foundation/Clock.h"

namespace lorimo::bridge {
namespace {

// The application's recorder: hands out pixel buffers (or none) and keeps what it receives.
class FakeCapture final : public LOHostFrameCaptureDelegate {
public:
    struct Frame {
        uint64_t time;
        uint8_t b, g, r, a;  // the first pixel
        uint8_t lastB, lastG, lastR;  // the last pixel
    };
    platform::PixelBuffer* allocateVideoFrame() override {
        ++allocations;
        if (!giveBuffers) return nullptr;
        return platform::PixelBuffer::Create(bufferFormat, bufferWidth, bufferHeight);
    }
    void onCaptureVideoFrame(platform::PixelBuffer* buffer, uint64_t timeStamp) override {
        const uint8_t* p = buffer->GetPlaneBytes(0);
        const platform::PixelBuffer::Plane* plane = buffer->GetPlane(0);
        const uint8_t* last = p + size_t(plane->height - 1) * size_t(plane->stride) + size_t(plane->width - 1) * 4;
        frames.push_back({timeStamp, p[0], p[1], p[2], p[3], last[0], last[1], last[2]});
        EXPECT_GE(buffer->RetainCount(), 1);
    }
    void onCaptureAudioFrame(const std::shared_ptr<const LOAudioSampleBuffer>& buffer) override {
        std::lock_guard<std::mutex> guard(mutex);
        audio.push_back(buffer);
        audioThreads.push_back(std::this_thread::get_id());
        arrived.notify_all();
    }
    bool WaitForAudio(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        // Only ends a hang; the mixer's pace decides how long this takes.
        return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return audio.size() >= count; });
    }

    bool giveBuffers = true;
    uint32_t bufferFormat = platform::kPixelFormatBGRA;
    int32_t bufferWidth = 1920;
    int32_t bufferHeight = 1080;
    int allocations = 0;
    std::vector<Frame> frames;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::shared_ptr<const LOAudioSampleBuffer>> audio;
    std::vector<std::thread::id> audioThreads;
};

// The engine's recording session composites into an offscreen context on llvmpipe; the wrapper's
// recorder reads the frames back.
class RecordingBridgeGLTest : public render::testing::GLRenderSystemTest {
protected:
    void SetUp() override {
        GLRenderSystemTest::SetUp();
        context = system.CreateRenderContext({64, 36}, RenderContextSettings{});
        ASSERT_NE(context, nullptr);
        session.Setup(1920, 1080, nullptr);
        wrapper = LOVideoRecordingSession::create(&session);
        wrapper->setDelegate(capture);
    }
    void TearDown() override {
        wrapper.reset();
        system.DestroyRenderContext(context);
        GLRenderSystemTest::TearDown();
    }
    // Composites one frame of a single colour and hands it to the recording session.
    void Composite(const Color& color, int64_t time) {
        context->FillRect(color, 0, 0, 64, 36);
        context->Submit();
        session.AddFrame(*context, {}, time);
    }

    render::IRenderContext* context = nullptr;
    nimbo::VideoRecordingSession session;
    std::shared_ptr<FakeCapture> capture = std::make_shared<FakeCapture>();
    std::shared_ptr<LOVideoRecordingSession> wrapper;
};

TEST_F(RecordingBridgeGLTest, FramesBeforeOneFlushReachTheDelegateInOrderWithTheirTimeAndColour) {
    EXPECT_EQ(session.GetRecorder(), wrapper->recorder()) << "the engine session holds the recorder";
    wrapper->start();
    EXPECT_TRUE(wrapper->isEnabled());
    Composite(Color(1, 0, 0, 1), 1000);
    // The same context is drawn over before the flush: the first frame must keep its own colour.
    Composite(Color(0, 0, 1, 1), 2000);
    EXPECT_TRUE(capture->frames.empty()) << "frames wait for the tick's flush";
    // The device finishes first, so that the flush never has to leave a copy for later on a slow
    // machine.
    platform::GetGLDevice().CommitAndWait();
    wrapper->recorder()->FlushFrames();
    ASSERT_EQ(capture->frames.size(), 2u);
    const FakeCapture::Frame& red = capture->frames[0];
    const FakeCapture::Frame& blue = capture->frames[1];
    EXPECT_EQ(red.time, 1000u);
    EXPECT_EQ(blue.time, 2000u);
    // BGRA bytes, scaled up to the whole 1920 x 1080 buffer.
    EXPECT_EQ((std::vector<int>{red.b, red.g, red.r, red.a}), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ((std::vector<int>{red.lastB, red.lastG, red.lastR}), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ((std::vector<int>{blue.b, blue.g, blue.r, blue.a}), (std::vector<int>{255, 0, 0, 255}));
    wrapper->recorder()->FlushFrames();
    EXPECT_EQ(capture->frames.size(), 2u) << "each frame is handed over once";
}

TEST_F(RecordingBridgeGLTest, WithoutAFittingBufferFromTheDelegateNothingIsSent) {
    wrapper->start();
    struct Case {
        const char* name;
        bool give;
        uint32_t format;
        int32_t width;
    };
    const Case cases[] = {
        {"no buffer", false, platform::kPixelFormatBGRA, 1920},
        {"another layout", true, platform::kPixelFormat420BiplanarVideo, 1920},
        {"another size", true, platform::kPixelFormatBGRA, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture->giveBuffers = c.give;
        capture->bufferFormat = c.format;
        capture->bufferWidth = c.width;
        const int before = capture->allocations;
        Composite(Color(0, 1, 0, 1), 5);
        EXPECT_EQ(capture->allocations, before + 1);
        EXPECT_EQ(wrapper->recorder()->GetQueuedFrameCount(), 0u);
        wrapper->recorder()->FlushFrames();
        EXPECT_TRUE(capture->frames.empty());
    }
    // No delegate at all: no buffer is asked for.
    wrapper->setDelegate(std::weak_ptr<LOHostFrameCaptureDelegate>());
    capture->giveBuffers = true;
    const int before = capture->allocations;
    Composite(Color(0, 1, 0, 1), 6);
    EXPECT_EQ(capture->allocations, before);
}

TEST_F(RecordingBridgeGLTest, ResetWhileTheEngineHoldsTheRecorderDetachesItFirst) {
    wrapper->start();
    Composite(Color(1, 1, 1, 1), 7);  // a frame still queued in the recorder
    EXPECT_EQ(wrapper->recorder()->GetQueuedFrameCount(), 1u);
    wrapper->reset();
    EXPECT_EQ(session.GetRecorder(), nullptr);
    EXPECT_EQ(wrapper->recorder(), nullptr);
    // The engine goes on compositing; nothing reaches the freed recorder.
    Composite(Color(1, 1, 1, 1), 8);
    EXPECT_TRUE(capture->frames.empty());
    for (auto query : {&LOVideoRecordingSession::isEnabled, &LOVideoRecordingSession::isPaused,
                       &LOVideoRecordingSession::isStopped})
        EXPECT_FALSE(((*wrapper).*query)());
    wrapper->stop();
    EXPECT_TRUE(session.IsEnabled()) << "commands after reset do nothing";
    EXPECT_EQ(wrapper->delegate(), nullptr);
}

// The engine session without graphics, for the commands, queries and sizes.
TEST(RecordingBridgeTest, CommandsQueriesAndSizes) {
    nimbo::VideoRecordingSession session;
    session.Setup(1920, 1080, nullptr);
    auto wrapper = LOVideoRecordingSession::create(&session);
    EXPECT_TRUE(wrapper->isStopped());
    wrapper->start();
    wrapper->pause();
    EXPECT_TRUE(wrapper->isPaused());
    EXPECT_FALSE(wrapper->isEnabled());
    wrapper->resume();
    EXPECT_TRUE(wrapper->isEnabled());
    wrapper->stop();
    EXPECT_TRUE(wrapper->isStopped());

    nimbo::IVideoRecorder* recorder = wrapper->recorder();
    struct Case {
        int64_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1080},                      // the size from creation: untouched
        {(int64_t(1) << 32) + 1920, 1080, 1920, 1080},  // does not fit: refused, not cut
        {1280, -(int64_t(1) << 40), 1920, 1080},
        {1280, 720, 1280, 720},                        // a new size: the recorder is handed over again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        wrapper->setSize(c.width, c.height);
        EXPECT_EQ(session.GetWidth(), c.expectedWidth);
        EXPECT_EQ(session.GetHeight(), c.expectedHeight);
        EXPECT_EQ(session.GetRecorder(), recorder);
    }

    const LOTime before{int64_t(GetMachTime()), 0};
    const LOTime now = wrapper->sourceTime();
    EXPECT_EQ(now.timescale, 1'000'000'000);
    EXPECT_EQ(wrapper->timescale(), 1'000'000'000);
    EXPECT_GE(now.value, before.value) << "the host clock of the frames' timestamps";
}

// Sound from a thread standing in for the audio mixer.
TEST(RecordingBridgeAudioTest, ABufferFromTheMixerThreadArrivesWhole) {
    AudioFormat format;
    format.id = kAudioFormatFloatPCM;
    format.sampleRate = 48000;
    format.numChannels = 2;
    format.samplesPerFrame = 2400;
    format.bytesPerFrame = 2400 * 2 * 4;
    format.formatFlags = kAudioFormatFlagPlanar;

    class GivenFormat final : public nimbo::IVideoRecordingSession {
    public:
        explicit GivenFormat(AudioFormat f) : format(f) {}
        void SetRecorder(nimbo::IVideoRecorder* r) override { recorder = r; }
        void Start() override {}
        void Stop() override {}
        void Resume() override {}
        void Pause() override {}
        bool IsEnabled() override { return true; }
        bool IsPaused() override { return false; }
        bool IsStopped() override { return false; }
        void Resize(int32_t, int32_t) override {}
        int32_t GetWidth() override { return 1920; }
        int32_t GetHeight() override { return 1080; }
        AudioFormat GetAudioFormat() override { return format; }
        void Setup(int32_t, int32_t, common::AudioManager*) override {}
        void Shutdown() override {}
        void AddFrame(render::IRenderContext&, const nimbo::IntRect&, int64_t) override {}
        AudioFormat format;
        nimbo::IVideoRecorder* recorder = nullptr;
    };
    struct Case {
        const char* name;
        AudioFormat format;
        bool delivered;
    };
    AudioFormat interleaved = format;
    interleaved.formatFlags = 0;
    AudioFormat inconsistent = format;
    inconsistent.bytesPerFrame = 4;
    const Case cases[] = {{"planar float", format, true},
                          {"interleaved", interleaved, false},
                          {"sizes that disagree", inconsistent, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GivenFormat engine(c.format);
        auto capture = std::make_shared<FakeCapture>();
        auto wrapper = LOVideoRecordingSession::create(&engine);
        wrapper->setDelegate(capture);
        ASSERT_NE(engine.recorder, nullptr);

        std::vector<float> samples(4800);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i) * 0.25f - 300.0f;
        IMediaFrame* frame = CreateMemoryBufferMediaFrame(int(samples.size() * 4), samples.data());
        frame->SetTimestamp(123'456'789);
        std::thread mixer([&] { engine.recorder->GetAudioPort()->OnAudioFrame(frame); });
        const std::thread::id mixerId = mixer.get_id();
        mixer.join();
        frame->Release();

        if (!c.delivered) {
            EXPECT_TRUE(capture->audio.empty());
            continue;
        }
        ASSERT_EQ(capture->audio.size(), 1u);
        const LOAudioSampleBuffer& buffer = *capture->audio[0];
        EXPECT_EQ(capture->audioThreads[0], mixerId) << "delivered on the mixer's thread";
        EXPECT_EQ(buffer.frameCount, 2400);
        EXPECT_EQ(buffer.channelCount, 2);
        EXPECT_EQ(buffer.sampleRate, 48000);
        EXPECT_EQ(buffer.presentationTime, (LOTime{123'456'789, 1'000'000'000}));
        ASSERT_EQ(buffer.samples.size(), samples.size());
        EXPECT_EQ(std::memcmp(buffer.samples.data(), samples.data(), samples.size() * 4), 0);
    }
}

// The real audio graph's mixer (its test tone as the microphone) delivers into the recorder;
// resetting detaches the recorder before freeing it, so no mixer callback reaches freed memory.
TEST(RecordingBridgeAudioTest, ResetWhileTheMixerDeliversIsSafe) {
    platform::InstallLinuxAudioGraph();
    ASSERT_TRUE(GetEngine().InitAudio());
    common::AudioManager audio;
    audio.Init();
    {
        nimbo::VideoRecordingSession session;
        session.SetMicrophoneDevice(platform::kTestToneInputDeviceId);
        session.Setup(1920, 1080, &audio);
        auto capture = std::make_shared<FakeCapture>();
        auto wrapper = LOVideoRecordingSession::create(&session);
        wrapper->setDelegate(capture);
        wrapper->start();
        ASSERT_TRUE(capture->WaitForAudio(2));
        wrapper->reset();
        EXPECT_EQ(session.GetRecorder(), nullptr);
        {
            std::lock_guard<std::mutex> guard(capture->mutex);
            for (const auto& buffer : capture->audio) {
                EXPECT_EQ(buffer->frameCount, 2400);
                EXPECT_EQ(buffer->presentationTime.timescale, 1'000'000'000);
            }
        }
        // The mixer goes on running into the session's mixer node; a delivery into the freed
        // recorder would stop the test under AddressSanitizer.
        session.Stop();
    }
    audio.Shutdown();
    GetEngine().ShutdownAudio();
}

}  // namespace
}  // namespace lorimo::bridge
