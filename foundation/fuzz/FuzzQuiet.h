#pragma once
// Shared set-up of the foundation fuzz targets: logging off once per process.

#include "foundation/Log.h"

namespace lorimo::fuzz {

inline void Quiet() {
    static const bool done = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)done;
}

}  // namespace lorimo::fuzz
