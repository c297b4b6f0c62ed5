#pragma once
// The engine view binds the engine to one render window and drives its frames: each animation
// frame smooths the frame clock, runs the debug interface, lets the application update and
// render through its delegate, then spends the rest of the frame slot on finished jobs and
// scheduled operations, and asks for the next frame. Input from the window reaches the debug
// interface first, then the debug key bindings, then the delegate. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/runtime/InputEvent.h"
#include "engine/runtime/RenderServices.h"
#include "engine/runtime/Window.h"

namespace lorimo {

class UIContext;
class UIManager;
class MainDebugMenuUI;

class EngineViewDelegate {
public:
    virtual ~EngineViewDelegate() = default;
    virtual bool HandleInputEvent(const InputEvent& event) = 0;
    virtual void Update(double frameClockSeconds) = 0;
    virtual void PreRender() = 0;
    virtual void Render(platform::Window& window, IRenderContext* context) = 0;
    virtual void PostRender() = 0;
    virtual void OnResize(platform::Window& window) = 0;
    virtual void OnGraphicsRestored() = 0;
    virtual void OnScreenChanged() = 0;
};

// What the view needs of the engine. A view starts with the engine itself (GetEngineViewHost);
// tests install a fake with EngineView::SetHost.
class IEngineViewHost {
public:
    virtual bool InitGraphics(platform::Window* window, const RenderContextSettings& settings, void* renderData) = 0;
    virtual void ShutdownGraphics() = 0;
    // True when the device can be used; `restored` set when it came back in this call.
    virtual bool CheckGraphicsDevice(bool& restored) = 0;
    virtual void RunJobsAndOperations(double budgetMs) = 0;
    // One-shot animation frame requests (the scheduler's).
    virtual void RequestAnimationFrame(std::function<void()> callback) = 0;
    virtual void CancelAnimationFrame() = 0;
    virtual UIManager* GetUIManager() = 0;
    virtual IRenderSystem* GetRenderSystem() = 0;

protected:
    ~IEngineViewHost() = default;
};

// The last frame durations (seconds) over at most 30 frames and at most a quarter second.
class FrameDurationWindow {
public:
    void Add(float seconds);
    float Average() const { return count_ > 0 ? sum_ / float(count_) : 0.0f; }
    int32_t Count() const { return count_; }

private:
    void DropOldest();
    std::array<float, 30> samples_{};
    int32_t next_ = 0;
    int32_t count_ = 0;
    float sum_ = 0;
};

class IEngineView {
public:
    virtual ~IEngineView() = default;
    virtual double GetLastTickDuration() = 0;
    virtual bool Init(EngineViewDelegate* delegate, platform::Window* window, const RenderContextSettings& settings,
                      void* renderData, bool autoResize) = 0;
    virtual void Shutdown() = 0;
    virtual void CancelAnimationFrame() = 0;
    virtual void RequestAnimationFrame() = 0;
    virtual void OnAnimationFrame() = 0;
    virtual bool HandleInputEvent(const InputEvent& event) = 0;
    virtual void SetForceRedraw(bool force) = 0;
    virtual platform::Window* GetWindow() = 0;
    virtual void GetRenderSize(int32_t& width, int32_t& height) = 0;
    virtual double GetFrameClock() = 0;
    virtual MainDebugMenuUI* GetDebugMenu() = 0;
};

class EngineView final : public IEngineView, public platform::WindowDelegate {
public:
    static constexpr double kFrameSlotMs = 16.916666666666668;
    using Clock = double (*)();

    EngineView();
    ~EngineView() override;

    // The engine's services; must be set before Init.
    void SetHost(IEngineViewHost* host) { host_ = host; }
    // Milliseconds; the monotonic clock unless a test injects another.
    void SetClock(Clock clock) { clock_ = clock; }

    double GetLastTickDuration() override { return tickDuration_; }
    bool Init(EngineViewDelegate* delegate, platform::Window* window, const RenderContextSettings& settings,
              void* renderData, bool autoResize) override;
    void Shutdown() override;
    void CancelAnimationFrame() override;
    void RequestAnimationFrame() override;
    void OnAnimationFrame() override;
    bool HandleInputEvent(const InputEvent& event) override;
    void SetForceRedraw(bool force) override { forceRedraw_ = force; }
    platform::Window* GetWindow() override { return window_; }
    void GetRenderSize(int32_t& width, int32_t& height) override;
    double GetFrameClock() override { return frameClock_; }
    MainDebugMenuUI* GetDebugMenu() override { return debugMenu_.get(); }

    bool HandleInputEvent(platform::Window& window, const InputEvent& event) override;
    void OnScreenChanged() override;

    EngineViewDelegate* GetDelegate() const { return delegate_; }
    void SetDelegate(EngineViewDelegate* delegate) { delegate_ = delegate; }
    IRenderContext* GetRenderContext() const { return renderContext_; }

    // Frame statistics of the last frame, milliseconds.
    struct Stats {
        double previousFrameStart = -1;
        double frameStart = 0;
        double frameInterval = 0;
        double renderDuration = 0;
        double jobsDuration = 0;
        double updateDuration = 0;
        double debugUiDuration = 0;
        double frameToJobsEnd = 0;
        double tickDuration = 0;
        double lastJobsBudget = 0;
    };
    const Stats& GetStats() const { return stats_; }

private:
    void UpdateSize();
    void AdvanceFrameClock(double nowMs);
    void RenderFrame();

    EngineViewDelegate* delegate_ = nullptr;
    bool forceRedraw_ = true;
    bool autoResizeRenderTarget_ = true;
    platform::Window* window_ = nullptr;
    platform::WindowSize windowSize_;
    float pixelScale_ = 0;
    IRenderContext* renderContext_ = nullptr;
    double previousFrameTime_ = 0;
    double frameClock_ = 0;
    FrameDurationWindow durations_;
    Stats stats_;
    double tickDuration_ = 0;
    bool debugUiHadContent_ = false;
    UIContext* debugContext_ = nullptr;
    std::unique_ptr<MainDebugMenuUI> debugMenu_;
    IEngineViewHost* host_ = nullptr;
    Clock clock_;
};

// The one engine view of the process.
EngineView& GetEngineView();
// GetEngine() as the view's host.
IEngineViewHost& GetEngineViewHost();

}  // namespace lorimo
