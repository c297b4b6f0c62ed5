#include "engine/runtime/VideoCapture.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace lorimo {

size_t FindBestCameraConfig(const std::vector<VideoCameraConfig>& configs, const VideoCameraConfig& target) {
    size_t best = 0;
    for (size_t i = 1; i < configs.size(); ++i) {
        const VideoCameraConfig& a = configs[i];
        const VideoCameraConfig& b = configs[best];
        float rateA = float(std::fabs(a.framerate - target.framerate));
        float rateB = float(std::fabs(b.framerate - target.framerate));
        // A NaN distance compares false both ways and so never replaces the best.
        if (rateA < rateB) {
            best = i;
            continue;
        }
        if (!(rateA == rateB)) continue;
        int64_t heightA = std::llabs(int64_t(a.height) - target.height);
        int64_t heightB = std::llabs(int64_t(b.height) - target.height);
        if (heightA != heightB) {
            if (heightA < heightB) best = i;
            continue;
        }
        if (std::llabs(int64_t(a.width) - target.width) <= std::llabs(int64_t(b.width) - target.width)) best = i;
    }
    return best;
}

namespace {
std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<std::unique_ptr<ISyncVideoCapture>()>& Factory() {
    static std::function<std::unique_ptr<ISyncVideoCapture>()> factory;
    return factory;
}
}  // namespace

void SetVideoCaptureFactory(std::function<std::unique_ptr<ISyncVideoCapture>()> factory) {
    std::lock_guard<std::mutex> guard(FactoryMutex());
    Factory() = std::move(factory);
}

std::unique_ptr<ISyncVideoCapture> CreateVideoCapture() {
    std::function<std::unique_ptr<ISyncVideoCapture>()> factory;
    {
        std::lock_guard<std::mutex> guard(FactoryMutex());
        factory = Factory();
    }
    return factory ? factory() : nullptr;
}

}  // namespace lorimo
