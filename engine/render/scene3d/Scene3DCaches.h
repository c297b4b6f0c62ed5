#pragma once
// Sizes of the pictures the 3D renderer keeps per entity (blurred drop shadows, cached shape
// renders) and of the offscreen contexts it draws them in. Pure arithmetic, so that the renderer
// and its tests agree on the numbers.
#include <cstdint>

#include "engine/render/scene3d/Scene3D.h"
#include "foundation/Size.h"

namespace lorimo::render {

// The smallest power of two not below n; 1 for n below 2 and at most 2^30.
int32_t NextPowerOfTwo(int32_t n);

// The side of the square blur targets for a viewport: the power of two covering its larger side.
int32_t BlurTargetSide(float viewportWidth, float viewportHeight);

// How a drop shadow's picture is made: its pixel size and the three-pass box blur over it.
struct ShadowRenderSize {
    int32_t width = 1;
    int32_t height = 1;
    int32_t lowerWidth = 1;   // box widths of the blur passes
    int32_t upperWidth = 3;
    int32_t lowerPasses = 0;  // passes with the lower width
    float downscale = 1;      // the picture is this many times smaller than on screen
};

// `projected`: the shadow box's size on screen in pixels, fitted into side x side keeping its
// aspect when larger; the blur's standard deviation is the blur radius in those pixels, and
// where its boxes would be wider than `maxBoxWidth` the picture is made smaller instead.
ShadowRenderSize ComputeShadowRenderSize(Float2 projected, int32_t side, const Box2f& shadowBox, float blurRadius,
                                         int32_t maxBoxWidth);

// The cached render of a shape: the longer side of the outline gets the power of two of its size
// on screen (at least 64, at most the viewport's power of two), the other side follows the
// outline's aspect. (0, 0) for an outline without area.
TSize<int> CachedShapeImageSize(const Box2f& outline, Float2 projected, float viewportWidth, float viewportHeight);

// The offscreen context a cached render of `image` pixels is drawn in.
TSize<int> ObjectCacheSize(TSize<int> image);

}  // namespace lorimo::render
