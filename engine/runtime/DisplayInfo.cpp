#include "engine/runtime/DisplayInfo.h"

namespace lorimo::platform {

DisplayInfo& GetDisplayInfo() {
    static DisplayInfo info;
    return info;
}

}  // namespace lorimo::platform
