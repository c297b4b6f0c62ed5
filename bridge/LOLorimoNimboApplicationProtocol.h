#pragma once

// The engine application as the application sees it: one wrapper resolved from the dependency
// container, whose creation starts the engine. The shell reads whether the engine started and
// stops the document activity through it; the camera, virtual-camera and virtual-background
// wrappers come from it.

#include <memory>

#include "bridge/LOVideoCameraController.h"
#include "bridge/LOVirtualBGController.h"
#include "bridge/LOVirtualCameraController.h"

namespace lorimo::bridge {

class LOLorimoNimboApplicationProtocol {
public:
    virtual ~LOLorimoNimboApplicationProtocol() = default;
    // Whether the engine application initialised when the wrapper was created.
    virtual bool isInitialized() const = 0;
    // Closes the open document; nothing when none is open.
    virtual void closeDocument() = 0;
    virtual std::shared_ptr<LOVideoCameraControllerProtocol> getVideoCameraController() = 0;
    virtual std::shared_ptr<LOVirtualCameraControllerProtocol> getVirtualCameraController() = 0;
    virtual std::shared_ptr<LOVirtualBGControllerProtocol> getVirtualBGController() = 0;
};

}  // namespace lorimo::bridge
