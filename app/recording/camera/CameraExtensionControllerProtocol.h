#pragma once

// The virtual camera device as the launch checks it: whether the device's kernel module is set up
// (asked away from the main thread) and whether its device node is there, and the setup module that
// guides the user when it is not.

#include <QWidget>

#include <functional>
#include <memory>

namespace lorimo::recording {

enum class CameraExtensionState { notInstalled, waitingForApproval, enabled, disabled, requiresRestart };

class CameraExtensionControllerProtocol {
public:
    virtual ~CameraExtensionControllerProtocol() = default;
    // Answers the current state; the answer may arrive on any thread.
    virtual void currentState(std::function<void(CameraExtensionState)> completion) = 0;
    // Whether the virtual camera device our application publishes to is present now.
    virtual bool isVirtualCameraDevicePresent() = 0;
};

class LorimoCameraSetupRouterDelegate {
public:
    virtual ~LorimoCameraSetupRouterDelegate() = default;
    // Told once, when the setup is finished.
    virtual void cameraSetupDidFinish() = 0;
};

class LorimoCameraSetupRouterProtocol {
public:
    virtual ~LorimoCameraSetupRouterProtocol() = default;
    virtual QWidget* viewController() = 0;
    virtual void setDelegate(std::weak_ptr<LorimoCameraSetupRouterDelegate> delegate) = 0;
    // Sets up the window the module is shown in (frameless, movable by its background, centred).
    virtual void configureWindow(QWidget* window) = 0;
};

// The camera selection module behind the Camera menu.
class CameraHandlerRouterProtocol {
public:
    virtual ~CameraHandlerRouterProtocol() = default;
    // How many cameras the engine can use now.
    virtual int cameraCount() = 0;
    // Makes the camera at a position of that list the current one.
    virtual void selectCamera(int index) = 0;
    // Logs the change, sets the engine camera's mirroring and stores the setting.
    virtual void setMirroring(bool mirrored) = 0;
    virtual void refreshCameraList() = 0;
};

}  // namespace lorimo::recording
