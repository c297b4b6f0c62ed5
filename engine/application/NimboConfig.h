#pragma once
// The engine application's settings, read once from the engine configuration's "nimbo." keys and
// lent by reference to windows, document sessions and the asset services. A key that is absent,
// null or of another type leaves its default.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace lorimo::nimbo {

struct NimboConfig {
    float videoFrameRate = 30;           // "nimbo.video_frame_rate", frames a second
    bool enableVideoAutoplay = false;    // "nimbo.enable_video_autoplay"
    bool useCloudfront = true;           // "nimbo.assets.use_cloudfront"
    bool forceHttps = true;              // "nimbo.assets.force_https"
    bool useRemoteLibrary = false;       // "nimbo.assets.use_remote_library"
    std::string remoteLibraryBaseUrl;    // "nimbo.assets.remote_library_base_url"

    // Reads the keys in the order above. The frame rate then lies between 1 and one frame a
    // clock tick, so the frame interval is never below one tick.
    void ReadSettings(const Json::Value& config);
};

// Ticks of the machine clock between output frames at that rate: ticks per second divided by the
// rate, truncated, and at least 1.
int64_t FrameIntervalTicks(float frameRate, int64_t ticksPerSecond);

}  // namespace lorimo::nimbo
