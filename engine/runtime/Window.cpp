#include "engine/runtime/Window.h"

#include "engine/runtime/GPUManager.h"

namespace lorimo::platform {
namespace {

class DefaultDelegate final : public WindowDelegate {
public:
    bool HandleInputEvent(Window&, const InputEvent&) override { return false; }
    void OnScreenChanged() override {}
};

DefaultDelegate& GetDefaultDelegate() {
    static DefaultDelegate instance;
    return instance;
}

IGPUManager* g_gpuManager = nullptr;

}  // namespace

Window::Window() : delegate_(&GetDefaultDelegate()) {}

void Window::SetDelegate(WindowDelegate* delegate) { delegate_ = delegate ? delegate : &GetDefaultDelegate(); }

void SetGPUManager(IGPUManager* manager) { g_gpuManager = manager; }

}  // namespace lorimo::platform

namespace lorimo {
platform::IGPUManager* GetGPUManager() { return platform::g_gpuManager; }
}  // namespace lorimo
