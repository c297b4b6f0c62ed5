#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/application/LorimoNimboApplicationImpl.h"
#include "engine/application/TelemoLogger.h"
#include "engine/application/VirtualCamera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::nimbo::internal {
namespace {

constexpr int64_t kInterval = 33'333'333;  // 30 fps on the nanosecond clock
int64_t g_ticks = 0;
int64_t TestTicks() { return g_ticks; }

// The virtual camera output: writes down the times of the frames it receives.
class FrameTimesOutput final : public IVirtualCameraController {
public:
    bool Init(int32_t*) override { return true; }
    void Shutdown() override {}
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsEnabled() override { return enabled_; }
    int32_t GetError() override { return 0; }
    std::vector<ConsumerInfo> GetConsumerList() override { return {}; }
    void SetEventListener(IVirtualCameraEventListener*) override {}
    bool InitStreaming() override { return true; }
    void ShutdownStreaming() override {}
    void WriteFrame(render::IRenderContext&, const IntRect&, int64_t time) override { times.push_back(time); }
    void RecreateGPUResources() override {}
    std::optional<FrameSize2> GetPreferredSize() override { return preferred; }
    void SetPreferredCamera(const std::string&) override {}

    std::vector<int64_t> times;
    std::optional<FrameSize2> preferred;

private:
    bool enabled_ = false;
};

// A window that counts what the application asks of it.
class FakeWindow final : public IAppWindow {
public:
    explicit FakeWindow(std::vector<std::string>& events, std::string name) : events_(events), name_(std::move(name)) {}
    ~FakeWindow() override { events_.push_back(name_ + " destroyed"); }
    bool HandleInput(const InputEvent&) override { return false; }
    void Update(double time) override { lastTime = time; }
    CompositeResult Composite(render::IRenderContext&, const IntRect& viewport) override {
        ++composites;
        CompositeResult result;
        result.contentRect = viewport;
        result.ready = ready;
        return result;
    }
    void SetViewport(const IntRect& viewport) override { this->viewport = viewport; }
    void SetPresenterImage(render::IRenderImage*) override {}
    bool HasOwnWatermark() override { return false; }
    void SetWatermarkImage(render::IRenderImage*) override {}
    std::optional<IntRect> GetWatermarkRect() override { return std::nullopt; }
    void ShowWatermark(bool show) override { watermark = show; }
    int32_t GetWatermarkStyle() override { return 1; }
    void SetTelemoLogger(ITelemoLogger* logger) override { this->logger = logger; }
    bool NeedsDepthStencil() override { return true; }
    void SetUsageCounters(SessionUsageCounters& counters) override { counters.initialTemplateName = "template"; }
    void AccumulateUsage(SessionUsageCounters& counters, float seconds) override { counters.Add(22, seconds); }
    bool IsReady() override { return failure == 0; }
    int32_t GetCursor() override { return 1; }
    void SetOpenFailed(NimboError error) override { failure = error; }

    IntRect viewport;
    int composites = 0;
    double lastTime = -1;
    bool watermark = false;
    bool ready = true;
    ITelemoLogger* logger = nullptr;
    int32_t failure = 0;

private:
    std::vector<std::string>& events_;
    std::string name_;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(render::GetRenderSystem().InitHeadless(nullptr));
        MakeApp();
    }
    void MakeApp() {
        g_ticks = 300 * kInterval + kInterval / 2;
        output.times.clear();
        app = std::make_unique<LorimoNimboApplicationImpl>();
        app->SetTickClock(&TestTicks);
        app->SetVirtualCameraOutput(&output);
        app->ApplySettings(Json::Value(Json::objectValue));
        app->CreateCompositingContext(kOutputWidth, kOutputHeight);
    }
    void TearDown() override {
        app.reset();
        render::GetRenderSystem().Shutdown();
    }
    void StartRecording(int32_t width = kOutputWidth, int32_t height = kOutputHeight) {
        auto session = std::make_unique<VideoRecordingSession>();
        session->Setup(width, height, nullptr);
        session->Start();
        app->SetRecordingSession(std::move(session));
    }
    // OnFrame after the clock moved on; how many frames it composited.
    size_t FrameAfter(int64_t ticks) {
        g_ticks += ticks;
        const size_t before = output.times.size();
        app->OnFrame();
        return output.times.size() - before;
    }

