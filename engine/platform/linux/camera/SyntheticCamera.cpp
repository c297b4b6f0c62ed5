#include "engine/platform/linux/camera/SyntheticCamera.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace lorimo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// 3 x 5 pixel digits, one row per 3-bit group, top row first.
constexpr uint16_t kDigits[10] = {075557, 022222, 071747, 071717, 055711, 074717, 074757, 071111, 075757, 075717};

// Writes a luma value over columns [x0, x1) of one row, whatever the layout.
void SetLuma(PixelBuffer* p, int32_t y, int32_t x0, int32_t x1, uint8_t v) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, p->GetWidth());
    if (x0 >= x1 || y < 0 || y >= p->GetHeight()) return;
    const PixelBuffer::Plane* plane = p->GetPlane(0);
    uint8_t* row = p->GetPlaneBytes(0) + size_t(y) * size_t(plane->stride);
    switch (p->GetFormat()) {
        case kPixelFormatBGRA:
        case kPixelFormatRGBA:
            for (int32_t x = x0; x < x1; ++x) {
                std::memset(row + x * 4, v, 3);
                row[x * 4 + 3] = 255;
            }
            break;
        case kPixelFormat422PackedUYVY:
            for (int32_t x = x0; x < x1; ++x) row[x * 2 + 1] = v;
            break;
        case kPixelFormat422PackedYUYV:
        case kPixelFormat422PackedYUYVFull:
            for (int32_t x = x0; x < x1; ++x) row[x * 2] = v;
            break;
        default:  // planar and biplanar layouts: the first plane is luma
            std::memset(row + x0, v, size_t(x1 - x0));
            break;
    }
}

PixelBuffer* DrawPattern(uint32_t format, int32_t width, int32_t height, uint64_t frame) {
    PixelBuffer* p = PixelBuffer::Create(format, width, height);
    if (!p) return nullptr;
    p->SetMatrix(YCbCrMatrix::ITU_R_709_2);
    // Neutral chroma everywhere.
    for (int32_t i = 1; i < p->GetPlaneCount(); ++i) {
        const PixelBuffer::Plane* plane = p->GetPlane(i);
        std::memset(p->GetPlaneBytes(i), 128, size_t(plane->stride) * size_t(plane->height));
    }
    if (format == kPixelFormat422PackedUYVY || format == kPixelFormat422PackedYUYV ||
        format == kPixelFormat422PackedYUYVFull)
        std::memset(p->GetPlaneBytes(0), 128, size_t(p->GetPlane(0)->stride) * size_t(height));
    const int32_t barWidth = std::max(width / 16, 2);
    const int32_t barX = int32_t((frame * uint64_t(std::max(width / 60, 1))) % uint64_t(width));
    const int32_t scale = std::max(height / 60, 2);
    const std::string counter = std::to_string(frame);
    for (int32_t y = 0; y < height; ++y) {
        SetLuma(p, y, 0, width, 64);
        SetLuma(p, y, barX, barX + barWidth, 235);
        int32_t glyphRow = (y - scale) / scale;
        if (y < scale || glyphRow >= 5) continue;
        for (size_t d = 0; d < counter.size(); ++d) {
            uint16_t bits = kDigits[counter[d] - '0'];
            for (int32_t col = 0; col < 3; ++col) {
                if (!((bits >> ((4 - glyphRow) * 3 + (2 - col))) & 1)) continue;
                int32_t x = scale + int32_t(d) * 4 * scale + col * scale;
                SetLuma(p, y, x, x + scale, 235);
            }
        }
    }
    return p;
}

class SyntheticSession final : public CameraSession {
public:
    explicit SyntheticSession(std::shared_ptr<SyntheticCamera::State> state) : state_(std::move(state)) {
        std::lock_guard<std::mutex> guard(state_->mutex);
        if (!state_->formats.empty()) active_ = {state_->formats[0].width, state_->formats[0].height};
    }

    bool SetFormat(uint32_t pixelFormat, int32_t width, int32_t height, double frameRate) override {
        std::lock_guard<std::mutex> guard(state_->mutex);
        format_ = pixelFormat;
        rate_ = frameRate > 0 ? frameRate : 30.0;
        state_->activeFormat.store(pixelFormat);
        state_->activeRate = rate_;
        if (state_->sizeUnsettled.load()) {
            // Always a size other than the one asked for.
            active_ = {width + 2, height + 2};
            return true;
        }
        for (const CameraFormat& f : state_->formats) {
            if (f.width == width && f.height == height) {
                active_ = {width, height};
                return true;
            }
        }
        return false;
    }
    FrameSize GetActiveSize() override { return active_; }
    bool Start() override {
        if (state_->unplugged.load()) return false;
        state_->starts.fetch_add(1);
        next_ = Clock::now();
        return true;
    }
    void Stop() override {}

    CameraPicture NextPicture(int timeoutMs) override {
        CameraPicture result;
        if (state_->unplugged.load()) {
            result.deviceGone = true;
            return result;
        }
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (state_->paused.load()) {
            state_->pausedRequests.fetch_add(1);
            std::this_thread::sleep_until(deadline);
            return result;
        }
        if (next_ > deadline) {
            std::this_thread::sleep_until(deadline);
            return result;
        }
        std::this_thread::sleep_until(next_);
        auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate_));
        next_ += period;
        if (next_ < Clock::now()) next_ = Clock::now();
        result.picture = DrawPattern(format_, active_.width, active_.height, frame_++);
        return result;
    }

private:
    std::shared_ptr<SyntheticCamera::State> state_;
    uint32_t format_ = kPixelFormat420BiplanarVideo;
    double rate_ = 30.0;
    FrameSize active_;
    Clock::time_point next_;
    uint64_t frame_ = 0;
};

}  // namespace

SyntheticCamera::SyntheticCamera()
    : SyntheticCamera({{kPixelFormat420BiplanarVideo, 1920, 1080, 30.0},
                       {kPixelFormat420BiplanarVideo, 1280, 720, 30.0},
                       {kPixelFormat420BiplanarVideo, 640, 480, 30.0}}) {}

SyntheticCamera::SyntheticCamera(std::vector<CameraFormat> formats) : state_(std::make_shared<State>()) {
    state_->formats = std::move(formats);
}

std::vector<CameraFormat> SyntheticCamera::GetFormats() {
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->formats;
}

double SyntheticCamera::GetActiveFrameRate() const {
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->activeRate;
}

std::unique_ptr<CameraSession> SyntheticCamera::Open(std::string& error) {
    if (state_->unplugged.load()) {
        error = "the test pattern camera is unplugged";
        return nullptr;
    }
    return std::make_unique<SyntheticSession>(state_);
}

std::shared_ptr<SyntheticCamera> GetSyntheticCamera() {
    static std::shared_ptr<SyntheticCamera> camera = std::make_shared<SyntheticCamera>();
    return camera;
}

}  // namespace lorimo::platform
