#pragma once
// Shared set-up of the decoder fuzz targets: logging off, a modest image limit.

#include "engine/image/ImageData.h"
#include "foundation/Log.h"

namespace lorimo::image::fuzz {

inline void Setup() {
    static const bool done = [] {
        SetLogEnabled(false);
        SetMaxImageBytes(int64_t{64} << 20);
        return true;
    }();
    (void)done;
}

}  // namespace lorimo::image::fuzz