    FrameTimesOutput output;
    std::vector<std::string> events;  // of the windows, which the application may outlive in a test
    std::unique_ptr<LorimoNimboApplicationImpl> app;
};

TEST_F(ApplicationTest, ThirtyFramesASecondOnASixtyHertzViewCompositeEverySecondTick) {
    EXPECT_EQ(app->GetFrameInterval(), kInterval);
    EXPECT_EQ(FrameAfter(0), 1u) << "the first frame composites once";
    EXPECT_EQ(output.times.front(), 299 * kInterval);
    for (int tick = 1; tick <= 60; ++tick) EXPECT_EQ(FrameAfter(16'666'667), tick % 2 == 1 ? 1u : 0u) << tick;
    ASSERT_EQ(output.times.size(), 31u);
    for (size_t i = 1; i < output.times.size(); ++i) {
        EXPECT_EQ(output.times[i] % kInterval, 0);
        EXPECT_EQ(output.times[i] - output.times[i - 1], kInterval);
    }
    EXPECT_GT(app->GetAverageFPS(), 29.0);
}

TEST_F(ApplicationTest, AStallIsCaughtUpByThreeFramesWhileRecordingAndOneOtherwise) {
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        MakeApp();
        if (recording) StartRecording();
        FrameAfter(0);
        FrameAfter(kInterval);
        const int64_t lastBefore = output.times.back();
        EXPECT_EQ(FrameAfter(100'000'000), recording ? 3u : 1u);
        // Skipped frames move the due time on: the composites are the latest ones.
        EXPECT_EQ(output.times.back(), lastBefore + 3 * kInterval);
        EXPECT_EQ(app->GetFrameDueTime(), lastBefore + 4 * kInterval);
        EXPECT_EQ(FrameAfter(kInterval), 1u);
    }
}

TEST_F(ApplicationTest, WindowFramesFollowTheViewClockOrGoStraightToTheScreen) {
    test::TempDir dir;
    app->SetWorkingDirectoryBase(Path(PathLocation::NONE, dir.path()));
    auto owned = std::make_unique<FakeWindow>(events, "w");
    FakeWindow* window = owned.get();
    app->OpenWindow(std::move(owned), nullptr);
    app->Update(2.5);
    ASSERT_NE(app->GetCompositingContext(), nullptr);

    // Following the view clock: one composite a frame at the update's time, nothing handed out.
    app->followViewClock = true;
    FrameAfter(0);
    FrameAfter(kInterval);
    EXPECT_EQ(window->composites, 2);
    EXPECT_EQ(window->lastTime, 2.5);
    EXPECT_TRUE(output.times.empty());

    // On the output clock a window that is still loading leaves the frame incomplete.
    app->followViewClock = false;
    window->ready = false;
    FrameAfter(kInterval);
    EXPECT_EQ(window->lastTime, double(300 * kInterval + kInterval) / 1e9);
    EXPECT_FALSE(app->IsFrameComplete());
    window->ready = true;
    FrameAfter(kInterval);
    EXPECT_TRUE(app->IsFrameComplete());

    // Without a compositing context the screen gets the frame directly: once per frame of the
    // output clock, and again only when the view asks for a redraw.
    render::IRenderContext* screen =
        render::GetRenderSystem().CreateRenderContext(TSize<int>(64, 36), RenderContextSettings{});
    app->DestroyCompositingContext();
    const int before = window->composites;
    app->Render(screen, false);
    EXPECT_EQ(window->composites, before) << "this frame of the output clock was composited already";
    g_ticks += kInterval;
    app->Render(screen, false);
    app->Render(screen, false);
    EXPECT_EQ(window->composites, before + 1);
    app->Render(screen, true);
    EXPECT_EQ(window->composites, before + 2);
    render::GetRenderSystem().DestroyRenderContext(screen);
}

