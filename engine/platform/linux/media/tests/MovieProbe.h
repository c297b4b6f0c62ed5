#pragma once
// Test helpers: what a written movie holds, read back with libavformat and libavcodec.

#include <cstdint>
#include <string>
#include <vector>

namespace lorimo::platform::testing {

struct MovieInfo {
    bool opened = false;
    std::string videoCodec;  // "h264", "hevc", ...
    int32_t width = 0;
    int32_t height = 0;
    double frameRate = 0;               // average, from the stream
    std::vector<double> videoTimes;     // presentation time of every picture, seconds, in order
    std::string audioCodec;             // empty without sound
    int32_t sampleRate = 0;
    int32_t channels = 0;
    double audioDuration = 0;           // seconds of decoded sound
    double audioRms = 0;                // root mean square of every sample
    double audioPeak = 0;               // the largest magnitude of any sample
    std::vector<uint8_t> firstRGB;      // centre pixel of the first and last pictures
    std::vector<uint8_t> lastRGB;
};

MovieInfo ProbeMovie(const std::string& path);

}  // namespace lorimo::platform::testing
