#include "engine/viewer/session/EngineVersion.h"

// The build passes the commits the three parts were built from; a build outside a checkout has none.
#ifndef LORIMO_BUILD_CORE_ID
#define LORIMO_BUILD_CORE_ID "0000000000"
#endif
#ifndef LORIMO_BUILD_LDOM_ID
#define LORIMO_BUILD_LDOM_ID "00000000"
#endif
#ifndef LORIMO_BUILD_NIMBO_ID
#define LORIMO_BUILD_NIMBO_ID "0000000000"
#endif

namespace lorimo {

const EngineVersionInfo& GetEngineVersionString() {
    static const EngineVersionInfo info{
        "10.12.1",
        "core-" LORIMO_BUILD_CORE_ID ";ldom-" LORIMO_BUILD_LDOM_ID ";nimbo-" LORIMO_BUILD_NIMBO_ID,
    };
    return info;
}

}  // namespace lorimo
