#pragma once

// The engine application as the application sees it: one wrapper resolved from the dependency
// container, whose creation starts the engine. The shell reads whether the engine started and
// stops the document activity through it.

#include <memory>

namespace lorimo::bridge {

class LOVideoCameraController {
public:
    virtual ~LOVideoCameraController() = default;
    // Stops the camera picture.
    virtual void stopVideoCamera() = 0;
};

class LOVirtualCameraController {
public:
    virtual ~LOVirtualCameraController() = default;
    // The kind the engine was created with: 0 the socket producer, 1 the v4l2loopback output.
    virtual int virtualCameraType() const = 0;
    // Stops sending frames to the virtual camera.
    virtual void stopCast() = 0;
};

class LOVirtualBGController {
public:
    virtual ~LOVirtualBGController() = default;
    virtual void turnOffVirtualBackground() = 0;
};

class LOLorimoNimboApplicationProtocol {
public:
    virtual ~LOLorimoNimboApplicationProtocol() = default;
    // Whether the engine application initialised when the wrapper was created.
    virtual bool isInitialized() const = 0;
    // Closes the open document; nothing when none is open.
    virtual void closeDocument() = 0;
    virtual std::shared_ptr<LOVideoCameraController> getVideoCameraController() = 0;
    virtual std::shared_ptr<LOVirtualCameraController> getVirtualCameraController() = 0;
    virtual std::shared_ptr<LOVirtualBGController> getVirtualBGController() = 0;
};

}  // namespace lorimo::bridge
