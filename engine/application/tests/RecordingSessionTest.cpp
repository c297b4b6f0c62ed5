#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/application/VideoCameraController.h"
#include "engine/application/VideoRecordingSession.h"
#include "engine/application/VirtualCamera.h"
#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/audio/SineCapture.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/viewer/sound/AudioManager.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo {
namespace {

// The host's recorder: counts what reaches its ports.
class FakeRecorder final : public IVideoRecorder {
public:
    class Video final : public VideoPort {
    public:
        int PortQuery() override { return 0; }
        void OnVideoFrame(IMediaFrame* frame) override { times.push_back(frame->GetTimestamp()); }
        std::vector<int64_t> times;
    };
    class Audio final : public AudioPort {
    public:
        int PortQuery() override { return 0; }
        void OnAudioFrame(IMediaFrame* frame) override {
            const float* samples = static_cast<const float*>(frame->Lock());
            float peak = 0;
            if (samples) {
                for (int i = 0; i < 2400; ++i) peak = std::max(peak, std::fabs(samples[i]));
                frame->Unlock();
            }
            std::lock_guard<std::mutex> guard(mutex);
            peaks.push_back(peak);
        }
        float MaxPeak() {
            std::lock_guard<std::mutex> guard(mutex);
            float m = 0;
            for (float p : peaks) m = std::max(m, p);
            return m;
        }
        std::mutex mutex;
        std::vector<float> peaks;
    };
    VideoPort* GetVideoPort() override { return &video; }
    AudioPort* GetAudioPort() override { return &audio; }
    void FlushFrames() override { ++flushes; }
    Video video;
    Audio audio;
    int flushes = 0;
};

TEST(VideoRecordingSessionTest, StateGuardsOnlyWarn) {
    struct Step {
        const char* operation;
        VideoRecordingSessionBase::State after;
        const char* warning;  // empty: none
    };
    const Step steps[] = {
        {"Pause", VideoRecordingSessionBase::kStopped, "VideoRecordingSessionBase::Pause(): recording is not started"},
        {"Resume", VideoRecordingSessionBase::kStopped, "VideoRecordingSessionBase::Resume(): recording is not paused"},
        {"Stop", VideoRecordingSessionBase::kStopped, "VideoRecordingSessionBase::Stop(): recording is already stopped"},
        {"Start", VideoRecordingSessionBase::kRecording, ""},
        {"Start", VideoRecordingSessionBase::kRecording, "VideoRecordingSessionBase::Start(): recording is already started"},
        {"Resume", VideoRecordingSessionBase::kRecording, "VideoRecordingSessionBase::Resume(): recording is not paused"},
        {"Pause", VideoRecordingSessionBase::kPaused, ""},
        {"Pause", VideoRecordingSessionBase::kPaused, "VideoRecordingSessionBase::Pause(): recording is not started"},
        {"Start", VideoRecordingSessionBase::kPaused, "VideoRecordingSessionBase::Start(): recording is already started"},
        {"Resume", VideoRecordingSessionBase::kRecording, ""},
        {"Pause", VideoRecordingSessionBase::kPaused, ""},
        {"Stop", VideoRecordingSessionBase::kStopped, ""},
    };
    VideoRecordingSession session;
    session.Setup(1920, 1080, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.operation);
        test::LogCapture log;
        const std::string op = step.operation;
        if (op == "Start") session.Start();
        if (op == "Stop") session.Stop();
        if (op == "Pause") session.Pause();
        if (op == "Resume") session.Resume();
        EXPECT_EQ(session.GetState(), step.after);
        EXPECT_EQ(session.IsEnabled(), step.after == VideoRecordingSessionBase::kRecording);
        EXPECT_EQ(session.IsPaused(), step.after == VideoRecordingSessionBase::kPaused);
        EXPECT_EQ(session.IsStopped(), step.after == VideoRecordingSessionBase::kStopped);
        if (*step.warning)
            EXPECT_EQ(log.All(), std::vector<std::string>{std::string("WARN ") + step.warning});
        else
            EXPECT_TRUE(log.empty());
    }
}

