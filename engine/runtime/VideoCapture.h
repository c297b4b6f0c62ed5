#pragma once
// The presenter's camera. An ISyncVideoCapture lists the cameras, opens one, chooses the camera
// format closest to the wanted picture size at 30 frames a second, and delivers every picture as
// a media frame to one stream listener, on its own capture thread. It watches for stalls
// (restarting the stream when pictures stop) and for a camera that goes away, and reports
// problems to a status listener on the main thread.
//
// Calling order: CreateVideoCapture; Init(streamListener); SetCaptureResolution; GetVideoCameras;
// StartVideoCamera(uid, statusListener); every frame CheckCameraConnected and IsCapturing;
// StopVideoCamera when the camera is switched off; StopCapture at shut-down. All of these run on
// the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/MediaFrame.h"

namespace lorimo {

struct VideoCameraInfo {
    std::string uid;          // the camera's unique identifier
    std::string displayName;  // its name for people
};

struct VideoCameraConfig {
    int32_t width = 0;
    int32_t height = 0;
    double framerate = 0;  // the highest frame rate of the camera format
};

// Statuses passed to IVideoCameraStatusListener::OnStatusChanged.
enum VideoCameraStatus : int32_t {
    VideoCameraStatusInvalidDevice = 0,  // no camera, or it could not be opened
    VideoCameraStatusInvalidConfig = 1,  // no usable format, or the picture size could not be set
    VideoCameraStatusDisconnected = 2,   // the camera went away while capturing
};

// Receives the camera's pictures and format changes on the capture thread; it must not wait for
// the main thread.
class ICameraStreamListener : public VideoPort {
public:
    virtual void OnVideoFormatChanged(const VideoFrameFormat& format) = 0;
    virtual void OnStreamStopped() = 0;

protected:
    ~ICameraStreamListener() = default;
};

class IVideoCameraStatusListener {
public:
    virtual ~IVideoCameraStatusListener() = default;
    virtual void OnStatusChanged(int32_t status) = 0;
};

class ISyncVideoCapture {
public:
    virtual ~ISyncVideoCapture() = default;
    // Appends one entry per camera (existing entries stay); returns 0.
    virtual int32_t GetVideoCameras(std::vector<VideoCameraInfo>& cameras) = 0;
    // Opens the camera with that identifier and starts capturing.
    virtual void StartVideoCamera(const std::string& uid, IVideoCameraStatusListener* statusListener) = 0;
    // Stops capturing, tells the stream listener and forgets the status listener.
    virtual void StopVideoCamera() = 0;
    // Prepares the capture and keeps the stream listener; must come before everything else.
    virtual bool Init(ICameraStreamListener* streamListener) = 0;
    // Stops capturing, keeping both listeners.
    virtual void StopCapture() = 0;
    // The stall and disconnect check, once per engine frame.
    virtual void CheckCameraConnected() = 0;
    // The picture size wanted from later StartVideoCamera calls (1920 x 1080 at first).
    virtual void SetCaptureResolution(int32_t width, int32_t height) = 0;
    // Whether a capture started successfully and has not been stopped since.
    virtual bool IsCapturing() = 0;
};

// The index of the configuration closest to the target: nearest frame rate first, then nearest
// height, then nearest width; among equals the last one wins. 0 for an empty list.
size_t FindBestCameraConfig(const std::vector<VideoCameraConfig>& configs, const VideoCameraConfig& target);

// The platform installs its capture here; CreateVideoCapture gives a new one (owned by the caller),
// or null when none is installed.
void SetVideoCaptureFactory(std::function<std::unique_ptr<ISyncVideoCapture>()> factory);
std::unique_ptr<ISyncVideoCapture> CreateVideoCapture();

}  // namespace lorimo
