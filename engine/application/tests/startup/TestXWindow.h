#pragma once
// A plain X11 window for the start-up test, kept apart from the test itself because Xlib's macros
// collide with GoogleTest's names.

#include <cstdint>

namespace lorimo::nimbo::startup {

struct TestXWindow {
    void* display = nullptr;  // null when no X display could be opened
    uint64_t window = 0;
};

TestXWindow OpenTestXWindow(int width, int height);
void CloseTestXWindow(TestXWindow& window);

}  // namespace lorimo::nimbo::startup
