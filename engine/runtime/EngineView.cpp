#include "engine/runtime/EngineView.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "engine/runtime/DebugKeyBindings.h"
#include "engine/runtime/DebugUI.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/KeyCodes.h"
#include "foundation/Clock.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

namespace lorimo {

// ---- frame durations ----

void FrameDurationWindow::DropOldest() {
    const int32_t oldest = (next_ - count_ + int32_t(samples_.size())) % int32_t(samples_.size());
    sum_ -= samples_[size_t(oldest)];
    --count_;
}

void FrameDurationWindow::Add(float seconds) {
    if (count_ == int32_t(samples_.size()) || sum_ >= 0.25f) {
        DropOldest();
        while (count_ > 0 && sum_ >= 0.25f) DropOldest();
    }
    if (count_ == 0) sum_ = 0;  // no drift from repeated subtraction
    samples_[size_t(next_)] = seconds;
    next_ = (next_ + 1) % int32_t(samples_.size());
    ++count_;
    sum_ += seconds;
}

// ---- the engine as the view's host ----

namespace {

class EngineHost final : public IEngineViewHost {
public:
    bool InitGraphics(platform::Window* window, const RenderContextSettings& settings, void* renderData) override {
        return GetEngine().InitGraphics(window, settings, renderData);
    }
    void ShutdownGraphics() override { GetEngine().ShutdownGraphics(); }
    bool CheckGraphicsDevice(bool& restored) override { return GetEngine().CheckGraphicsDevice(restored); }
    void RunJobsAndOperations(double budgetMs) override { GetEngine().RunJobsAndOperations(budgetMs); }
    void RequestAnimationFrame(std::function<void()> callback) override {
        GetEngine().GetScheduler().RequestAnimationFrame(std::move(callback));
    }
    void CancelAnimationFrame() override { GetEngine().GetScheduler().CancelAnimationFrame(); }
    UIManager* GetUIManager() override { return GetDebugUIManager(); }
    IRenderSystem* GetRenderSystem() override { return GetInstalledRenderSystem(); }
};

}  // namespace

IEngineViewHost& GetEngineViewHost() {
    static EngineHost host;
    return host;
}

// ---- view ----

EngineView::EngineView() : host_(&GetEngineViewHost()), clock_(&GetMonotonicTimeMs) {}

EngineView::~EngineView() = default;

EngineView& GetEngineView() {
    static EngineView view;
    return view;
}

bool EngineView::Init(EngineViewDelegate* delegate, platform::Window* window, const RenderContextSettings& settings,
                      void* renderData, bool autoResize) {
    LogMessage(LOG_INFO, kLogChannel, "======== EngineView::Init ========");
    if (!host_) {
        LogMessage(LOG_ERROR, kLogChannel, "EngineView::Init: no engine to run with");
        return false;
    }
    delegate_ = delegate;
    window_ = window;
    if (window_) window_->SetDelegate(this);
    autoResizeRenderTarget_ = autoResize;

    if (!host_->InitGraphics(window, settings, renderData)) return false;

    const platform::WindowSize size = window_ ? window_->GetSize() : platform::WindowSize{};
    const float scale = window_ ? window_->GetContentsScale() : 1.0f;
    const int32_t width = int32_t(size.width * scale), height = int32_t(size.height * scale);
    IRenderSystem* renderSystem = host_->GetRenderSystem();
    renderContext_ = renderSystem ? renderSystem->CreateRenderContext(window, width, height, settings) : nullptr;
    if (!renderContext_) {
        LogMessage(LOG_ERROR, kLogChannel, "EngineView::Init: no render context");
        Shutdown();
        return false;
    }
    windowSize_ = size;
    int32_t contextWidth = 0, contextHeight = 0;
    renderContext_->GetSize(contextWidth, contextHeight);
    pixelScale_ = size.width > 0 ? float(contextWidth) / size.width : 1.0f;
    renderContext_->SetContentScale(pixelScale_);

    UIManager* uiManager = host_->GetUIManager();
    debugContext_ = uiManager ? uiManager->GetDefaultContext() : nullptr;

    const bool bindings =
        GetJsonMember<bool>(GetEngineConfig(), "core.engine.input.enable_debug_key_bindings").value_or(true);
    debugMenu_.reset();
    debugMenu_ = std::make_unique<MainDebugMenuUI>(bindings, int32_t(kKeyF1));

    RequestAnimationFrame();
    return true;
}

void EngineView::Shutdown() {
    LogMessage(LOG_INFO, kLogChannel, "======== EngineView::Shutdown ========");
    debugMenu_.reset();
    if (renderContext_) {
        if (IRenderSystem* renderSystem = host_ ? host_->GetRenderSystem() : nullptr)
            renderSystem->DestroyRenderContext(renderContext_);
        renderContext_ = nullptr;
    }
    if (window_) {
        CancelAnimationFrame();
        window_->SetDelegate(nullptr);
        window_ = nullptr;
    }
    debugContext_ = nullptr;
    if (host_) host_->ShutdownGraphics();
}

void EngineView::CancelAnimationFrame() {
    if (host_) host_->CancelAnimationFrame();
}

void EngineView::RequestAnimationFrame() {
    if (host_) host_->RequestAnimationFrame([this] { OnAnimationFrame(); });
}

void EngineView::GetRenderSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if (renderContext_) renderContext_->GetSize(width, height);
}

