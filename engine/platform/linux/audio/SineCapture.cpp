#include "engine/platform/linux/audio/SineCapture.h"

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace lorimo::platform {

bool SineCaptureDelegate::StartCapture(const std::string& deviceId) {
    if (deviceId != kTestToneInputDeviceId || format_.sampleRate <= 0) return false;
    StopCapture();
    running_.store(true);
    thread_ = std::thread([this] { Run(); });
    pthread_setname_np(thread_.native_handle(), "lorimo-testtone");
    return true;
}

void SineCaptureDelegate::StopCapture() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
}

void SineCaptureDelegate::Run() {
    const size_t block = size_t(format_.sampleRate / 100);
    const double step = 2.0 * std::numbers::pi * kTestToneFrequency / format_.sampleRate;
    std::vector<float> samples(block);
    uint64_t position = 0;
    auto next = std::chrono::steady_clock::now();
    while (running_.load()) {
        for (size_t i = 0; i < block; ++i)
            samples[i] = kTestToneAmplitude * float(std::sin(step * double((position + i) % size_t(format_.sampleRate))));
        position += block;
        slot_.Push(samples.data(), samples.data(), block);
        next += std::chrono::milliseconds(10);
        // A late generator skips ahead rather than catching up in a burst.
        auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        while (running_.load() && std::chrono::steady_clock::now() < next)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace lorimo::platform
