#pragma once
// Test movies made with libavcodec: colour bars (left half red, right half blue) with an optional
// sine tone, an optional display rotation, written as MPEG-4.

#include <cstdint>
#include <string>

namespace lorimo::platform::testing {

struct TestMovieOptions {
    int32_t width = 64;
    int32_t height = 32;
    int32_t frameRate = 30;
    double seconds = 1.0;
    int32_t sampleRate = 48000;  // 0: no sound track
    float toneHz = 1000;
    float toneAmplitude = 0.5f;
    bool portrait = false;  // display matrix (0, 1, -1, 0): shown turned a quarter clockwise
};

// False when the movie could not be written.
bool MakeTestMovie(const std::string& path, const TestMovieOptions& options);

}  // namespace lorimo::platform::testing
