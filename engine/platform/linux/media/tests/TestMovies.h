#pragma once
// Test movies made with libavcodec: colour bars (left half red, right half blue) with an optional
// sine tone, an optional display rotation, written as MPEG-4.

#include <cstdint>
#include <string>
#include <vector>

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

// One stretch of MP2 sound of its own format: a sine on each channel (0 Hz: silence; a mono
// segment carries the left tone).
struct SoundSegment {
    int32_t sampleRate = 48000;
    int32_t channels = 2;
    double seconds = 1.0;
    float leftHz = 1000;
    float rightHz = 1000;
};

// Sound whose format changes from one segment to the next, each segment coded by its own MP2
// encoder into the same stream: "mpegts" (an MPEG transport stream with a picture track, as a
// broadcast that switches programmes) or "mp2" (plain MPEG audio, as files joined end to end).
bool MakeSoundChangeMovie(const std::string& path, const std::string& container,
                          const std::vector<SoundSegment>& segments);

}  // namespace lorimo::platform::testing