TEST_F(ApplicationTest, FrameRateSamplesAreReportedEvery512AndShownAsTheLastSixteen) {
    class FpsLogger final : public ITelemoLogger {
    public:
        void LogUsedScript(const std::string&, bool, bool) override {}
        void LogControlPlaybackVideoAsset(int32_t) override {}
        void LogVideoAssetError() override {}
        void LogVbgInferenceLatency(VbgInferenceLatencyStats) override {}
        void LogRenderingFps(RenderingFpsStats stats) override { reports.push_back(stats); }
        std::vector<RenderingFpsStats> reports;
    } logger;
    std::string text;
    float rgba[4];
    EXPECT_FALSE(app->GetFPSIndicator(text, rgba)) << "nothing before the first sample";
    app->SetTelemoLogger(&logger);
    FrameAfter(0);  // sample 1: one interval, 30 fps
    ASSERT_TRUE(app->GetFPSIndicator(text, rgba));
    EXPECT_EQ(text, "30");
    EXPECT_EQ(rgba[1], 1.0f);
    EXPECT_EQ(rgba[0], 0.0f) << "green above 95% of the rate";
    // Frames every three intervals: 10 fps, red; after 16 of them the mean is theirs alone.
    for (int i = 0; i < 16; ++i) FrameAfter(3 * kInterval);
    ASSERT_TRUE(app->GetFPSIndicator(text, rgba));
    EXPECT_EQ(text, "10");
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[1], 0.0f);
    for (int i = 0; i < 512 - 17; ++i) FrameAfter(kInterval);
    ASSERT_EQ(logger.reports.size(), 1u);
    EXPECT_EQ(logger.reports[0].count, 512);
    EXPECT_EQ(app->TakeRenderingFpsStats().count, 0) << "the report reset the statistics";
}

TEST_F(ApplicationTest, CompositingSizeFollowsRecordingThenVirtualCameraThenDefault) {
    test::LogCapture log;
    auto size = [&] {
        const TSize<int> s = app->GetCompositingContext()->GetSize();
        return std::to_string(s.width) + "x" + std::to_string(s.height);
    };
    app->Update(1.0);
    EXPECT_TRUE(log.empty()) << "the default size is already there";

    output.SetEnabled(true);
    app->Update(1.1);
    EXPECT_TRUE(log.empty()) << "a virtual camera without a preferred size keeps 1920 x 1080";
    output.preferred = FrameSize2{1280, 720};
    app->Update(1.2);
    EXPECT_EQ(size(), "1280x720");
    StartRecording(1920, 1080);
    app->Update(1.3);
    EXPECT_EQ(size(), "1920x1080");
    app->GetRecordingSession()->Pause();
    app->Update(1.4);
    EXPECT_EQ(size(), "1280x720") << "a paused recording does not decide the size";
    app->GetRecordingSession()->Stop();
    output.SetEnabled(false);
    app->Update(1.5);
    EXPECT_EQ(size(), "1920x1080");
    EXPECT_EQ(log.All(), (std::vector<std::string>{
                             "INFO Changing resolution to Size(1280, 720) due to virtual camera",
                             "INFO Changing resolution to Size(1920, 1080) due to video output stream",
                             "INFO Changing resolution to Size(1280, 720) due to virtual camera",
                             "INFO Changing resolution to Size(1920, 1080) (default)",
                         }));
}

TEST_F(ApplicationTest, FramesReachTheRecorderStampedWithTheirDueTimeAndAreFlushedAtFrameEnd) {
    class Recorder final : public IVideoRecorder {
    public:
        class Port final : public VideoPort {
        public:
            int PortQuery() override { return 0; }
            void OnVideoFrame(IMediaFrame* frame) override { times.push_back(frame->GetTimestamp()); }
            std::vector<int64_t> times;
        } video;
        VideoPort* GetVideoPort() override { return &video; }
        AudioPort* GetAudioPort() override { return nullptr; }
        void FlushFrames() override { ++flushes; }
        int flushes = 0;
    } recorder;
    app->OnFrameEnd();  // no recorder: nothing to flush
    StartRecording();
    app->GetRecordingSession()->SetRecorder(&recorder);
    FrameAfter(0);
    FrameAfter(kInterval);
    app->OnFrameEnd();
    EXPECT_EQ(recorder.video.times, output.times);
    EXPECT_EQ(recorder.video.times.size(), 2u);
    EXPECT_EQ(recorder.flushes, 1);
    app->GetRecordingSession()->Shutdown();
}

