#pragma once
// What a window framebuffer draws into: a surface of the windowing side (a native window through
// the graphics device, or a toolkit's GL widget) that can be made current, names the framebuffer
// it shows (0 for a native window's default framebuffer), knows its size and presents.
// Such framebuffers are bottom-up, as GL's own are.

#include <cstdint>
#include <memory>

#include "foundation/Size.h"

namespace lorimo::platform {
class Window;
}

namespace lorimo::render {

class IDrawSurface {
public:
    virtual ~IDrawSurface() = default;
    // Makes the device's context current on this surface; false when it cannot.
    virtual bool MakeCurrent() = 0;
    virtual uint32_t GetFramebuffer() = 0;
    // Pixels; 0 x 0 when unknown.
    virtual TSize<int> GetDrawableSize() = 0;
    // A negative swap interval keeps the surface's own.
    virtual bool Present(int32_t swapInterval) = 0;
};

// The native window's surface on the graphics device.
std::unique_ptr<IDrawSurface> MakeWindowDrawSurface(platform::Window& window);

}  // namespace lorimo::render
