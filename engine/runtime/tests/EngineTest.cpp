#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/runtime/GPUManager.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/tests/FakeRunLoop.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"
#include "engine/runtime/tests/TestHTTPBackend.h"
#include "foundation/Config.h"

namespace lorimo {
namespace {

struct FileDeleteJobStub {
    using Result = int;
    static constexpr const char* kName = "Stub";
    static int Execute(FileDeleteJobStub) { return 7; }
};

struct TestHost final : HostInterface {
    void OpenURL(const std::string&) override {}
    std::unique_ptr<MediaPlayer> CreateMediaPlayer(int32_t type) override { return std::make_unique<MediaPlayer>(type); }
    void SetClipboardText(const std::string&) override {}
    std::string GetClipboardText() override { return {}; }
    bool HasClipboardText() override { return false; }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetEngineConfig() = Json::Value();
        platform::SetHostFactory([] { return std::make_shared<TestHost>(); });
        params.fileSystemConfig.appData = dir / "appdata";
        params.fileSystemConfig.temporary = dir / "tmp";
        params.jobSystemSettings.numberOfWorkers = 1;
    }
    void TearDown() override {
        if (engine.IsInitialized()) engine.Shutdown();
        platform::SetHostFactory(nullptr);
        GetEngineConfig() = Json::Value();
    }

