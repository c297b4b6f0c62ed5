#pragma once
// The presenter's physical camera as the engine application and the host see it: the capture
// backend's cameras without the application's own virtual camera, starting and stopping one, the
// mirroring flag, and telling the virtual camera output which camera the user prefers.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/VideoCapture.h"

namespace lorimo::nimbo {

class IVirtualCameraController;

// (unique id, name) of one camera.
using CameraList = std::vector<std::pair<std::string, std::string>>;

class IVideoCameraController {
public:
    virtual ~IVideoCameraController() = default;
    // Returns the capture backend's result.
    virtual int32_t ListCameras(CameraList& cameras) = 0;
    virtual void StartCamera(const std::string& uid, IVideoCameraStatusListener* listener) = 0;
    virtual void StopCamera() = 0;
    virtual void SetMirrored(bool mirrored) = 0;
    virtual bool IsMirrored() = 0;
    // Replaces the capture backend (the old one is deleted).
    virtual void SetVideoCapture(std::unique_ptr<ISyncVideoCapture> capture) = 0;
};

class NimboVideoCameraController final : public IVideoCameraController {
public:
    // Starts with the platform's capture (CreateVideoCapture); mirrored.
    NimboVideoCameraController();
    ~NimboVideoCameraController() override;

    int32_t ListCameras(CameraList& cameras) override;
    void StartCamera(const std::string& uid, IVideoCameraStatusListener* listener) override;
    void StopCamera() override;
    void SetMirrored(bool mirrored) override { mirrored_ = mirrored; }
    bool IsMirrored() override { return mirrored_; }
    void SetVideoCapture(std::unique_ptr<ISyncVideoCapture> capture) override;

    // Without a backend yet, takes the platform's (CreateVideoCapture). False without any, or when
    // the backend refuses the listener.
    bool Init(ICameraStreamListener* streamListener);
    void Stop();
    void CheckCameraConnected();
    void SetOutputSize(int32_t width, int32_t height);
    bool IsCaptureOn();
    void SetVirtualCameraController(IVirtualCameraController* output) { virtualCamera_ = output; }

private:
    std::unique_ptr<ISyncVideoCapture> capture_;
    IVirtualCameraController* virtualCamera_ = nullptr;
    bool mirrored_ = true;
};

}  // namespace lorimo::nimbo
