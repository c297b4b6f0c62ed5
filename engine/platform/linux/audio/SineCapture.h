#pragma once
// A built-in input device that plays a steady test tone: 440 Hz at a quarter of full scale on both
// channels, pushed in 10 ms blocks at the pace of the clock. Machines without a microphone or a
// sound server (and the tests) capture from it.

#include <atomic>
#include <thread>

#include "engine/platform/linux/audio/AudioNodes.h"

namespace lorimo::platform {

inline constexpr const char* kTestToneInputDeviceId = "lorimo-test-tone";
inline constexpr float kTestToneFrequency = 440.0f;
inline constexpr float kTestToneAmplitude = 0.25f;

class SineCaptureDelegate final : public AudioCaptureDelegate {
public:
    explicit SineCaptureDelegate(const AudioFormat& format) : format_(format) {}
    ~SineCaptureDelegate() override { StopCapture(); }
    bool StartCapture(const std::string& deviceId) override;
    void StopCapture() override;
    bool IsCaptureOn() const override { return running_.load(); }

private:
    void Run();

    AudioFormat format_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace lorimo::platform
