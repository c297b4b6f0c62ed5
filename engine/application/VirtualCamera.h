#pragma once
// The virtual camera output as the engine application uses it: composited frames go to it while
// casting, its consumers may ask for a frame size, and it publishes the physical camera the user
// prefers. The platform's output installs itself here; without one the application runs without
// a virtual camera (when that is allowed).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/application/AppWindow.h"

namespace lorimo::nimbo {

// The unique id under which the application's own virtual camera device is known (shared with
// the output that stands in for the camera extension), and the id its plug-in camera has.
inline constexpr const char* kVirtualCameraDeviceUid = "4C4F5249-4D4F-5643-414D-455854454E53";
inline constexpr const char* kVirtualCameraPluginUid = "com.lorimo.lorimovideo.virtualcamera";

struct ConsumerInfo {
    std::string path;
    int32_t processId = 0;
    bool compatible = true;
    bool operator==(const ConsumerInfo&) const = default;
};

struct FrameSize2 {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const FrameSize2&) const = default;
};

class IVirtualCameraEventListener {
public:
    virtual void OnConsumerListUpdated(const std::vector<ConsumerInfo>* consumers) = 0;
    virtual void OnProtocolMismatchDetected() = 0;

protected:
    ~IVirtualCameraEventListener() = default;
};

class IVirtualCameraController {
public:
    virtual ~IVirtualCameraController() = default;
    virtual bool Init(int32_t* reserved) = 0;
    virtual void Shutdown() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() = 0;
    virtual int32_t GetError() = 0;
    virtual std::vector<ConsumerInfo> GetConsumerList() = 0;
    virtual void SetEventListener(IVirtualCameraEventListener* listener) = 0;
    virtual bool InitStreaming() = 0;
    virtual void ShutdownStreaming() = 0;
    virtual void WriteFrame(render::IRenderContext& context, const IntRect& contentRect, int64_t time) = 0;
    virtual void RecreateGPUResources() = 0;
    virtual std::optional<FrameSize2> GetPreferredSize() = 0;
    virtual void SetPreferredCamera(const std::string& uid) = 0;
};

// The process's virtual camera output; null until the platform installs one. Not owned.
IVirtualCameraController* GetVirtualCameraController();
void SetVirtualCameraController(IVirtualCameraController* controller);

}  // namespace lorimo::nimbo
