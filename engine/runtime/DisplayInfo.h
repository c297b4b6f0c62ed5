#pragma once
// What the platform layer knows of the display when it starts: the video memory of the graphics
// device in MB (0 when the platform cannot tell) and the main screen's size in pixels (0 x 0
// without a screen). Filled by the platform layer, read by the renderer's video-memory estimate.
// Main thread.

#include <cstdint>

namespace lorimo::platform {

struct DisplayInfo {
    int32_t videoMemoryMB = 0;
    int32_t screenPixelWidth = 0;
    int32_t screenPixelHeight = 0;
};

DisplayInfo& GetDisplayInfo();

}  // namespace lorimo::platform
