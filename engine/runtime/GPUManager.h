#pragma once
// The engine's view of the process's graphics device. The platform layer creates the device and
// installs it with SetGPUManager before Engine::InitGraphics; engine code reaches it through
// GetGPUManager (null when no platform installed one).

#include <string>

namespace lorimo::platform {

class Window;

struct GPUDeviceTraits {
    bool isIntel = false;
};

class IGPUManager {
public:
    // Called before Init with the window that will be drawn to (null for offscreen work) and the
    // three flag bytes of the render-context settings.
    virtual void Setup(Window* window, const bool options[3]) = 0;
    virtual bool Init(bool requestDedicatedGpu) = 0;
    virtual void Shutdown() = 0;
    virtual bool IsDeviceLost() = 0;
    virtual bool RestoreDevice() = 0;
    virtual void ReleaseDevice() = 0;
    virtual bool HasDevice() = 0;
    virtual const GPUDeviceTraits& GetDeviceTraits() = 0;
    virtual std::string GetDeviceDescription() = 0;

protected:
    ~IGPUManager() = default;
};

void SetGPUManager(IGPUManager* manager);

}  // namespace lorimo::platform

namespace lorimo {
platform::IGPUManager* GetGPUManager();
}  // namespace lorimo