TEST_F(ApplicationTest, UsageCountersWithAndWithoutAWindow) {
    app->StartRecordingSessionUsageStats();
    SessionUsageStats stats = app->GetSessionUsageStats();
    EXPECT_TRUE(stats.counters.empty());
    EXPECT_EQ(stats.sessionLength, 0);
    EXPECT_EQ(stats.initialTemplateName, "");

    app->Update(10.0);  // the first update adds nothing
    app->Update(10.5);
    stats = app->GetSessionUsageStats();
    ASSERT_EQ(stats.counters.size(), 1u);
    EXPECT_EQ(stats.counters[0].first, "session_time");
    EXPECT_DOUBLE_EQ(stats.counters[0].second, 0.5);
    EXPECT_DOUBLE_EQ(stats.sessionLength, 0.5);

    test::TempDir dir;
    app->SetWorkingDirectoryBase(Path(PathLocation::NONE, dir.path()));
    app->OpenWindow(std::make_unique<FakeWindow>(events, "w"), nullptr);
    app->StartRecordingSessionUsageStats();
    app->Update(11.0);
    stats = app->GetSessionUsageStats();
    EXPECT_EQ(stats.initialTemplateName, "template");
    ASSERT_EQ(stats.counters.size(), 2u);
    EXPECT_EQ(stats.counters[1].first, "text_time");
    EXPECT_DOUBLE_EQ(stats.counters[1].second, 0.5);
}

TEST_F(ApplicationTest, EachWindowGetsANewNumberedDirectoryAndThePreviousOneGoes) {
    test::TempDir dir;
    test::LogCapture log;
    app->SetWorkingDirectoryBase(Path(PathLocation::NONE, dir.path()));
    app->SetViewport({0, 0, 640, 360});
    app->ShouldShowWatermark(true);

    std::vector<std::string> initDirs;
    auto init = [&](IAppWindow&, const Path& sessionDir) { initDirs.push_back(sessionDir.GetFileName()); };
    auto first = std::make_unique<FakeWindow>(events, "first");
    FakeWindow* firstRaw = first.get();
    EXPECT_EQ(app->OpenWindow(std::move(first), init), firstRaw);
    EXPECT_TRUE(test::TempDir::Exists(dir / "1"));
    EXPECT_EQ(firstRaw->viewport, (IntRect{0, 0, 640, 360}));
    EXPECT_EQ(app->GetCompositingContext(), nullptr) << "the next update makes it for the new window";

    app->OpenWindow(std::make_unique<FakeWindow>(events, "second"), init);
    EXPECT_EQ(initDirs, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(events, std::vector<std::string>{"first destroyed"});
    EXPECT_FALSE(test::TempDir::Exists(dir / "1"));
    EXPECT_TRUE(test::TempDir::Exists(dir / "2"));
    EXPECT_TRUE(log.Contains("INFO Current session working directory is " + dir.path() + "/2"));

    app->Update(1.0);
    ASSERT_NE(app->GetCompositingContext(), nullptr);
    EXPECT_TRUE(render::HasDepthBuffer(app->GetCompositingContext()->GetSettings()));

    app->CloseDocument();
    EXPECT_EQ(app->GetActiveWindow(), nullptr);
    app->CloseDocument();  // nothing open: nothing happens
    EXPECT_EQ(events, (std::vector<std::string>{"first destroyed", "second destroyed"}));
}

TEST_F(ApplicationTest, AWindowWithoutItsDirectoryIsStillOpenedAsFailed) {
    test::TempDir dir;
    test::LogCapture log;
    test::TempDir::Write(dir / "blocker", "a file where the base directory should be");
    app->SetWorkingDirectoryBase(Path(PathLocation::NONE, dir / "blocker"));
    bool initialised = false;
    IAppWindow* window = app->OpenWindow(std::make_unique<FakeWindow>(events, "w"),
                                         [&](IAppWindow&, const Path&) { initialised = true; });
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app->GetActiveWindow(), window);
    EXPECT_FALSE(initialised);
    EXPECT_FALSE(window->IsReady());
    EXPECT_EQ(static_cast<FakeWindow*>(window)->failure, kNimboWorkingDirectoryFailed);
    EXPECT_TRUE(log.Contains("ERROR CreateSessionDirectory: unable to create working directory"));
}