TEST(VideoRecordingSessionTest, ResizeToTheSameSizeKeepsTheRecorder) {
    FakeRecorder recorder;
    common::AudioManager audio;
    VideoRecordingSession session;
    session.Setup(1920, 1080, &audio);
    session.SetRecorder(&recorder);
    session.Resize(1920, 1080);
    EXPECT_EQ(session.GetRecorder(), &recorder);
    session.Resize(1280, 720);
    EXPECT_EQ(session.GetRecorder(), nullptr) << "a resize needs the recorder attached again";
    EXPECT_EQ(session.GetWidth(), 1280);
    EXPECT_EQ(session.GetHeight(), 720);
}

class RecordingWithContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(render::GetRenderSystem().InitHeadless(nullptr));
        context = render::GetRenderSystem().CreateRenderContext(TSize<int>(8, 4), RenderContextSettings{});
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        render::GetRenderSystem().DestroyRenderContext(context);
        render::GetRenderSystem().Shutdown();
    }
    render::IRenderContext* context = nullptr;
};

TEST_F(RecordingWithContextTest, FramesReachThePortOnlyWhileRecording) {
    FakeRecorder recorder;
    VideoRecordingSession session;
    session.Setup(8, 4, nullptr);
    session.AddFrame(*context, {}, 1);  // no recorder yet
    session.SetRecorder(&recorder);
    session.AddFrame(*context, {}, 2);  // stopped
    session.Start();
    session.AddFrame(*context, {}, 3);
    session.Pause();
    session.AddFrame(*context, {}, 4);
    session.Resume();
    session.AddFrame(*context, {0, 0, 1, 1}, 5);
    session.Stop();
    session.AddFrame(*context, {}, 6);
    EXPECT_EQ(recorder.video.times, (std::vector<int64_t>{3, 5}));
}

// The audio graph runs without a sound server: its test tone stands in for the microphone and
// for a sound the engine plays.
class RecordingAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstallLinuxAudioGraph();
        ASSERT_TRUE(GetEngine().InitAudio());
        graph = GetEngine().GetAudioGraph();
        audio.Init();
    }
    void TearDown() override {
        audio.Shutdown();
        GetEngine().ShutdownAudio();
    }
    static bool FeedsInto(platform::AudioNode* from, platform::AudioNode* to) {
        if (!from || !to) return false;
        for (platform::AudioNodeImpl* down : from->node->GetDownstreamNodes())
            if (down == to->node) return true;
        return false;
    }
    platform::AudioGraph* graph = nullptr;
    common::AudioManager audio;
};

TEST_F(RecordingAudioTest, MicrophoneAndEngineSoundsReachTheRecorderThroughTheMixer) {
    platform::AudioNode* engineSound = graph->CreateInputDeviceNode(platform::kTestToneInputDeviceId);
    ASSERT_NE(engineSound, nullptr);
    audio.AddSource(engineSound, true);

    FakeRecorder recorder;
    {
        VideoRecordingSession session;
        session.SetMicrophoneDevice(platform::kTestToneInputDeviceId);
        session.Setup(1920, 1080, &audio);
        session.SetRecorder(&recorder);
        EXPECT_EQ(session.GetAudioFormat().sampleRate, 48000);
        session.Start();
        platform::AudioNode* mixer = session.GetMixerNode();
        platform::AudioNode* microphone = session.GetMicrophoneNode();
        ASSERT_NE(mixer, nullptr);
        ASSERT_NE(microphone, nullptr);
        EXPECT_TRUE(FeedsInto(microphone, mixer));
        EXPECT_FALSE(FeedsInto(microphone, audio.GetOutputNode())) << "the microphone is not played back";
        EXPECT_TRUE(FeedsInto(engineSound, mixer));

        // Sound arrives at the recorder's port (the mixer's thread paces it; no time is asserted).
        // Both sources are the same tone, and their sum's peak depends on their phase: the level
        // is checked with the microphone alone, then the engine sound joins again.
        audio.RemoveSource(engineSound);
        EXPECT_FALSE(FeedsInto(engineSound, mixer));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder.audio.MaxPeak() < 0.2f && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(recorder.audio.MaxPeak(), 0.2f);
        audio.AddSource(engineSound, true);
        EXPECT_TRUE(FeedsInto(engineSound, mixer)) << "a source added while recording is recorded too";

        session.Pause();
        EXPECT_FALSE(FeedsInto(microphone, mixer));
        EXPECT_FALSE(FeedsInto(engineSound, mixer));
        session.Resume();
        EXPECT_TRUE(FeedsInto(engineSound, mixer));

        session.Stop();
        EXPECT_EQ(session.GetMixerNode(), nullptr);
        EXPECT_EQ(session.GetMicrophoneNode(), nullptr);
        EXPECT_FALSE(audio.HasSource(microphone));
        EXPECT_TRUE(audio.HasSource(engineSound));
        EXPECT_EQ(audio.GetRecordingNode(), nullptr);
    }
    audio.RemoveSource(engineSound);
    graph->DestroyNode(engineSound);
}

