// Mutated small movies through the movie decoder: opening and probing, decoding pictures and
// sound (whose format may change from frame to frame), and a seek part-way.

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "engine/platform/linux/media/MovieDecoder.h"
#include "engine/runtime/PixelBuffer.h"
#include "foundation/Log.h"

using namespace lorimo;
using namespace lorimo::platform;

namespace {

// Every reading a second later than the one before: the decoder never waits for its clock.
std::atomic<int64_t> gNowMs{0};
double RacingClock() { return double(gNowMs.fetch_add(1000) + 1000); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    // The movie is a file, as the decoder opens it: an anonymous one in memory.
    const int fd = memfd_create("movie", MFD_CLOEXEC);
    if (fd < 0) return 0;
    for (size_t at = 0; at < size;) {
        const ssize_t n = write(fd, data + at, size - at);
        if (n <= 0) break;
        at += size_t(n);
    }
    std::string error;
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open("/proc/self/fd/" + std::to_string(fd), error, &RacingClock);
    if (decoder) {
        double sum = 0;
        decoder->Start([&sum](const float* left, const float* right, size_t n) {
            for (size_t i = 0; i < n; ++i) sum += double(left[i]) - double(right[i]);
        });
        decoder->Play();
        const int64_t seekTo = size > 0 ? int64_t(data[size / 2]) * 20 : 0;
        // A bounded number of rounds: a movie whose sound runs past its stated end waits for a
        // clock that stops at the end, and is let go of here.
        for (int round = 0; round < 400 && !decoder->HasFailed(); ++round) {
            if (PixelBuffer* picture = decoder->TakeDuePicture(true)) picture->Release();
            if (round == 20) decoder->Seek(seekTo);
            if (round > 20 && decoder->HasEnded()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        decoder->GetPositionMs();
        decoder.reset();
        (void)sum;
    }
    close(fd);
    return 0;
}