// A job that waits until the test lets it finish.
struct HeldJob {
    using Result = int;
    static constexpr const char* kName = "HeldJob";
    std::shared_ptr<std::atomic<bool>> release;
    static int Execute(HeldJob in) {
        while (!in.release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
};

TEST_F(ApplicationTest, ARunningJobKeepsThePreviousDirectoryUntilItIsDone) {
    test::TempDir dir;
    EngineScheduler scheduler;
    SetEngineScheduler(&scheduler);
    JobSystemSettings settings;
    settings.numberOfWorkers = 1;
    ASSERT_TRUE(GetJobSystem()->Start(&scheduler, settings));

    app->SetWorkingDirectoryBase(Path(PathLocation::NONE, dir.path()));
    app->OpenWindow(std::make_unique<FakeWindow>(events, "first"), nullptr);
    auto release = std::make_shared<std::atomic<bool>>(false);
    bool completed = false;
    JobHandle job = GetJobSystem()->AddJob(GetJobSystem()->GetDefaultQueue(2),
                                           MakeJob(HeldJob{release}, [&](int32_t, int) { completed = true; }));
    app->OpenWindow(std::make_unique<FakeWindow>(events, "second"), nullptr);
    EXPECT_TRUE(test::TempDir::Exists(dir / "1")) << "a save still running reads from it";
    app->Update(1.0);
    EXPECT_TRUE(test::TempDir::Exists(dir / "1"));

    release->store(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!completed && std::chrono::steady_clock::now() < end) {
        GetJobSystem()->Update();
        scheduler.RunPendingOperations();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(completed);
    app->Update(1.1);
    EXPECT_FALSE(test::TempDir::Exists(dir / "1"));
    EXPECT_TRUE(test::TempDir::Exists(dir / "2"));

    // The render system keeps a job queue of its own: it goes before the job system stops.
    app.reset();
    render::GetRenderSystem().Shutdown();
    GetJobSystem()->Stop();
    scheduler.Reset();
    SetEngineScheduler(nullptr);
    ASSERT_TRUE(render::GetRenderSystem().InitHeadless(nullptr));
}

}  // namespace
}  // namespace lorimo::nimbo::internal

namespace lorimo::nimbo::internal {
namespace {

TEST(FitIntoViewportTest, ContentKeepsItsAspectCentredInTheViewport) {
    struct Case {
        IntRect viewport;
        int32_t w, h;
        IntRect fitted;
    };
    const Case cases[] = {
        {{0, 0, 1280, 720}, 1920, 1080, {0, 0, 1280, 720}},
        {{10, 20, 1000, 1000}, 1920, 1080, {10, 239, 1000, 562}},  // wider: full width
        {{0, 0, 1000, 500}, 1080, 1080, {250, 0, 500, 500}},       // taller: full height
        {{0, 0, 0, 0}, 1920, 1080, {0, 0, 1, 1}},                  // never below 1
        {{5, 5, 300, 200}, 0, 0, {5, 5, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int32_t>{c.viewport.width, c.viewport.height, c.w, c.h}));
        EXPECT_EQ(FitIntoViewport(c.viewport, c.w, c.h), c.fitted);
    }
}

}  // namespace
}  // namespace lorimo::nimbo::internal
