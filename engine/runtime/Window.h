#pragma once
// The engine's view of a window it draws into: its size in points, its pixel scale, the cursor it
// asks for, and the delegate (normally the engine view) that receives its input.

#include <cstdint>

namespace lorimo {
struct InputEvent;
}

namespace lorimo::platform {

class Window;

class WindowDelegate {
public:
    virtual bool HandleInputEvent(Window& window, const InputEvent& event) = 0;
    virtual void OnScreenChanged() = 0;

protected:
    ~WindowDelegate() = default;
};

// Cursor types a window can be asked for.
enum CursorType : int32_t { kCursorArrow = 0, kCursorPointingHand = 1, kCursorCrosshair = 2, kCursorOpenHand = 3, kCursorClosedHand = 4 };

struct WindowSize {
    float width = 0;
    float height = 0;
};

class Window {
public:
    Window();
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual WindowSize GetSize() = 0;        // points
    virtual float GetContentsScale() = 0;    // pixels per point
    virtual bool IsVisible() { return true; }
    // Null puts the default delegate back, which handles nothing.
    virtual void SetDelegate(WindowDelegate* delegate);
    virtual void SetCursor(int32_t cursorType) { cursorType_ = cursorType; }
    virtual int32_t GetCursor() { return cursorType_; }
    // The native X11 window the graphics device presents into; 0 for a window without one
    // (offscreen targets, tests).
    virtual uint64_t GetNativeWindowId() { return 0; }

    WindowDelegate* GetDelegate() const { return delegate_; }

    // Set by the engine view when the window must be drawn in the next frame.
    bool needsRedraw = true;

protected:
    int32_t cursorType_ = kCursorArrow;

private:
    WindowDelegate* delegate_;
};

}  // namespace lorimo::platform
