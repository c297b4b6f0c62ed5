#pragma once
// A shared screen or window fed into the engine: the application starts the engine window's
// screen-share session with the picture size, resizes it, and hands it every captured texture.
// Main thread.

#include <cstdint>

#include "engine/application/ScreenShareSession.h"

namespace lorimo::platform {
class GPUTexture;
}

namespace lorimo::bridge {

class LOScreenShareSessionProtocol {
public:
    virtual ~LOScreenShareSessionProtocol() = default;
    virtual bool hasStarted() = 0;
    // Sizes in points, cut to whole numbers; a size that does not fit a 32-bit integer is refused.
    virtual void startWithSize(double width, double height) = 0;
    virtual void resizeToSize(double width, double height) = 0;
    // The texture must live during the call (the engine copies it); `timestamp` is cut to an integer.
    virtual void updateTexture(platform::GPUTexture* texture, double timestamp) = 0;
    // Only a started session is stopped.
    virtual void stop() = 0;
};

class LOScreenShareSession final : public LOScreenShareSessionProtocol {
public:
    // initWithScreenShareSession:. A null session gives a wrapper that does nothing.
    explicit LOScreenShareSession(IScreenShareSession* session) : screenShareSession_(session) {}
    ~LOScreenShareSession() override { screenShareSession_ = nullptr; }

    bool hasStarted() override { return screenShareSession_ && screenShareSession_->HasStarted(); }
    void startWithSize(double width, double height) override;
    void resizeToSize(double width, double height) override;
    void updateTexture(platform::GPUTexture* texture, double timestamp) override;
    void stop() override;

    void reset() { screenShareSession_ = nullptr; }

    // The format a screen-share source announces: BGRA textures (tag 3) of that size, no fixed rate.
    static VideoFrameFormat MakeFormat(int32_t width, int32_t height);

private:
    IScreenShareSession* screenShareSession_;
};

}  // namespace lorimo::bridge
