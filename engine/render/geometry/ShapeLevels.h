#pragma once
// The five levels of detail of shapes and glyph shapes: from which on-screen size (in pixels) a
// level is chosen, and how finely it flattens curves and strokes.

#include <cstdint>

namespace lorimo::render {

inline constexpr int32_t kShapeLevelCount = 5;

struct ShapeLevelParams {
    float minShapeSize;      // pixels
    float minGlyphSize;      // pixels
    double curveTolerance;   // radians of turn per flattened segment
    double strokePrecision;
};

// The row of a level clamped to 0..4.
const ShapeLevelParams& GetShapeLevelParams(int32_t level);
// The largest level whose minimum size is at most `size`; 0 for smaller sizes (and NaN).
int32_t SelectShapeLevel(double size);
int32_t SelectGlyphLevel(double size);

}  // namespace lorimo::render
