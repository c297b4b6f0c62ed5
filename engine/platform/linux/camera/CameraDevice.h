#pragma once
// What the video capture needs of one camera: its identity, the formats it offers, whether it is
// still there, and a session that streams pictures. V4L2 devices and the built-in test-pattern
// camera both come in this shape.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/MediaFrame.h"
#include "engine/runtime/PixelBuffer.h"

namespace lorimo::platform {

struct CameraFormat {
    uint32_t pixelFormat = 0;  // a PixelBufferFormat code
    int32_t width = 0;
    int32_t height = 0;
    double maxFrameRate = 0;  // 0 when the camera states none
};

struct CameraPicture {
    PixelBuffer* picture = nullptr;  // one reference, handed to the caller
    bool deviceGone = false;         // the camera went away; nothing more will come
};

// An opened camera. Configured and started on the main thread; NextPicture runs on the capture
// thread while the session streams, and Stop comes only after that thread has ended.
class CameraSession {
public:
    virtual ~CameraSession() = default;
    // Asks for pictures of that layout and size; false when the camera refuses outright.
    virtual bool SetFormat(uint32_t pixelFormat, int32_t width, int32_t height, double frameRate) = 0;
    // The size the camera actually delivers.
    virtual FrameSize GetActiveSize() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Waits up to the time-out for the next picture.
    virtual CameraPicture NextPicture(int timeoutMs) = 0;
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    virtual std::string GetUid() const = 0;
    virtual std::string GetDisplayName() const = 0;
    virtual std::vector<CameraFormat> GetFormats() = 0;
    virtual bool IsConnected() = 0;
    // Null, with the reason, when the camera cannot be opened.
    virtual std::unique_ptr<CameraSession> Open(std::string& error) = 0;
};

using CameraDeviceList = std::vector<std::shared_ptr<CameraDevice>>;

}  // namespace lorimo::platform
