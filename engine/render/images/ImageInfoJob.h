#pragma once
// Reads the header of an image file on a worker thread, so that the caller learns a picture's
// size and format before importing it.

#include <cstdint>

#include "engine/image/ImageData.h"
#include "foundation/Path.h"

namespace lorimo::render {

struct GetImageInfoJobResult {
    uint8_t error = 1;  // 0 success, 1 failure
    image::ImageFileInfo info{};  // all zero on failure
};

struct GetImageInfoJob {
    using Result = GetImageInfoJobResult;
    static constexpr const char* kName = "GetImageInfoJob";

    Path path;

    // Logs an ERROR line naming the path when the header cannot be read.
    static Result Execute(GetImageInfoJob input);
};

}  // namespace lorimo::render
