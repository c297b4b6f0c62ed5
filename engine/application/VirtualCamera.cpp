#include "engine/application/VirtualCamera.h"

#include <atomic>

namespace lorimo::nimbo {
namespace {
std::atomic<IVirtualCameraController*> g_virtualCamera{nullptr};
}

IVirtualCameraController* GetVirtualCameraController() { return g_virtualCamera.load(); }

void SetVirtualCameraController(IVirtualCameraController* controller) { g_virtualCamera.store(controller); }

}  // namespace lorimo::nimbo
