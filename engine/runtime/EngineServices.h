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
class GPUTexture;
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

// A movie player. Loading is queued and runs in the backend's Update; the load listeners hear the
// outcome once, on the main thread. Times are milliseconds.
class IVideoPlayer {
public:
    using LoadListener = std::function<void(IVideoPlayer* player, bool success)>;

    virtual ~IVideoPlayer() = default;
    virtual void QueueLoad(const std::string& path) = 0;
    // 0 when the listener was not kept: an empty one, or one called at once because the outcome is
    // already known.
    virtual int AddLoadListener(LoadListener listener) = 0;
    virtual void RemoveLoadListener(int id) = 0;
    virtual bool IsLoaded() = 0;
    virtual bool HasError() = 0;
    // Draws the picture of the current time into `destination` when there is a new one (or, with
    // `force`, also while paused); `flag` is handed on to the copy. True when it drew.
    virtual bool UpdateTexture(platform::GPUTexture* destination, bool flag, bool force) = 0;
    // The picture's size with the movie's orientation applied.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() = 0;
    virtual void SeekTo(int timeMs) = 0;
    virtual int GetCurrentTime() = 0;
    virtual bool IsAtEnd() = 0;
    virtual int GetDuration() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float GetVolume() = 0;
    // The movie's sound in the audio graph; null without a sound track or without the graph.
    virtual platform::AudioNode* GetAudioNode() = 0;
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
