#include "engine/application/tests/startup/TestXWindow.h"

#include <X11/Xlib.h>

namespace lorimo::nimbo::startup {

TestXWindow OpenTestXWindow(int width, int height) {
    TestXWindow result;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return result;
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                                unsigned(height), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    result.display = display;
    result.window = uint64_t(window);
    return result;
}

void CloseTestXWindow(TestXWindow& window) {
    if (!window.display) return;
    Display* display = static_cast<Display*>(window.display);
    XDestroyWindow(display, ::Window(window.window));
    XCloseDisplay(display);
    window.display = nullptr;
}

}  // namespace lorimo::nimbo::startup
