#pragma once
// The worker-thread side of animated GIF images. GIFInfoLoadJob reads only the structure of a
// file (canvas size, palettes, frame rectangles, timing, disposal and where each frame's data
// starts), skipping pixel data block by block; GIFImageLoadJob seeks straight to one frame and
// decodes its colour indices; GetGIFCanvasSizeJob reads the logical screen size for asset import.
// Each job touches only its input and its result.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/image/GIF.h"
#include "engine/image/ImageData.h"
#include "engine/runtime/Job.h"
#include "foundation/Path.h"

namespace lorimo::render {

using image::GIFDisposal;
using image::GIFFrameInfo;

struct GIFInfoLoadJobResult : image::GIFFileStructure {
    bool failed = true;
};

struct GIFInfoLoadJob {
    using Result = GIFInfoLoadJobResult;
    static constexpr const char* kName = "GIFInfoLoadJob";

    Path path;

    // Failed (logged, except for cancellation and unreadable record types) when the file cannot be
    // opened, is no GIF, is broken, has no frame, or has a canvas too large to allocate.
    static Result Execute(GIFInfoLoadJob input, const std::atomic<bool>& cancel);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

// The decoded indices of one frame: pixel format Gray, one byte a pixel, rows packed at the
// frame width (stride = width); null on failure.
struct GIFImageLoadJob {
    using Result = image::ImageDataPtr;
    static constexpr const char* kName = "GIFImageLoadJob";

    Path path;
    int64_t fileOffset = 0;

    static Result Execute(GIFImageLoadJob input);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

struct GetGIFCanvasSizeJobResult {
    bool failed = true;
    int32_t width = 1;
    int32_t height = 1;
};

struct GetGIFCanvasSizeJob {
    using Result = GetGIFCanvasSizeJobResult;
    static constexpr const char* kName = "GetGIFCanvasSizeJob";

    Path path;

    // (true, 1, 1) when the file cannot be opened or is no GIF.
    static Result Execute(GetGIFCanvasSizeJob input);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

}  // namespace lorimo::render
