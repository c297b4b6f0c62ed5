#pragma once
// Level-of-detail choices of the canvas, as pure functions over what a model says of its levels:
// mip image levels by on-screen size and residency, shape and glyph levels by readiness, VIG
// levels by playability, and the switch between the glyph atlas and glyph shapes.

#include <cstdint>
#include <functional>

namespace lorimo::render {

// The level to draw and the level to ask for (-1: nothing).
struct LevelChoice {
    int32_t level = -1;
    int32_t request = -1;
    bool operator==(const LevelChoice&) const = default;
};

// Levels run from 0 (largest) to count - 1 (smallest). The smallest level whose size covers
// width x height, searched from the last level down to level 1; level 0 when none does.
int32_t ChooseLevelForSize(int32_t count, const std::function<void(int32_t, int32_t&, int32_t&)>& levelSize,
                           double width, double height);

// The desired level when resident, else the nearest larger one (desired - 1 down to 0), asking
// for the desired level; else the nearest smaller one (desired + 1 up), asking for the level one
// finer than it; else none and no request.
LevelChoice ChooseResidentLevel(int32_t desired, int32_t count, const std::function<bool(int32_t)>& resident);

// Shapes and glyphs: the wanted level when ready, else the first ready level above it (finer, up
// to count - 1), else below it (down to 0); -1 when none is.
int32_t FindReadyLevel(int32_t wanted, int32_t count, const std::function<bool(int32_t)>& ready);

// Animated VIG images: from the wanted level towards level 0 the first playable level; else the
// next smaller level when playable; else the last shown level when loaded; else the first loaded
// level from 0 up; else -1.
int32_t ChooseVIGLevel(int32_t wanted, int32_t count, int32_t lastShown, const std::function<bool(int32_t)>& playable,
                       const std::function<bool(int32_t)>& loaded);

// Text drawn as glyph shapes (true) or from the glyph atlas: mode 1 always shapes, mode 2 always
// the atlas, mode 0 shapes once the glyphs' pixel size exceeds what the atlas holds.
bool UseGlyphShapes(int32_t textMode, double pixelSize, double atlasLimit);

// A GIF frame is box-filtered when one texel covers less than half a pixel on either axis.
bool NeedsBoxFilter(double texelPixelsX, double texelPixelsY);

}  // namespace lorimo::render
