#pragma once
// The engine singleton: owner of the scheduler, the HTTP service and the stages above them
// (graphics, audio, video playback). Init brings the engine up from its configuration file,
// Shutdown takes everything down in reverse order; destroying an engine that is still
// initialised aborts the process.

#include <json/value.h>

#include <cstdint>
#include <memory>

#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HTTPService.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"

namespace lorimo {

namespace platform {
class IRunLoop;
class Window;
}  // namespace platform

struct EngineInitParams {
    Path configFilePath{PathLocation::DEFAULT};  // empty text: no file
    Json::Value configOverrides{Json::objectValue};
    FileSystemConfig fileSystemConfig;
    JobSystemSettings jobSystemSettings;
    bool requestDedicatedGpu = false;
    bool headless = false;
};

// The engine configuration keys of the runtime, applied over `params`: a key that is absent,
// null or of another type leaves the field as it came.
EngineInitParams ApplyEngineConfig(const EngineInitParams& params, const Json::Value& config);

class IEngine {
public:
    virtual bool Init(const EngineInitParams& params, platform::IRunLoop* runLoop) = 0;
    virtual bool InitGraphics(platform::Window* window, const RenderContextSettings& settings, void* renderData) = 0;
    virtual void ShutdownGraphics() = 0;
    virtual bool IsGraphicsInitialized() = 0;
    virtual bool CheckGraphicsDevice(bool& deviceRestored) = 0;
    virtual bool InitAudio() = 0;
    virtual void ShutdownAudio() = 0;
    virtual bool IsAudioInitialized() = 0;
    virtual void Shutdown() = 0;
    virtual int32_t GetInitError() = 0;
    virtual IEngineUIManager* GetUIManager() = 0;
    virtual IVideoPlayer* CreateVideoPlayer() = 0;
    virtual void DestroyVideoPlayer(IVideoPlayer* player) = 0;
    virtual platform::AudioGraph* GetAudioGraph() = 0;
    virtual int RunPendingOperations() = 0;

protected:
    ~IEngine() = default;
};

inline constexpr int32_t kEngineInitErrorNoHost = 128;

class Engine final : public IEngine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool Init(const EngineInitParams& params, platform::IRunLoop* runLoop) override;
    bool InitGraphics(platform::Window* window, const RenderContextSettings& settings, void* renderData) override;
    void ShutdownGraphics() override;
    bool IsGraphicsInitialized() override { return renderSystem_ != nullptr; }
    bool CheckGraphicsDevice(bool& deviceRestored) override;
    bool InitAudio() override;
    void ShutdownAudio() override;
    bool IsAudioInitialized() override { return audioGraph_ != nullptr; }
    void Shutdown() override;
    int32_t GetInitError() override { return initError_; }
    IEngineUIManager* GetUIManager() override { return uiManager_.get(); }
    IVideoPlayer* CreateVideoPlayer() override;
    void DestroyVideoPlayer(IVideoPlayer* player) override;
    platform::AudioGraph* GetAudioGraph() override { return audioGraph_; }
    int RunPendingOperations() override { return scheduler_.RunPendingOperations(); }

    // Once a frame, after rendering: video loading, job completions, then scheduled operations
    // for what is left of the budget.
    void RunJobsAndOperations(double budgetMs);

    bool IsInitialized() const { return initialized_; }
    const EngineInitParams& GetParams() const { return params_; }
    EngineScheduler& GetScheduler() { return scheduler_; }
    HTTPService& GetHTTPServiceImpl() { return httpService_; }
    void SetRestoreGraphicsDevice(bool restore) { restoreGraphicsDevice_ = restore; }

private:
    EngineInitParams params_;
    bool initialized_ = false;
    bool foundationStartedByEngine_ = false;
    bool graphicsSuspended_ = false;
    IRenderSystem* renderSystem_ = nullptr;
    int32_t initError_ = 0;
    platform::AudioGraph* audioGraph_ = nullptr;
    bool restoreGraphicsDevice_ = true;
    EngineScheduler scheduler_;
    HTTPService httpService_;
    std::unique_ptr<IEngineUIManager> uiManager_;
    std::unique_ptr<IVideoPlaybackBackend> videoPlayback_;
};

// The one engine, made on first use and destroyed at process exit.
Engine& GetEngine();

class Foundation {
public:
    static void Init(const FileSystemConfig& config);
    static void Shutdown();
    static bool IsInitialized();
};

}  // namespace lorimo
