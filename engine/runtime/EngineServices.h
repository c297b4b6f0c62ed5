#pragma once
// What the engine's lifecycle needs of the subsystems above it: the render system, the debug
// interface's UI manager, the audio graph and the video playback backend. Each subsystem installs
// its implementation here (a provider or factory), so the runtime links none of them; without
// one, the engine stage that needs it fails with its log line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/AudioGraph.h"

namespace lorimo {

namespace platform {
class Window;
}
class IRenderContext;
class IModelManager;
class IImageResourceManager;

// Three flag bytes and a name, passed on to the renderer untouched.
struct RenderContextSettings {
    bool flags[3] = {false, false, false};
    std::string name;
};

class IRenderSystem {
public:
    virtual bool Init(void* renderData) = 0;          // with the display backend
    virtual bool InitHeadless(void* renderData) = 0;  // with the null backend
    virtual void Shutdown() = 0;
    virtual void SuspendGraphics() = 0;
    virtual void ResumeGraphics() = 0;

    // What the engine view and the debug interface draw through (RenderServices.h); a render
    // system without them has no contexts, models or images.
    virtual IRenderContext* CreateRenderContext(platform::Window*, int32_t, int32_t, const RenderContextSettings&) {
        return nullptr;
    }
    virtual void DestroyRenderContext(IRenderContext*) {}
    virtual void BeginFrame() {}
    virtual void RunCaptureTasks() {}
    virtual void EndFrame() {}
    virtual double GetLastFrameDuration() { return 0; }
    virtual IModelManager* GetModelManager() { return nullptr; }
    virtual IImageResourceManager* GetImageResourceManager() { return nullptr; }

protected:
    ~IRenderSystem() = default;
};

// The process-wide render system (owned by the renderer).
void SetRenderSystemProvider(std::function<IRenderSystem*()> provider);
IRenderSystem* GetInstalledRenderSystem();

class IEngineUIManager {
public:
    virtual ~IEngineUIManager() = default;
    virtual bool Init() = 0;  // settings file, font texture, default context
    virtual void PrepareDefaultContext() = 0;
    virtual void Shutdown() = 0;
    virtual void ReloadGraphicsResources() = 0;
};
void SetUIManagerFactory(std::function<std::unique_ptr<IEngineUIManager>()> factory);
std::unique_ptr<IEngineUIManager> CreateInstalledUIManager();

class IVideoPlayer {
public:
    virtual ~IVideoPlayer() = default;
};

class IVideoPlaybackBackend {
public:
    virtual ~IVideoPlaybackBackend() = default;
    virtual void Update(double nowMs) = 0;  // loads one queued player a call
    virtual IVideoPlayer* CreatePlayer() = 0;
    virtual void DestroyPlayer(IVideoPlayer* player) = 0;
    virtual void ReloadGraphicsResources() = 0;
};
void SetVideoPlaybackBackendFactory(std::function<std::unique_ptr<IVideoPlaybackBackend>()> factory);
std::unique_ptr<IVideoPlaybackBackend> CreateInstalledVideoPlaybackBackend();

}  // namespace lorimo
