#pragma once
// The engine application's state and stages behind the LorimoNimboApplication facade: settings,
// audio, the recording session, the camera, the session working directories, the active window,
// the compositing context and its fixed-rate clock, usage counters and the frame-rate samples.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "engine/application/AppWindow.h"
#include "engine/application/NimboConfig.h"
#include "engine/application/TelemoLogger.h"
#include "engine/application/VideoCameraController.h"
#include "engine/application/VideoRecordingSession.h"
#include "engine/text/fonts/FontManager.h"
#include "engine/viewer/sound/AudioManager.h"
#include "foundation/Path.h"
#include "foundation/RunningStats.h"

namespace lorimo {
struct InputEvent;
namespace platform {
class Window;
}
}  // namespace lorimo

namespace lorimo::nimbo {
class ITelemoLogger;
class IVirtualCameraController;
}  // namespace lorimo::nimbo

namespace lorimo::nimbo::internal {

inline constexpr int32_t kOutputWidth = 1920;
inline constexpr int32_t kOutputHeight = 1080;
inline constexpr int kFpsRingSize = 16;

// The content size (w, h) fitted into the viewport and centred in it (integer arithmetic); a width
// or height below 1 becomes 1. A content size of 0 fills the viewport.
IntRect FitIntoViewport(const IntRect& viewport, int32_t w, int32_t h);

class LorimoNimboApplicationImpl {
public:
    // Machine-clock ticks (monotonic nanoseconds); tests inject their own.
    using TickClock = int64_t (*)();

    LorimoNimboApplicationImpl();
    ~LorimoNimboApplicationImpl();

    bool Init(platform::Window* window, const Path& resourcesDir, const Path& workingDirBase);
    void Shutdown();

    // Windows.
    IAppWindow* OpenWindow(std::unique_ptr<IAppWindow> window,
                           const std::function<void(IAppWindow& window, const Path& sessionDir)>& init);
    void CloseDocument();
    bool CreateSessionDirectory();
    // Deletes the session directories of windows that are gone, once no job may still use them.
    void RemoveOldSessionDirectories();
    IAppWindow* GetActiveWindow() const { return window_.get(); }
    // Where the numbered session working directories are made (an Init stage).
    void SetWorkingDirectoryBase(const Path& base) { workingDirBase_ = base; }
    const Path& GetSessionDirectory() const { return sessionDir_; }

    // Frame delegate work.
    bool HandleInput(const InputEvent& event);
    void Update(double time);
    void OnFrame();
    void Render(render::IRenderContext* screen, bool needsRedraw);
    void OnFrameEnd();
    void OnResize();
    void OnGraphicsRestored();

    CompositeResult CompositeFrame(render::IRenderContext& context, const IntRect& rect, int64_t dueTime);
    void CreateCompositingContext(int32_t width, int32_t height);
    void DestroyCompositingContext();
    render::IRenderContext* GetCompositingContext() const { return compositing_; }
    int64_t GetFrameClock() const;
    double GetAverageFPS() const;
    RenderingFpsStats TakeRenderingFpsStats();
    // The indicator's text and colour; false before the first sample.
    bool GetFPSIndicator(std::string& text, float rgba[4]) const;

    // Switches and settings.
    void ShouldShowWatermark(bool show);
    bool IsWatermarkShown() const { return watermarkShown_; }
    void StartRecordingSessionUsageStats();
    SessionUsageStats GetSessionUsageStats() const;
    void SetTelemoLogger(ITelemoLogger* logger);
    void SetViewport(const IntRect& viewport);
    const IntRect& GetViewport() const { return viewport_; }

    bool fpsIndicatorEnabled = false;
    bool followViewClock = false;
    bool allowMissingVirtualCamera = false;

    const NimboConfig& GetConfig() const { return config_; }
    NimboConfig& GetConfig() { return config_; }
    int64_t GetFrameInterval() const { return frameInterval_; }
    int64_t GetFrameDueTime() const { return frameDue_; }
    bool IsFrameComplete() const { return frameComplete_; }
    const IntRect& GetLastContentRect() const { return lastContentRect_; }
    common::AudioManager& GetAudioManager() { return audio_; }
    NimboVideoCameraController& GetCameraController() { return camera_; }
    VideoRecordingSessionBase* GetRecordingSession() { return recording_.get(); }
    FontManager& GetFontManager() { return fonts_; }
    SessionUsageCounters& GetUsageCounters() { return counters_; }

    // Test seams: the machine clock, the virtual camera output, the recording session.
    void SetTickClock(TickClock clock) { clock_ = clock; }
    void SetVirtualCameraOutput(IVirtualCameraController* output);
    void SetRecordingSession(std::unique_ptr<VideoRecordingSessionBase> session) { recording_ = std::move(session); }
    // Reads the settings and derives the frame interval (an Init stage).
    void ApplySettings(const Json::Value& config);

private:
    int64_t Now() const;
    bool IsRecording() const;
    void AddFpsSample(double rate);

    platform::Window* platformWindow_ = nullptr;
    NimboConfig config_;
    IntRect viewport_;
    int64_t frameDue_ = -1;
    int64_t frameInterval_ = 0;
    double lastUpdateTime_ = -1;
    IntRect lastContentRect_;
    bool frameComplete_ = false;
    common::AudioManager audio_;
    Path resourcesDir_;
    Path workingDirBase_;
    int32_t sessionCounter_ = 1;
    Path sessionDir_;
    std::vector<Path> oldSessionDirs_;
    std::unique_ptr<IAppWindow> window_;
    render::IRenderContext* compositing_ = nullptr;
    NimboVideoCameraController camera_;
    std::unique_ptr<VideoRecordingSessionBase> recording_;
    IVirtualCameraController* virtualCamera_ = nullptr;
    ITelemoLogger* logger_ = nullptr;
    SessionUsageCounters counters_;
    bool watermarkShown_ = false;
    FontManager fonts_;
    std::array<double, kFpsRingSize> fpsSamples_{};
    uint64_t fpsSampleCount_ = 0;
    RunningStats fpsStats_;
    TickClock clock_ = nullptr;
};

}  // namespace lorimo::nimbo::internal
