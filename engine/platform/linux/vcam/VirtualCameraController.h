#pragma once
// The common base of the Linux virtual camera outputs: the v4l2loopback node (kind 0) and the
// socket producer that feeds camera plug-ins through shared-memory surfaces (kind 1).

#include "engine/application/VirtualCamera.h"

namespace lorimo::nimbo::internal {

class VirtualCameraController : public IVirtualCameraController {};

}  // namespace lorimo::nimbo::internal