    test::TempDir dir;
    EngineInitParams params;
    Engine engine;
    test::FakeRunLoop loop;
};

TEST_F(EngineTest, InitPublishesServicesAndShutdownTakesThemDown) {
    test::LogCapture log;
    ASSERT_TRUE(engine.Init(params, &loop));
    EXPECT_TRUE(log.Contains("Config file path not configured in EngineInitParams"));
    EXPECT_TRUE(log.Contains("JobSystem::Start initializing 1 workers"));
    EXPECT_TRUE(log.Contains("Engine initialized."));
    EXPECT_EQ(GetEngineScheduler(), &engine.GetScheduler());
    EXPECT_EQ(GetHTTPService(), &engine.GetHTTPServiceImpl());
    EXPECT_EQ(loop.delegate, &engine.GetScheduler());
    EXPECT_TRUE(Foundation::IsInitialized());
    EXPECT_EQ(GetFileSystem().GetFullPath(Path(PathLocation::APPDATA, "x")), dir / "appdata/x");
    EXPECT_NE(platform::GetHostInterface(), nullptr);

    // A second Init changes nothing.
    EXPECT_TRUE(engine.Init(params, &loop));
    EXPECT_TRUE(log.Contains("Engine::Init: already initialized"));

    // Jobs complete through the frame's slot for background work.
    int result = 0;
    GetJobSystem()->AddJob(GetJobSystem()->GetDefaultQueue(0),
                           MakeJob(FileDeleteJobStub{}, [&](int32_t, int r) { result = r; }))
        .Detach();
    // The time-out only ends a wait for a job that never completes.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (result == 0 && std::chrono::steady_clock::now() < giveUp) {
        engine.RunJobsAndOperations(16.9);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(result, 7);

    // Shutdown cancels pending HTTP requests and stops the workers.
    test::TestHTTPBackend backend([](const HTTPRequest&) { return HTTPResponse(200); });
    backend.Hold(true);
    backend.Init();
    SetHTTPServiceBackend(&backend);
    int callbacks = 0;
    const uint32_t id = GetHTTPService()->SendRequest(HTTPRequest("http://x/", 0, {}, {}),
                                                      [&](uint32_t, HTTPResponse) { ++callbacks; });
    engine.Shutdown();
    EXPECT_EQ(backend.Cancelled(), (std::vector<uint32_t>{id}));
    UnsetHTTPServiceBackend();
    backend.Shutdown();
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(GetEngineScheduler(), nullptr);
    EXPECT_EQ(GetHTTPService(), nullptr);
    EXPECT_EQ(GetJobSystem()->GetDefaultQueue(0), nullptr);  // stopped
    EXPECT_EQ(platform::GetHostInterface(), nullptr);
    EXPECT_FALSE(Foundation::IsInitialized());
    EXPECT_EQ(loop.cancelAll, 1);
    EXPECT_TRUE(log.Contains("Engine shutdown complete."));
}

// Holds the only worker for a while, so that jobs queued meanwhile are still queued at a stop.
std::atomic<bool> g_blockerRunning{false};
struct BlockingJob {
    using Result = int;
    static constexpr const char* kName = "Blocker";
    static int Execute(BlockingJob) {
        g_blockerRunning = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 0;
    }
};

TEST_F(EngineTest, ShutdownRemovesDownloadedFilesWhoseDeletionWasStillQueued) {
    ASSERT_TRUE(engine.Init(params, &loop));
    g_blockerRunning = false;
    GetJobSystem()->AddJob(GetJobSystem()->GetDefaultQueue(0), MakeJob(BlockingJob{}, [](int32_t, int) {})).Detach();
    while (!g_blockerRunning) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<std::string> files;
    for (const char* name : {"a.bin_2", "b.bin_3"}) {
        files.push_back(dir / ("appdata/" + std::string(name)));
        test::TempDir::Write(files.back(), "downloaded");
        engine.GetHTTPServiceImpl().RemoveDownloadedFileAsync(Path(PathLocation::APPDATA, name), true);
    }
    engine.Shutdown();
    for (const std::string& file : files) EXPECT_FALSE(test::TempDir::Exists(file)) << file;
}

TEST_F(EngineTest, MissingHostFailsWithError128) {
    test::LogCapture log;
    platform::SetHostFactory(nullptr);
    EXPECT_FALSE(engine.Init(params, &loop));
    EXPECT_EQ(engine.GetInitError(), kEngineInitErrorNoHost);
    EXPECT_TRUE(log.Contains("No HostInterface available"));
    EXPECT_TRUE(log.Contains("Engine shutdown complete."));  // the failed Init has shut down
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_EQ(GetEngineScheduler(), nullptr);
}

TEST_F(EngineTest, ConfigurationFileAndOverrides) {
    {
        test::LogCapture log;
        params.configFilePath = Path(PathLocation::NONE, dir / "missing.json");
        ASSERT_TRUE(engine.Init(params, &loop));
        EXPECT_TRUE(log.Contains("Config file doesn't exist"));
        engine.Shutdown();
    }
    test::TempDir::Write(dir / "engine.json", R"({
        // comments are allowed
        "core.engine.job_system.number_of_workers": 2,
        "core.engine.job_system.allow_suspendable_jobs": false,
        "core.engine.job_system.worker_name": "w",
        "core.engine.job_system.emscripten_module": {"a": 1, "b": "x"},
        "core.engine.job_system.file_to_url_map": {"f": "u"},
        "core.engine.request_dedicated_gpu": true
    })");
    params.configFilePath = Path(PathLocation::NONE, dir / "engine.json");
    params.jobSystemSettings.emscriptenModule = {{"kept", 5}};
    params.configOverrides["core.engine.request_dedicated_gpu"] = false;
    ASSERT_TRUE(engine.Init(params, &loop));
    const EngineInitParams& p = engine.GetParams();
    EXPECT_EQ(p.jobSystemSettings.numberOfWorkers, 2);
    EXPECT_FALSE(p.jobSystemSettings.allowSuspendableJobs);
    EXPECT_EQ(p.jobSystemSettings.workerName, "w");
    // A non-integer value makes the whole key count as absent.
    EXPECT_EQ(p.jobSystemSettings.emscriptenModule, (std::map<std::string, int32_t>{{"kept", 5}}));
    EXPECT_EQ(p.jobSystemSettings.fileToUrlMap.at("f"), "u");
    EXPECT_FALSE(p.requestDedicatedGpu);  // the override wins over the file
}

TEST(EngineConfigKeys, TypedReadsLeaveFieldsOnTheWrongType) {
    EngineInitParams base;
    base.jobSystemSettings.numberOfWorkers = 3;
    struct Case {
        const char* json;
        int32_t workers;
    } cases[] = {
        {R"({"core.engine.job_system.number_of_workers": "2"})", 3},
        {R"({"core.engine.job_system.number_of_workers": 2})", 2},
        {R"({"core.engine.job_system.number_of_workers": 2.0})", 2},
        {R"({"core.engine.job_system.number_of_workers": 2.5})", 3},
        {R"({"core.engine.job_system.number_of_workers": null})", 3},
        {R"([1, 2])", 3},
    };
    for (const auto& c : cases) {
        Json::Value config;
        ASSERT_TRUE(ParseConfigText(config, c.json));
        EXPECT_EQ(ApplyEngineConfig(base, config).jobSystemSettings.numberOfWorkers, c.workers) << c.json;
    }
}

TEST_F(EngineTest, ShutdownWithoutInitCompletes) {
    test::LogCapture log;
    engine.Shutdown();
    EXPECT_TRUE(log.Contains("======== Engine shutdown ========"));
    EXPECT_TRUE(log.Contains("Engine::Shutdown: engine is not fully initialized"));
    EXPECT_TRUE(log.Contains("Engine shutdown complete."));
}

