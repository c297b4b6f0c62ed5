#pragma once
// Where the loopback virtual camera's frames go: a v4l2loopback node opened for output, with its
// format set and frames written whole with write(2). The controller reaches the node through this
// interface only, so tests put a fake in its place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SwsContext;

namespace lorimo::nimbo::internal {

struct LoopbackFormat {
    int32_t width = 1920;
    int32_t height = 1080;
    uint32_t fourcc = 0;  // a V4L2 pixel format
    double frameRate = 30;
};

class ILoopbackOutput {
public:
    virtual ~ILoopbackOutput() = default;
    // Opens the node and sets the output format and frame interval; false with the reason.
    virtual bool Open(const std::string& node, const LoopbackFormat& format, std::string& error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the node takes a frame now (polled for POLLOUT without waiting).
    virtual bool IsReadyForFrame() = 0;
    // One whole frame of the format's size.
    virtual bool Write(const uint8_t* bytes, size_t size, std::string& error) = 0;
};

// The real node: V4L2 ioctls and write(2), never blocking.
std::unique_ptr<ILoopbackOutput> CreateV4L2LoopbackOutput();

// Bytes of one frame in the format (YUYV: two a pixel); 0 for a layout we do not write.
size_t LoopbackFrameBytes(const LoopbackFormat& format);

// Converts BGRA pictures into the node's layout (libswscale, BT.601 video range, which V4L2's
// sRGB colorspace implies for YUV); keeps its scaler between frames.
class LoopbackFrameConverter {
public:
    LoopbackFrameConverter() = default;
    ~LoopbackFrameConverter();
    LoopbackFrameConverter(const LoopbackFrameConverter&) = delete;
    LoopbackFrameConverter& operator=(const LoopbackFrameConverter&) = delete;

    // `bgra` rows are `stride` bytes apart. False when the layout or the sizes do not fit.
    bool Convert(const uint8_t* bgra, int32_t stride, const LoopbackFormat& format, uint8_t* out, size_t outSize);

private:
    ::SwsContext* sws_ = nullptr;
};

}  // namespace lorimo::nimbo::internal
