#include "engine/runtime/Engine.h"

#include <cstdlib>

#include "engine/runtime/DebugKeyBindings.h"
#include "engine/runtime/GPUManager.h"
#include "engine/runtime/Host.h"
#include "foundation/Config.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

namespace lorimo {

namespace {
bool g_foundationInitialized = false;

template <class T>
void ApplyKey(const Json::Value& config, const char* key, T& field) {
    if (std::optional<T> value = GetJsonMember<T>(config, key)) field = std::move(*value);
}
}  // namespace

Engine& GetEngine() {
    static Engine engine;
    return engine;
}

EngineInitParams ApplyEngineConfig(const EngineInitParams& params, const Json::Value& config) {
    EngineInitParams effective = params;
    JobSystemSettings& jobs = effective.jobSystemSettings;
    ApplyKey(config, "core.engine.job_system.allow_suspendable_jobs", jobs.allowSuspendableJobs);
    ApplyKey(config, "core.engine.job_system.worker_name", jobs.workerName);
    ApplyKey(config, "core.engine.job_system.worker_url_prefix", jobs.workerUrlPrefix);
    ApplyKey(config, "core.engine.job_system.allow_cors", jobs.allowCors);
    ApplyKey(config, "core.engine.job_system.emscripten_module", jobs.emscriptenModule);
    ApplyKey(config, "core.engine.job_system.file_to_url_map", jobs.fileToUrlMap);
    ApplyKey(config, "core.engine.job_system.number_of_workers", jobs.numberOfWorkers);
    ApplyKey(config, "core.engine.request_dedicated_gpu", effective.requestDedicatedGpu);
    return effective;
}

Engine::Engine() : scheduler_({0, 1000, 2000}), uiManager_(CreateInstalledUIManager()) {}

Engine::~Engine() {
    if (initialized_) {
        Log(LOG_ERROR, kLogChannel,
            "Engine::~Engine: destructor called without calling Engine::Shutdown() first! Aborting...");
        std::abort();
    }
    videoPlayback_.reset();
    uiManager_.reset();
}

bool Engine::Init(const EngineInitParams& params, platform::IRunLoop* runLoop) {
    if (initialized_) {
        Log(LOG_INFO, kLogChannel, "Engine::Init: already initialized");
        return true;
    }
    Log(LOG_INFO, kLogChannel, "======== Engine init ========");
    foundationStartedByEngine_ = false;
    if (!Foundation::IsInitialized()) {
        Foundation::Init(params.fileSystemConfig);
        foundationStartedByEngine_ = true;
    }

    platform::Init();
    if (!platform::GetHostInterface()) {
        Log(LOG_ERROR, kLogChannel, "No HostInterface available");
        initError_ = kEngineInitErrorNoHost;
        Shutdown();
        return false;
    }
    initError_ = 0;

    Json::Value& config = GetEngineConfig();
    if (params.configFilePath.IsEmpty()) {
        Log(LOG_WARN, kLogChannel, "Config file path not configured in EngineInitParams");
    } else {
        LogFormat(LOG_INFO, "Loading config file from %s", GetFileSystem().GetFullPath(params.configFilePath));
        // A missing or broken file leaves the engine on its defaults (the reader logs why).
        ReadConfigFile(config, params.configFilePath);
    }
    if (params.configOverrides.isObject()) MergeConfigOverrides(config, params.configOverrides);

    params_ = ApplyEngineConfig(params, config);

    scheduler_.ResetLastRunTimes();
    SetEngineScheduler(&scheduler_);
    SetHTTPService(&httpService_);

    Log(LOG_INFO, kLogChannel, "JobSystem start");
    if (!GetJobSystem()->Start(&scheduler_, params_.jobSystemSettings)) {
        Log(LOG_ERROR, kLogChannel, "Engine::Init: the job system could not start");
        Shutdown();
        return false;
    }

    scheduler_.SetRunLoop(runLoop);
    initialized_ = true;
    Log(LOG_INFO, kLogChannel, "Engine initialized.");
    return true;
}

bool Engine::InitGraphics(platform::Window* window, const RenderContextSettings& settings, void* renderData) {
    if (IsGraphicsInitialized()) {
        Log(LOG_ERROR, kLogChannel, "Engine::InitGraphics: already initialized");
        return false;
    }
    if (!initialized_) {
        Log(LOG_ERROR, kLogChannel, "Engine::InitGraphics: engine not initialized");
        return false;
    }
    Log(LOG_INFO, kLogChannel, "======== Engine::InitGraphics ========");
    platform::IGPUManager* gpu = GetGPUManager();
    if (gpu) gpu->Setup(window, settings.flags);
    if (!gpu || !gpu->Init(params_.requestDedicatedGpu)) {
        Log(LOG_ERROR, kLogChannel, "Engine::InitGraphics: failed to initialize the graphics device");
        return false;
    }
    renderSystem_ = GetInstalledRenderSystem();
    if (!renderSystem_) {
        Log(LOG_ERROR, kLogChannel, "Engine::InitGraphics: failed to initialize the render system");
        gpu->Shutdown();
        return false;
    }
    const bool ok = params_.headless ? renderSystem_->InitHeadless(renderData) : renderSystem_->Init(renderData);
    if (!ok) {
        // The render system stays recorded, so ShutdownGraphics undoes what it set up.
        Log(LOG_ERROR, kLogChannel, "Engine::InitGraphics: failed to initialize the render system");
        return false;
    }
    if (!uiManager_) uiManager_ = CreateInstalledUIManager();
    if (uiManager_) {
        uiManager_->Init();
        uiManager_->PrepareDefaultContext();
    }
    return true;
}

void Engine::ShutdownGraphics() {
    if (!IsGraphicsInitialized()) return;
    Log(LOG_INFO, kLogChannel, "======== Engine::ShutdownGraphics ========");
    ClearDebugKeyBindings();
    if (uiManager_) uiManager_->Shutdown();
    videoPlayback_.reset();
    renderSystem_->Shutdown();
    renderSystem_ = nullptr;
    graphicsSuspended_ = false;
    if (platform::IGPUManager* gpu = GetGPUManager()) gpu->Shutdown();
}

bool Engine::CheckGraphicsDevice(bool& deviceRestored) {
    deviceRestored = false;
    if (!IsGraphicsInitialized()) return false;
    platform::IGPUManager* gpu = GetGPUManager();
    if (!gpu) return false;
    if (!graphicsSuspended_) {
        if (!gpu->IsDeviceLost()) return gpu->HasDevice();
        renderSystem_->SuspendGraphics();
        graphicsSuspended_ = true;
    }
    if (!restoreGraphicsDevice_) return false;
    if (gpu->RestoreDevice()) {
        graphicsSuspended_ = false;
        renderSystem_->ResumeGraphics();
        if (uiManager_) uiManager_->ReloadGraphicsResources();
        if (videoPlayback_) videoPlayback_->ReloadGraphicsResources();
        deviceRestored = true;
    }
    return graphicsSuspended_ ? false : gpu->HasDevice();
}

bool Engine::InitAudio() {
    if (IsAudioInitialized()) {
        Log(LOG_ERROR, kLogChannel, "Engine::InitAudio: already initialized");
        return false;
    }
    Log(LOG_INFO, kLogChannel, "======== Engine::InitAudio ========");
    audioGraph_ = platform::GetInstalledAudioGraph();
    if (!audioGraph_) {
        Log(LOG_ERROR, kLogChannel, "Engine::InitAudio: no audio graph available");
        return false;
    }
    return audioGraph_->Init();
}

void Engine::ShutdownAudio() {
    if (!IsAudioInitialized()) return;
    Log(LOG_INFO, kLogChannel, "======== Engine::ShutdownAudio ========");
    audioGraph_->Shutdown();
    audioGraph_ = nullptr;
}

void Engine::Shutdown() {
    Log(LOG_INFO, kLogChannel, "======== Engine shutdown ========");
    if (!initialized_) Log(LOG_WARN, kLogChannel, "Engine::Shutdown: engine is not fully initialized");
    if (IsGraphicsInitialized()) ShutdownGraphics();
    if (IsAudioInitialized()) ShutdownAudio();

    httpService_.CancelAllRequests();
    if (GetHTTPService() == &httpService_) SetHTTPService(nullptr);

    Log(LOG_INFO, kLogChannel, "JobSystem stop");
    GetJobSystem()->Stop();
    // The stop dropped queued jobs, among them deletions of downloaded files; and deliveries
    // still posted are dropped below. Their files go now rather than stay behind.
    httpService_.RemoveLeftoverDownloadFiles();

    scheduler_.Reset();
    scheduler_.SetRunLoop(nullptr);
    if (GetEngineScheduler() == &scheduler_) SetEngineScheduler(nullptr);

    platform::ReleaseHostInterface();
    if (foundationStartedByEngine_) {
        Foundation::Shutdown();
        foundationStartedByEngine_ = false;
    }
    initialized_ = false;
    Log(LOG_INFO, kLogChannel, "Engine shutdown complete.");
}

IVideoPlayer* Engine::CreateVideoPlayer() {
    if (!videoPlayback_) videoPlayback_ = CreateInstalledVideoPlaybackBackend();
    if (!videoPlayback_) {
        Log(LOG_ERROR, kLogChannel, "Failed to initialize the video playback.");
        return nullptr;
    }
    return videoPlayback_->CreatePlayer();
}

void Engine::DestroyVideoPlayer(IVideoPlayer* player) {
    if (videoPlayback_ && player) videoPlayback_->DestroyPlayer(player);
}

void Engine::RunJobsAndOperations(double budgetMs) {
    const double t0 = scheduler_.Now();
    if (videoPlayback_) videoPlayback_->Update(t0);
    GetJobSystem()->Update();
    scheduler_.RunOperations(budgetMs - (scheduler_.Now() - t0));
}

void Foundation::Init(const FileSystemConfig& config) {
    Log(LOG_INFO, kLogChannel, "======== Foundation init ========");
    if (g_foundationInitialized) {
        Log(LOG_WARN, kLogChannel, "Foundation::Init: already initialized");
        return;
    }
    InitByteOrder();
    GetFileSystem().Init(config);
    g_foundationInitialized = true;
    Log(LOG_INFO, kLogChannel, "Foundation initialized.");
}

void Foundation::Shutdown() {
    Log(LOG_INFO, kLogChannel, "======== Foundation shutdown ========");
    if (g_foundationInitialized) {
        g_foundationInitialized = false;
        Log(LOG_INFO, kLogChannel, "Foundation shutdown complete.");
    } else {
        Log(LOG_ERROR, kLogChannel, "Foundation::Shutdown: Foundation is not initialized");
    }
}

bool Foundation::IsInitialized() {
    return g_foundationInitialized;
}

}  // namespace lorimo