struct FakeGPU final : platform::IGPUManager {
    void Setup(platform::Window*, const bool*) override {}
    bool Init(bool) override { return true; }
    void Shutdown() override { ++shutdowns; }
    bool IsDeviceLost() override { return lost; }
    bool RestoreDevice() override {
        lost = false;
        return restorable;
    }
    void ReleaseDevice() override {}
    bool HasDevice() override { return !lost; }
    const platform::GPUDeviceTraits& GetDeviceTraits() override { return traits; }
    std::string GetDeviceDescription() override { return "fake"; }
    bool lost = false, restorable = true;
    int shutdowns = 0;
    platform::GPUDeviceTraits traits;
};

struct FakeRenderSystem final : IRenderSystem {
    bool Init(void*) override { return ok; }
    bool InitHeadless(void*) override {
        headless = true;
        return ok;
    }
    void Shutdown() override { ++shutdowns; }
    void SuspendGraphics() override { ++suspends; }
    void ResumeGraphics() override { ++resumes; }
    bool ok = true, headless = false;
    int shutdowns = 0, suspends = 0, resumes = 0;
};

struct FakeAudio final : platform::AudioGraph {
    bool Init() override { return true; }
    void Shutdown() override { ++shutdowns; }
    int shutdowns = 0;
};

TEST_F(EngineTest, GraphicsAndAudioStages) {
    test::LogCapture log;
    FakeGPU gpu;
    FakeRenderSystem render;
    FakeAudio audio;
    platform::SetGPUManager(&gpu);
    SetRenderSystemProvider([&]() -> IRenderSystem* { return &render; });
    platform::SetAudioGraphProvider([&]() -> platform::AudioGraph* { return &audio; });

    EXPECT_FALSE(engine.InitGraphics(nullptr, {}, nullptr));
    EXPECT_TRUE(log.Contains("Engine::InitGraphics: engine not initialized"));

    params.headless = true;
    ASSERT_TRUE(engine.Init(params, &loop));
    EXPECT_TRUE(engine.InitGraphics(nullptr, {}, nullptr));
    EXPECT_TRUE(render.headless);
    EXPECT_FALSE(engine.InitGraphics(nullptr, {}, nullptr));
    EXPECT_TRUE(log.Contains("Engine::InitGraphics: already initialized"));

    // A lost device that comes back at once is suspended and resumed in the same call.
    bool restored = false;
    EXPECT_TRUE(engine.CheckGraphicsDevice(restored));
    EXPECT_FALSE(restored);
    gpu.lost = true;
    EXPECT_TRUE(engine.CheckGraphicsDevice(restored));
    EXPECT_TRUE(restored);
    EXPECT_EQ(render.suspends, 1);
    EXPECT_EQ(render.resumes, 1);
    // One that does not come back stays suspended.
    gpu.lost = true;
    gpu.restorable = false;
    EXPECT_FALSE(engine.CheckGraphicsDevice(restored));
    EXPECT_FALSE(restored);

    EXPECT_TRUE(engine.InitAudio());
    EXPECT_FALSE(engine.InitAudio());
    EXPECT_TRUE(log.Contains("Engine::InitAudio: already initialized"));

    EXPECT_EQ(engine.CreateVideoPlayer(), nullptr);
    EXPECT_TRUE(log.Contains("Failed to initialize the video playback."));

    engine.Shutdown();
    EXPECT_EQ(render.shutdowns, 1);
    EXPECT_EQ(gpu.shutdowns, 1);
    EXPECT_EQ(audio.shutdowns, 1);
    EXPECT_FALSE(engine.IsGraphicsInitialized());
    EXPECT_FALSE(engine.IsAudioInitialized());

    platform::SetGPUManager(nullptr);
    SetRenderSystemProvider(nullptr);
    platform::SetAudioGraphProvider(nullptr);
}

TEST(EngineDeathTest, DestroyingAnInitialisedEngineAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetLogSink([](LogLevel, const char*, const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
            platform::SetHostFactory([] { return std::make_shared<TestHost>(); });
            EngineInitParams params;
            params.jobSystemSettings.numberOfWorkers = 1;
            auto* engine = new Engine();
            engine->Init(params, nullptr);
            GetJobSystem()->Stop();  // only the engine is left running
            delete engine;
        },
        "Engine::~Engine: destructor called without calling Engine::Shutdown\\(\\) first! Aborting...");
}

}  // namespace
}  // namespace lorimo
