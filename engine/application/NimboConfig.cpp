#include "engine/application/NimboConfig.h"

#include <algorithm>

#include "foundation/Clock.h"
#include "foundation/Config.h"

namespace lorimo::nimbo {

void NimboConfig::ReadSettings(const Json::Value& config) {
    if (auto v = GetJsonMember<float>(config, "nimbo.video_frame_rate")) videoFrameRate = *v;
    if (auto v = GetJsonMember<bool>(config, "nimbo.enable_video_autoplay")) enableVideoAutoplay = *v;
    if (auto v = GetJsonMember<bool>(config, "nimbo.assets.use_cloudfront")) useCloudfront = *v;
    if (auto v = GetJsonMember<bool>(config, "nimbo.assets.force_https")) forceHttps = *v;
    if (auto v = GetJsonMember<bool>(config, "nimbo.assets.use_remote_library")) useRemoteLibrary = *v;
    if (auto v = GetJsonMember<std::string>(config, "nimbo.assets.remote_library_base_url")) remoteLibraryBaseUrl = *v;
    // A rate above the clock's resolution would make the interval 0 ticks and stall compositing.
    videoFrameRate = std::min(std::max(1.0f, videoFrameRate), float(GetMachTimebase()));
}

int64_t FrameIntervalTicks(float frameRate, int64_t ticksPerSecond) {
    if (!(frameRate >= 1)) frameRate = 1;
    const double interval = double(ticksPerSecond) / double(frameRate);
    return std::max<int64_t>(1, int64_t(interval));
}

}  // namespace lorimo::nimbo
