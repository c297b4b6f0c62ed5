#include "engine/platform/linux/media/MovieDecoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/linux/media/tests/TestMovies.h"
#include "engine/runtime/PixelBuffer.h"

namespace lorimo::platform {
namespace {

using testing::MakeSoundChangeMovie;
using testing::SoundSegment;

// A playback clock that races ahead: every reading is a second later than the one before, so the
// decoder never waits for the clock and a test does not wait for the movie to play.
std::atomic<int64_t> gRacingMs{0};
double RacingClock() { return double(gRacingMs.fetch_add(1000) + 1000); }

struct DecodedSound {
    bool opened = false;
    bool ended = false;
    MovieTrackInfo info;
    std::vector<float> left, right;
};

// Decodes the whole movie on the racing clock and keeps the sound the sink was given.
DecodedSound DecodeSound(const std::string& path) {
    DecodedSound result;
    std::string error;
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path, error, &RacingClock);
    if (!decoder) {
        ADD_FAILURE() << path << ": " << error;
        return result;
    }
    result.opened = true;
    result.info = decoder->GetInfo();
    std::mutex mutex;
    decoder->Start([&](const float* left, const float* right, size_t n) {
        std::lock_guard<std::mutex> guard(mutex);
        result.left.insert(result.left.end(), left, left + n);
        result.right.insert(result.right.end(), right, right + n);
    });
    decoder->Play();
    // Pictures are taken as they come, so the decoder always has room for the next. The limit
    // only stops a decoder that hangs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!decoder->HasEnded() && !decoder->HasFailed() && std::chrono::steady_clock::now() < giveUp) {
        if (PixelBuffer* picture = decoder->TakeDuePicture(true)) picture->Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.ended = decoder->HasEnded();
    decoder.reset();
    return result;
}

double Rms(const std::vector<float>& samples, size_t from, size_t count) {
    double squares = 0;
    for (size_t i = from; i < from + count; ++i) squares += double(samples[i]) * samples[i];
    return std::sqrt(squares / double(count));
}

int32_t Crossings(const std::vector<float>& samples, size_t from, size_t count) {
    int32_t crossings = 0;
    for (size_t i = from + 1; i < from + count; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings;
}

class MovieDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lorimo-decoder-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

// Sound whose layout, rate or sample format changes mid-stream is converted frame by frame into
// stereo at one rate: nothing crashes, no channel is lost, the length and the pitch stay.
TEST_F(MovieDecoderTest, SoundThatChangesFormatMidStreamKeepsItsChannelsLengthAndPitch) {
    struct Case {
        const char* name;
        const char* container;
        std::vector<SoundSegment> segments;
        // The RMS of the first segment's left channel; what the second holds: the RMS of each
        // channel, and on the right a 1 kHz tone. A 0.5 sine has an RMS of 0.35; mono sound goes
        // to both sides 3 dB down (0.25).
        double firstLeftRms, leftRms, rightRms;
    } cases[] = {
        {"a broadcast going from stereo to mono", "mpegts", {{48000, 2, 1, 1000, 1000}, {48000, 1, 1, 1000, 0}},
         0.35, 0.25, 0.25},
        {"joined files going from mono to stereo", "mp2", {{48000, 1, 1, 1000, 0}, {48000, 2, 1, 0, 1000}},
         0.25, 0, 0.35},
        {"joined files going from 48 kHz to 24 kHz", "mp2", {{48000, 2, 1, 1000, 1000}, {24000, 2, 1, 1000, 1000}},
         0.35, 0.35, 0.35},
        {"joined files going from 32 kHz mono to 44.1 kHz stereo", "mp2",
         {{32000, 1, 1, 1000, 0}, {44100, 2, 1, 0, 1000}}, 0.25, 0, 0.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("changing");
        ASSERT_TRUE(MakeSoundChangeMovie(path, c.container, c.segments));
        const DecodedSound sound = DecodeSound(path);
        ASSERT_TRUE(sound.opened);
        EXPECT_TRUE(sound.ended);
        ASSERT_TRUE(sound.info.hasAudio);
        // The sound comes at the rate the stream was opened with (probing may have met either
        // segment's), and keeps the length of both segments.
        const int32_t rate = sound.info.audioSampleRate;
        EXPECT_TRUE(rate == c.segments[0].sampleRate || rate == c.segments[1].sampleRate) << rate;
        double seconds = 0;
        for (const SoundSegment& segment : c.segments)
            seconds += std::floor(segment.seconds * segment.sampleRate / 1152) * 1152 / segment.sampleRate;
        EXPECT_NEAR(double(sound.left.size()), seconds * rate, 0.01 * rate);
        ASSERT_EQ(sound.left.size(), sound.right.size());
        ASSERT_GT(sound.left.size(), size_t(1.8 * rate));
        // A window of the second segment, clear of the change.
        const size_t from = size_t(1.2 * rate), count = size_t(0.5 * rate);
        EXPECT_NEAR(Rms(sound.left, from, count), c.leftRms, 0.06);
        EXPECT_NEAR(Rms(sound.right, from, count), c.rightRms, 0.06);
        const double expectedCrossings = 1000.0 * double(count) / (0.5 * rate);
        EXPECT_NEAR(Crossings(sound.right, from, count), expectedCrossings, 0.03 * expectedCrossings);
        // The first segment, for comparison.
        EXPECT_NEAR(Rms(sound.left, size_t(0.2 * rate), count), c.firstLeftRms, 0.06);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace lorimo::platform
