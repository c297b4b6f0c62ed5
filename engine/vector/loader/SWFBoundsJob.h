#pragma once
// The bounds of an SWF file's content for asset import: the whole file is loaded on a worker
// thread without content (nothing converted, nothing written) and the pixel bounds of its main
// timeline are answered, or the load's error code.

#include <cstdint>

#include "engine/runtime/Job.h"
#include "engine/vector/loader/SWFContent.h"
#include "foundation/Bounds.h"
#include "foundation/Path.h"

namespace lorimo::xvg {

struct SWFBoundsCalcJobResult {
    int32_t error = 0;  // SWFLoadError of the load; 0 when the file loaded
    Box2f bounds;       // pixels; empty when the load failed or nothing is drawn
};

// What a synchronous load produced: the error code, and the result when the code is 0.
struct SWFLoadOutcome {
    int32_t code = static_cast<int32_t>(SWFLoadError::Pending);
    SWFLoadResult result;

    static SWFLoadOutcome FromResult(SWFLoadResult result);
    bool HasValue() const { return code == 0; }
};

struct SWFBoundsCalcJob {
    using Result = SWFBoundsCalcJobResult;
    static constexpr const char* kName = "SWFBoundsCalcJob";

    Path path;  // the SWF file

    // Logs nothing itself: a file that cannot be loaded gives the loader's code and its log line.
    static Result Execute(SWFBoundsCalcJob input);
};

}  // namespace lorimo::xvg
