#pragma once
// The one object through which the host drives the presentation engine. Init brings up the
// engine, its graphics and the application's own stages (settings, audio, recording session,
// compositing context, camera); the host then registers nothing else: the application is the
// engine view's frame delegate and composites the output picture at a fixed rate for the virtual
// camera, the recording and the screen. A thin facade over LorimoNimboApplicationImpl.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/application/AppWindow.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineView.h"
#include "foundation/Path.h"

namespace lorimo {
class ISyncVideoCapture;
namespace platform {
class IRunLoop;
class Window;
}  // namespace platform
}  // namespace lorimo

namespace lorimo::nimbo {

class ITelemoLogger;
class IVideoCameraController;
class IVideoRecordingSession;

namespace internal {
class LorimoNimboApplicationImpl;
}

class LorimoNimboApplication final : public EngineViewDelegate {
public:
    LorimoNimboApplication();
    ~LorimoNimboApplication() override;
    LorimoNimboApplication(const LorimoNimboApplication&) = delete;
    LorimoNimboApplication& operator=(const LorimoNimboApplication&) = delete;

    // Installs the Linux platform pieces (once per process), then Engine::Init, EngineView::Init
    // (graphics) and the application's own stages. On a failure after the engine came up, the
    // engine view and the engine are shut down again. `autoResize` is the engine view's option.
    bool Init(const EngineInitParams& params, platform::IRunLoop* runLoop, platform::Window* window,
              const Path& resourcesDir, const Path& workingDirBase, bool autoResize);
    // The application's shutdown (when initialised), then the engine view's and the engine's.
    void Stop();
    void Pause();
    void Resume();
    bool IsInitialized() const { return initialized_; }

    // Makes `window` the active window in a fresh numbered session working directory and
    // destroys the previous window. `init` prepares the window for that directory; when the
    // directory cannot be made the window is marked failed (36) instead. The window kinds' own
    // open operations are built on this.
    IAppWindow* OpenWindow(std::unique_ptr<IAppWindow> window,
                           const std::function<void(IAppWindow& window, const Path& sessionDir)>& init);
    void CloseDocument();

    IVideoCameraController* GetVideoCameraController();
    IVideoRecordingSession* GetVideoRecordingSession();
    void EnableFPSIndicator(bool enable);
    bool IsFPSIndicatorEnabled();
    void ShouldShowWatermark(bool show);
    bool IsWatermarkShown();
    void StartRecordingSessionUsageStats();
    SessionUsageStats GetSessionUsageStats();
    void SetTelemoLogger(ITelemoLogger* logger);
    void SetViewport(const IntRect& viewport);
    void SetFollowViewClock(bool follow);
    void SetAllowMissingVirtualCamera(bool allow);
    void SetVideoCapture(std::unique_ptr<ISyncVideoCapture> capture);
    bool IsFrameComplete();

    internal::LorimoNimboApplicationImpl& GetImpl() { return *impl_; }

    // EngineViewDelegate
    bool HandleInputEvent(const InputEvent& event) override;
    void Update(double frameClockSeconds) override;
    void PreRender() override;  // the fixed-rate compositing step
    void Render(platform::Window& window, lorimo::IRenderContext* context) override;
    void PostRender() override;  // the recorder delivers the frames queued during the frame
    void OnResize(platform::Window& window) override;
    void OnGraphicsRestored() override;
    void OnScreenChanged() override {}

private:
    bool initialized_ = false;
    std::unique_ptr<internal::LorimoNimboApplicationImpl> impl_;
};

}  // namespace lorimo::nimbo