void EngineView::UpdateSize() {
    const platform::WindowSize size = window_->GetSize();
    if (autoResizeRenderTarget_) {
        const float scale = window_->GetContentsScale();
        const int32_t width = int32_t(size.width * scale), height = int32_t(size.height * scale);
        int32_t currentWidth = 0, currentHeight = 0;
        renderContext_->GetSize(currentWidth, currentHeight);
        if (width != currentWidth || height != currentHeight) {
            renderContext_->Resize(width, height);
            window_->needsRedraw = true;
        }
    }
    int32_t contextWidth = 0, contextHeight = 0;
    renderContext_->GetSize(contextWidth, contextHeight);
    // A window of no width has no meaningful scale; keep the last one.
    const float scale = size.width > 0 ? float(contextWidth) / size.width : pixelScale_;
    if (scale != renderContext_->GetContentScale()) renderContext_->SetContentScale(scale);
    if (size.width != windowSize_.width || size.height != windowSize_.height || scale != pixelScale_) {
        windowSize_ = size;
        pixelScale_ = scale;
        if (delegate_) delegate_->OnResize(*window_);
    }
}

void EngineView::AdvanceFrameClock(double nowMs) {
    const double s = nowMs / 1000.0;
    durations_.Add(float(s - previousFrameTime_));
    previousFrameTime_ = s;
    if (frameClock_ == 0) {
        frameClock_ = s;
        return;
    }
    const double a = durations_.Average();
    double predicted = frameClock_ + a;
    if (a > 0) {
        // Pulled 1 % of the way toward real time, never more than 1.5 frames away from it.
        const double x = std::clamp((predicted - s) / a * 0.99, -1.5, 1.5);
        predicted = s + x * a;
    }
    frameClock_ = std::max(predicted, frameClock_);
}

void EngineView::OnAnimationFrame() {
    std::fesetenv(FE_DFL_ENV);
    const double start = clock_();
    if (window_ && renderContext_ && window_->IsVisible()) UpdateSize();

    AdvanceFrameClock(start);

    stats_.frameStart = start;
    stats_.frameInterval = stats_.previousFrameStart == -1 ? 0 : start - stats_.previousFrameStart;
    stats_.previousFrameStart = start;
    IRenderSystem* renderSystem = host_ ? host_->GetRenderSystem() : nullptr;
    stats_.renderDuration = renderSystem ? renderSystem->GetLastFrameDuration() : 0;

    double t = clock_();
    if (debugContext_) {
        debugContext_->SetDisplaySize(windowSize_.width, windowSize_.height);
        debugContext_->SetDisplayScale(renderContext_ ? renderContext_->GetContentScale() : 1.0f);
        debugContext_->Update();
        const bool hasContent = !debugContext_->GetUIModel().IsEmpty();
        // Drawn while it has content, and once more after, so that its last picture goes away.
        if ((hasContent || debugUiHadContent_) && window_) window_->needsRedraw = true;
        debugUiHadContent_ = hasContent;
    }
    stats_.debugUiDuration = clock_() - t;

    t = clock_();
    if (delegate_) delegate_->Update(frameClock_);
    stats_.updateDuration = clock_() - t;

    RenderFrame();
    if (delegate_) delegate_->PostRender();

    const double elapsed = clock_() - start;
    const double slotEnd = std::ceil(elapsed / kFrameSlotMs) * kFrameSlotMs;
    const double budget = std::trunc(slotEnd) - elapsed;
    stats_.lastJobsBudget = budget;
    t = clock_();
    if (host_) host_->RunJobsAndOperations(budget);
    stats_.jobsDuration = clock_() - t;
    stats_.frameToJobsEnd = clock_() - start;

    RequestAnimationFrame();
    tickDuration_ = clock_() - start;
    stats_.tickDuration = tickDuration_;
}

void EngineView::RenderFrame() {
    bool restored = false;
    if (!host_ || !host_->CheckGraphicsDevice(restored)) return;
    if (restored) {
        if (delegate_) delegate_->OnGraphicsRestored();
        if (window_) window_->needsRedraw = true;
    }
    IRenderSystem* renderSystem = host_->GetRenderSystem();
    if (!renderSystem) return;
    renderSystem->BeginFrame();
    renderSystem->RunCaptureTasks();
    if (delegate_) delegate_->PreRender();
    if (window_ && renderContext_ && window_->IsVisible() && (forceRedraw_ || window_->needsRedraw)) {
        if (delegate_) delegate_->Render(*window_, renderContext_);
        if (debugContext_) renderContext_->DrawUIModel(debugContext_->GetUIModel());
        renderContext_->FinishFrame();
        renderContext_->Submit();
        renderContext_->Present();
        window_->needsRedraw = false;
    }
    renderSystem->EndFrame();
}

bool EngineView::HandleInputEvent(const InputEvent& event) {
    return window_ ? HandleInputEvent(*window_, event) : false;
}

bool EngineView::HandleInputEvent(platform::Window& window, const InputEvent& event) {
    if (debugContext_ && debugContext_->HandleInputEvent(event)) {
        window.needsRedraw = true;
        return true;
    }
    if (event.type == kInputKeyDown && event.key.repeat == 0 &&
        DispatchDebugKeyBinding(int32_t(event.key.keyCode))) {
        window.needsRedraw = true;
        return true;
    }
    return delegate_ ? delegate_->HandleInputEvent(event) : false;
}

void EngineView::OnScreenChanged() {
    if (delegate_) delegate_->OnScreenChanged();
}

}  // namespace lorimo
