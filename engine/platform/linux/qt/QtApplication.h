#pragma once
// A stand-alone host for the engine: one Qt application with one engine window whose frame timer
// paces the run loop, and an engine-side delegate that starts and stops the engine with it.
// The delivered application has its own shell; this one runs the engine on its own (the
// "lorimo-engine-shell" program, `make run`).

#include <memory>

#include "engine/platform/linux/qt/EngineWindow.h"
#include "engine/platform/linux/qt/QtRunLoop.h"

namespace lorimo::platform {

struct ApplicationSettings {
    int32_t width = 1280;
    int32_t height = 720;
};

struct DisplayInfo;

// The primary screen's size in pixels (points times the backing scale); 0 x 0 without a screen.
// The video memory is left as it is: Qt cannot tell it.
void FillDisplayInfo(DisplayInfo& info);

class ApplicationDelegate {
public:
    // False aborts the start; the application then ends with status 1.
    virtual bool Start() = 0;
    virtual void Stop() = 0;

protected:
    ~ApplicationDelegate() = default;
};

class Application {
public:
    virtual int Run(const ApplicationSettings& settings) = 0;
    virtual void Quit() = 0;
    virtual Window* GetWindow() = 0;
    virtual IRunLoop* GetRunLoop() = 0;

protected:
    ~Application() = default;
};

class QtApplication final : public Application {
public:
    QtApplication();
    ~QtApplication();

    void SetDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    // Builds the window, starts the delegate and runs Qt's event loop until the application quits
    // or its window is closed; 0 then, 1 when the delegate refused to start, -1 without a delegate.
    int Run(const ApplicationSettings& settings) override;
    void Quit() override;
    Window* GetWindow() override { return window_; }
    IRunLoop* GetRunLoop() override { return runLoop_.get(); }
    EngineWindow* GetEngineWindow() { return window_; }

private:
    ApplicationDelegate* delegate_ = nullptr;
    std::unique_ptr<QtRunLoop> runLoop_;
    EngineWindow* window_ = nullptr;
};

QtApplication& GetQtApplication();

}  // namespace lorimo::platform
