#pragma once
// A built-in camera that draws a test pattern (a bar moving across a grey field and the frame
// number) at its frame rate. It is listed after the real cameras, so machines without a camera
// can still show one, and it can be paused or unplugged to exercise stall and disconnect handling.

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/platform/linux/camera/CameraDevice.h"

namespace lorimo::platform {

inline constexpr const char* kSyntheticCameraUid = "lorimo-test-pattern";

class SyntheticCamera final : public CameraDevice {
public:
    // By default: 4:2:0 video-range pictures at 1920 x 1080, 1280 x 720 and 640 x 480, 30 fps.
    SyntheticCamera();
    explicit SyntheticCamera(std::vector<CameraFormat> formats);

    std::string GetUid() const override { return kSyntheticCameraUid; }
    std::string GetDisplayName() const override { return "Lorimo Test Pattern"; }
    std::vector<CameraFormat> GetFormats() override;
    bool IsConnected() override { return !state_->unplugged.load(); }
    std::unique_ptr<CameraSession> Open(std::string& error) override;

    // Controls, from any thread.
    void SetPaused(bool paused) { state_->paused.store(paused); }
    void Unplug() { state_->unplugged.store(true); }
    void Plug() { state_->unplugged.store(false); }
    // A camera that never settles on a size (each request gives a different one).
    void SetSizeUnsettled(bool unsettled) { state_->sizeUnsettled.store(unsettled); }
    int GetStartCount() const { return state_->starts.load(); }
    // How many times the camera was asked for a picture while paused. A count that grows after
    // SetPaused(true) means the capture has handled every picture the camera gave before.
    int GetPausedRequestCount() const { return state_->pausedRequests.load(); }
    uint32_t GetActivePixelFormat() const { return state_->activeFormat.load(); }
    double GetActiveFrameRate() const;

    struct State {
        std::mutex mutex;
        std::vector<CameraFormat> formats;
        double activeRate = 0;
        std::atomic<uint32_t> activeFormat{0};
        std::atomic<bool> paused{false}, unplugged{false}, sizeUnsettled{false};
        std::atomic<int> starts{0};
        std::atomic<int> pausedRequests{0};
    };

private:
    std::shared_ptr<State> state_;
};

// The process's test-pattern camera, as the default camera list offers it.
std::shared_ptr<SyntheticCamera> GetSyntheticCamera();

}  // namespace lorimo::platform
