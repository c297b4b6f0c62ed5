#pragma once
// The presenter's physical camera for the application: the cameras to choose from (never the
// application's own virtual camera), starting and stopping one, mirroring, and the capture's
// status reports. Main thread; status reports arrive on it too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/LOError.h"
#include "engine/application/VideoCameraController.h"
#include "engine/application/VirtualCamera.h"
#include "engine/runtime/VideoCapture.h"

namespace lorimo::bridge {

inline constexpr const char* kLOVideoCameraErrorDomain = "LOVideoCameraErrorDomain";

class LOVideoCameraInfo {
public:
    explicit LOVideoCameraInfo(const VideoCameraInfo& info)
        : uid_(info.uid), deviceID_(info.uid), displayName_(info.displayName) {}
    // The engine's id of the camera, as given to startVideoCamera.
    std::string nativeID() const { return uid_; }
    const std::string& deviceID() const { return deviceID_; }
    const std::string& displayName() const { return displayName_; }

private:
    std::string uid_;
    std::string deviceID_;
    std::string displayName_;
};

class LOVideoCameraConfig {
public:
    explicit LOVideoCameraConfig(const VideoCameraConfig& config)
        : width_(config.width), height_(config.height), framerate_(config.framerate) {}
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    double framerate() const { return framerate_; }

private:
    int32_t width_;
    int32_t height_;
    double framerate_;
};

class LOEngineConstants {
public:
    // The id under which the application's virtual camera is known; on Linux it names the
    // v4l2loopback device, which the camera lists never offer.
    static std::string virtualCameraIdentifier() { return nimbo::kVirtualCameraPluginUid; }
};

class LOVideoCameraControllerProtocol;

class LOVideoCameraControllerDelegate {
public:
    virtual ~LOVideoCameraControllerDelegate() = default;
    // 0: the camera could not be opened; 1: it could not be configured; 2: it went away.
    virtual void videoCameraReceivedStatusEvent(LOVideoCameraControllerProtocol& videoCamera, int64_t status) = 0;
};

class LOVideoCameraControllerProtocol {
public:
    virtual ~LOVideoCameraControllerProtocol() = default;
    // Null with `error` set when the engine reports a listing failure it names.
    virtual std::optional<std::vector<std::shared_ptr<LOVideoCameraInfo>>> getVideoCameras(LOError* error) = 0;
    // Null starts with an empty id.
    virtual void startVideoCamera(std::shared_ptr<LOVideoCameraInfo> camera) = 0;
    virtual void stopVideoCamera() = 0;
    // The camera last started and not yet stopped or failed.
    virtual std::shared_ptr<LOVideoCameraInfo> currentVideoCameraInfo() const = 0;
    virtual bool isVideoCameraMirrored() = 0;
    virtual void setVideoCameraMirrored(bool mirrored) = 0;
    virtual std::shared_ptr<LOVideoCameraControllerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<LOVideoCameraControllerDelegate> delegate) = 0;
};

class LOVideoCameraStatusListener {
public:
    virtual ~LOVideoCameraStatusListener() = default;
    virtual void onVideoCameraStatusChanged(int32_t status) = 0;
};

// Given to the engine with every start; holds its wrapper weakly.
class VideoCameraStatusListenerImpl final : public IVideoCameraStatusListener {
public:
    explicit VideoCameraStatusListenerImpl(std::weak_ptr<LOVideoCameraStatusListener> wrapper)
        : wrapper_(std::move(wrapper)) {}
    void OnStatusChanged(int32_t status) override;

private:
    std::weak_ptr<LOVideoCameraStatusListener> wrapper_;
};

class LOVideoCameraController final : public LOVideoCameraControllerProtocol,
                                      public LOVideoCameraStatusListener,
                                      public std::enable_shared_from_this<LOVideoCameraController> {
public:
    // initWithVideoCameraController:. A null controller gives a wrapper that does nothing.
    static std::shared_ptr<LOVideoCameraController> create(nimbo::IVideoCameraController* controller);
    ~LOVideoCameraController() override = default;

    std::optional<std::vector<std::shared_ptr<LOVideoCameraInfo>>> getVideoCameras(LOError* error) override;
    void startVideoCamera(std::shared_ptr<LOVideoCameraInfo> camera) override;
    void stopVideoCamera() override;
    std::shared_ptr<LOVideoCameraInfo> currentVideoCameraInfo() const override { return currentVideoCameraInfo_; }
    bool isVideoCameraMirrored() override;
    void setVideoCameraMirrored(bool mirrored) override;
    std::shared_ptr<LOVideoCameraControllerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LOVideoCameraControllerDelegate> delegate) override { delegate_ = std::move(delegate); }

    // Stops the camera and forgets the engine controller; the current camera stays as it was.
    void reset();
    void onVideoCameraStatusChanged(int32_t status) override;

private:
    explicit LOVideoCameraController(nimbo::IVideoCameraController* controller) : videoCameraController_(controller) {}

    nimbo::IVideoCameraController* videoCameraController_;
    std::unique_ptr<VideoCameraStatusListenerImpl> videoCameraStatusListenerImpl_;
    std::weak_ptr<LOVideoCameraControllerDelegate> delegate_;
    std::shared_ptr<LOVideoCameraInfo> currentVideoCameraInfo_;
};

}  // namespace lorimo::bridge
