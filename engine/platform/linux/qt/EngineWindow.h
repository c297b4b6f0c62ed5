#pragma once
// The Qt window the engine draws into and takes its input from. It is the engine's
// platform::Window (size in points, pixel scale, cursor, native X11 window for the graphics
// device) and turns Qt's mouse, wheel, pinch and key events into engine input events, which it
// hands to its delegate (the engine view). It owns the frame timer that paces the run loop's
// animation frames while the window is shown.

#include <QWindow>

#include <cstdint>

#include "engine/platform/linux/qt/QtRunLoop.h"
#include "engine/runtime/InputEvent.h"
#include "engine/runtime/Window.h"

namespace lorimo::platform {

class EngineWindow final : public QWindow, public Window {
public:
    explicit EngineWindow(QWindow* parent = nullptr);
    ~EngineWindow() override;

    WindowSize GetSize() override;
    float GetContentsScale() override;
    bool IsVisible() override;
    void SetCursor(int32_t cursorType) override;
    uint64_t GetNativeWindowId() override;

    FrameTimer& GetFrameTimer() { return frameTimer_; }
    // Gives the run loop this window's frame timer (and takes it back on destruction).
    void AttachRunLoop(QtRunLoop* runLoop);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    bool Deliver(const InputEvent& event);
    void FillPosition(InputEvent& record, const QPointF& position);
    void MouseButton(QMouseEvent* event, uint64_t kind, uint8_t clickCount);
    void Key(QKeyEvent* event, uint64_t kind);

    FrameTimer frameTimer_;
    QtRunLoop* runLoop_ = nullptr;
    QPointF lastMousePosition_;
    bool hasLastMousePosition_ = false;
};

}  // namespace lorimo::platform
