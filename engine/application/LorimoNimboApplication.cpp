#include "engine/application/LorimoNimboApplication.h"

#include "engine/application/LorimoNimboApplicationImpl.h"
#include "engine/application/PlatformSetup.h"
#include "engine/render/RenderContext.h"
#include "foundation/Log.h"

namespace lorimo::nimbo {

using internal::LorimoNimboApplicationImpl;

LorimoNimboApplication::LorimoNimboApplication() : impl_(std::make_unique<LorimoNimboApplicationImpl>()) {}

LorimoNimboApplication::~LorimoNimboApplication() = default;

bool LorimoNimboApplication::Init(const EngineInitParams& params, platform::IRunLoop* runLoop,
                                  platform::Window* window, const Path& resourcesDir, const Path& workingDirBase,
                                  bool autoResize) {
    InstallPlatformOnce();
    if (!GetEngine().Init(params, runLoop)) {
        Log(LOG_ERROR, kLogChannel, "LorimoNimboApplication::Init: failed to initialize engine");
        return false;
    }
    StartPlatformServices();
    RenderContextSettings settings;
    settings.name = "Lorimo Video app window";
    bool ok = GetEngineView().Init(this, window, settings, &impl_->GetFontManager(), autoResize);
    if (!ok) {
        Log(LOG_ERROR, kLogChannel, "LorimoNimboApplication::Init: graphics initialization failed");
    } else if (!(ok = impl_->Init(window, resourcesDir, workingDirBase))) {
        Log(LOG_ERROR, kLogChannel, "LorimoNimboApplication::Init: impl init failed");
    }
    if (ok) {
        initialized_ = true;
        return true;
    }
    if (initialized_) {
        impl_->Shutdown();
        initialized_ = false;
    }
    GetEngineView().Shutdown();
    StopPlatformServices();
    GetEngine().Shutdown();
    return false;
}

void LorimoNimboApplication::Stop() {
    if (initialized_) {
        impl_->Shutdown();
        initialized_ = false;
    }
    GetEngineView().Shutdown();
    StopPlatformServices();
    GetEngine().Shutdown();
}

void LorimoNimboApplication::Pause() { GetEngineView().CancelAnimationFrame(); }

void LorimoNimboApplication::Resume() { GetEngineView().RequestAnimationFrame(); }

IAppWindow* LorimoNimboApplication::OpenWindow(
    std::unique_ptr<IAppWindow> window, const std::function<void(IAppWindow& window, const Path& sessionDir)>& init) {
    return impl_->OpenWindow(std::move(window), init);
}

void LorimoNimboApplication::CloseDocument() { impl_->CloseDocument(); }

IVideoCameraController* LorimoNimboApplication::GetVideoCameraController() { return &impl_->GetCameraController(); }

IVideoRecordingSession* LorimoNimboApplication::GetVideoRecordingSession() { return impl_->GetRecordingSession(); }

void LorimoNimboApplication::EnableFPSIndicator(bool enable) { impl_->fpsIndicatorEnabled = enable; }

bool LorimoNimboApplication::IsFPSIndicatorEnabled() { return impl_->fpsIndicatorEnabled; }

void LorimoNimboApplication::ShouldShowWatermark(bool show) { impl_->ShouldShowWatermark(show); }

bool LorimoNimboApplication::IsWatermarkShown() { return impl_->IsWatermarkShown(); }

void LorimoNimboApplication::StartRecordingSessionUsageStats() { impl_->StartRecordingSessionUsageStats(); }

SessionUsageStats LorimoNimboApplication::GetSessionUsageStats() { return impl_->GetSessionUsageStats(); }

void LorimoNimboApplication::SetTelemoLogger(ITelemoLogger* logger) { impl_->SetTelemoLogger(logger); }

void LorimoNimboApplication::SetViewport(const IntRect& viewport) { impl_->SetViewport(viewport); }

void LorimoNimboApplication::SetFollowViewClock(bool follow) { impl_->followViewClock = follow; }

void LorimoNimboApplication::SetAllowMissingVirtualCamera(bool allow) { impl_->allowMissingVirtualCamera = allow; }

void LorimoNimboApplication::SetVideoCapture(std::unique_ptr<ISyncVideoCapture> capture) {
    impl_->GetCameraController().SetVideoCapture(std::move(capture));
}

bool LorimoNimboApplication::IsFrameComplete() { return impl_->IsFrameComplete(); }

bool LorimoNimboApplication::HandleInputEvent(const InputEvent& event) { return impl_->HandleInput(event); }

void LorimoNimboApplication::Update(double frameClockSeconds) { impl_->Update(frameClockSeconds); }

void LorimoNimboApplication::PreRender() { impl_->OnFrame(); }

void LorimoNimboApplication::Render(platform::Window& window, lorimo::IRenderContext* context) {
    impl_->Render(dynamic_cast<render::IRenderContext*>(context), window.needsRedraw);
}

void LorimoNimboApplication::PostRender() { impl_->OnFrameEnd(); }

void LorimoNimboApplication::OnResize(platform::Window&) { impl_->OnResize(); }

void LorimoNimboApplication::OnGraphicsRestored() { impl_->OnGraphicsRestored(); }

}  // namespace lorimo::nimbo