// A capture backend with a fixed list of cameras.
class ListedCapture final : public ISyncVideoCapture {
public:
    explicit ListedCapture(std::vector<VideoCameraInfo> cameras) : cameras_(std::move(cameras)) {}
    int32_t GetVideoCameras(std::vector<VideoCameraInfo>& cameras) override {
        cameras.insert(cameras.end(), cameras_.begin(), cameras_.end());
        return 0;
    }
    void StartVideoCamera(const std::string& uid, IVideoCameraStatusListener*) override { started = uid; }
    void StopVideoCamera() override { started.clear(); }
    bool Init(ICameraStreamListener*) override { return true; }
    void StopCapture() override {}
    void CheckCameraConnected() override {}
    void SetCaptureResolution(int32_t, int32_t) override {}
    bool IsCapturing() override { return !started.empty(); }
    std::string started;

private:
    std::vector<VideoCameraInfo> cameras_;
};

class PreferredCameraRecorder final : public IVirtualCameraController {
public:
    bool Init(int32_t*) override { return true; }
    void Shutdown() override {}
    void SetEnabled(bool) override {}
    bool IsEnabled() override { return false; }
    int32_t GetError() override { return 0; }
    std::vector<ConsumerInfo> GetConsumerList() override { return {}; }
    void SetEventListener(IVirtualCameraEventListener*) override {}
    bool InitStreaming() override { return true; }
    void ShutdownStreaming() override {}
    void WriteFrame(render::IRenderContext&, const IntRect&, int64_t) override {}
    void RecreateGPUResources() override {}
    std::optional<FrameSize2> GetPreferredSize() override { return std::nullopt; }
    void SetPreferredCamera(const std::string& uid) override { preferred = uid; }
    std::string preferred;
};

TEST(VideoCameraControllerTest, OwnVirtualCamerasAreNeverListed) {
    struct Case {
        std::vector<std::string> backend;
        std::vector<std::string> listed;
    };
    const std::string extension = kVirtualCameraDeviceUid, plugin = kVirtualCameraPluginUid;
    const Case cases[] = {
        {{extension, plugin}, {}},
        {{"a", plugin, "b", extension, "c"}, {"a", "b", "c"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.backend));
        std::vector<VideoCameraInfo> cameras;
        for (const std::string& uid : c.backend) cameras.push_back({uid, "name of " + uid});
        NimboVideoCameraController controller;
        controller.SetVideoCapture(std::make_unique<ListedCapture>(cameras));
        CameraList list;
        EXPECT_EQ(controller.ListCameras(list), 0);
        std::vector<std::string> uids;
        for (const auto& [uid, name] : list) {
            uids.push_back(uid);
            EXPECT_EQ(name, "name of " + uid);
        }
        EXPECT_EQ(uids, c.listed);
    }
}

TEST(VideoCameraControllerTest, StartingACameraPublishesItAsPreferredAndMirroringIsKept) {
    auto capture = std::make_unique<ListedCapture>(std::vector<VideoCameraInfo>{});
    ListedCapture* raw = capture.get();
    PreferredCameraRecorder output;
    NimboVideoCameraController controller;
    controller.SetVideoCapture(std::move(capture));
    EXPECT_TRUE(controller.IsMirrored());
    controller.SetMirrored(false);
    EXPECT_FALSE(controller.IsMirrored());

    controller.StartCamera("cam-1", nullptr);
    EXPECT_EQ(raw->started, "cam-1");
    EXPECT_EQ(output.preferred, "") << "no output set yet";
    controller.SetVirtualCameraController(&output);
    controller.StartCamera("cam-2", nullptr);
    EXPECT_EQ(output.preferred, "cam-2");
    EXPECT_TRUE(controller.IsCaptureOn());
    controller.StopCamera();
    EXPECT_FALSE(controller.IsCaptureOn());
}

}  // namespace
}  // namespace lorimo::nimbo
