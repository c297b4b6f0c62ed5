#include "bridge/LOScreenShareSession.h"

#include <cmath>
#include <limits>

#include "foundation/Log.h"

namespace lorimo::bridge {

namespace {

// Truncation towards zero; false for a value that has no 32-bit integer part (NaN, too large).
bool TruncateToInt32(double value, int32_t& out) {
    if (!std::isfinite(value)) return false;
    const double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<int32_t>::min()) || whole > double(std::numeric_limits<int32_t>::max()))
        return false;
    out = int32_t(whole);
    return true;
}

}  // namespace

VideoFrameFormat LOScreenShareSession::MakeFormat(int32_t width, int32_t height) {
    VideoFrameFormat format;
    format.pixelFormat = PixelFormat::BGRA8;
    format.storage = FrameStorage::Texture;
    format.tag = 3;
    format.size = {width, height};
    format.frameRateNumerator = 0;
    format.frameRateDenominator = 1;
    return format;
}

void LOScreenShareSession::startWithSize(double width, double height) {
    if (!screenShareSession_) return;
    int32_t w = 0;
    int32_t h = 0;
    if (!TruncateToInt32(width, w) || !TruncateToInt32(height, h)) {
        LogFormat(LOG_ERROR, "LOScreenShareSession::startWithSize: %g x %g is not a picture size", width, height);
        return;
    }
    screenShareSession_->Start(MakeFormat(w, h));
}

void LOScreenShareSession::resizeToSize(double width, double height) {
    if (!screenShareSession_) return;
    int32_t w = 0;
    int32_t h = 0;
    if (!TruncateToInt32(width, w) || !TruncateToInt32(height, h)) {
        LogFormat(LOG_ERROR, "LOScreenShareSession::resizeToSize: %g x %g is not a picture size", width, height);
        return;
    }
    screenShareSession_->ResizeVideo(w, h);
}

void LOScreenShareSession::updateTexture(platform::GPUTexture* texture, double timestamp) {
    if (!screenShareSession_) return;
    VideoPort* port = screenShareSession_->GetVideoPort();
    if (!port) return;  // not started: the frame is dropped
    // A time beyond what 64 bits hold is left at 0 rather than converted out of range.
    int64_t time = 0;
    if (std::isfinite(timestamp) && std::fabs(timestamp) < 9.2e18) time = int64_t(timestamp);
    IMediaFrame* frame = CreateTextureMediaFrame(texture);
    frame->SetTimestamp(time);
    port->OnVideoFrame(frame);
    frame->Release();
}

void LOScreenShareSession::stop() {
    if (screenShareSession_ && screenShareSession_->HasStarted()) screenShareSession_->Stop();
}

}  // namespace lorimo::bridge
