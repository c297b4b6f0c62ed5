#include "engine/render/scene3d/Scene3DCaches.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/scene3d/Scene3DRenderer.h"

namespace lorimo::render {

namespace {

constexpr int32_t kLargestSide = 1 << 30;

// A pixel count as an int: negative and NaN give 0, huge values stop at 2^30.
int32_t PixelCount(double value) {
    if (!(value > 0)) return 0;
    return value >= double(kLargestSide) ? kLargestSide : int32_t(value);
}

}  // namespace

int32_t NextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < kLargestSide) p <<= 1;
    return p;
}

int32_t BlurTargetSide(float viewportWidth, float viewportHeight) {
    return NextPowerOfTwo(PixelCount(std::max(viewportWidth, viewportHeight)));
}

ShadowRenderSize ComputeShadowRenderSize(Float2 projected, int32_t side, const Box2f& shadowBox, float blurRadius,
                                         int32_t maxBoxWidth) {
    ShadowRenderSize size;
    double w = std::max(0.0f, projected.x), h = std::max(0.0f, projected.y);
    if ((w > side || h > side) && h > 0) {
        const double aspect = w / h;
        if (aspect > 1) {
            w = side;
            h = side / aspect;
        } else {
            w = aspect * side;
            h = side;
        }
    }
    const double boxWidth = shadowBox.GetWidth(), boxHeight = shadowBox.GetHeight();
    const double sigma = boxWidth > 0 && boxHeight > 0 ? std::min(w / boxWidth, h / boxHeight) * blurRadius : 0.0;
    const BlurKernel kernel = RenderSystem::ComputeBlurKernel(3, float(std::max(sigma, 0.0)), maxBoxWidth);
    size.lowerWidth = kernel.lowerWidth;
    size.upperWidth = kernel.upperWidth;
    size.lowerPasses = kernel.lowerPasses;
    size.downscale = kernel.scale;
    size.width = std::max(1, PixelCount(w / kernel.scale));
    size.height = std::max(1, PixelCount(h / kernel.scale));
    return size;
}

TSize<int> CachedShapeImageSize(const Box2f& outline, Float2 projected, float viewportWidth, float viewportHeight) {
    const double w = outline.GetWidth(), h = outline.GetHeight();
    if (!(w > 0) || !(h > 0)) return {0, 0};
    const double aspect = w / h;
    if (aspect > 1) {
        const int32_t a = std::max(64, std::min(NextPowerOfTwo(PixelCount(viewportWidth)),
                                                NextPowerOfTwo(PixelCount(projected.x))));
        return {a, std::max(1, PixelCount(a / aspect))};
    }
    const int32_t b = std::max(64, std::min(NextPowerOfTwo(PixelCount(viewportHeight)),
                                            NextPowerOfTwo(PixelCount(projected.y))));
    return {std::max(1, PixelCount(aspect * b)), b};
}

TSize<int> ObjectCacheSize(TSize<int> image) {
    return {NextPowerOfTwo(image.width), NextPowerOfTwo(image.height)};
}

Float2 ProjectedBoxSize(const Matrix4f& m, const Box2f& box, float viewportWidth, float viewportHeight) {
    const float xs[4] = {box.minX, box.maxX, box.maxX, box.minX};
    const float ys[4] = {box.minY, box.minY, box.maxY, box.maxY};
    double px[4], py[4];
    bool inFront[4];
    for (int i = 0; i < 4; ++i) {
        const double x = m[0] * xs[i] + m[4] * ys[i] + m[12];
        const double y = m[1] * xs[i] + m[5] * ys[i] + m[13];
        const double w = m[3] * xs[i] + m[7] * ys[i] + m[15];
        inFront[i] = w > 1e-9;
        // Normalised device units to pixels: the viewport spans 2 units in each direction.
        px[i] = inFront[i] ? x / w * 0.5 * viewportWidth : 0;
        py[i] = inFront[i] ? y / w * 0.5 * viewportHeight : 0;
    }
    auto edge = [&](int i, int j) {
        if (!inFront[i] || !inFront[j]) return 0.0;
        return std::hypot(px[j] - px[i], py[j] - py[i]);
    };
    return {float(std::max(edge(0, 1), edge(3, 2))), float(std::max(edge(0, 3), edge(1, 2)))};
}

// Until the shadow pictures and cached shape renders are made, cards show without them.
void CorvinRenderer::DrawCachedShape(Entity3D&, ShapeModelImpl&, const Scene3DViewParameters&, const PipelineSettings&) {}

void CorvinRenderer::RenderShadow(Entity3D&, const Scene3DViewParameters&, const PipelineSettings&) {}

void CorvinRenderer::EnsureBlurTargets(int32_t, int32_t) {}

}  // namespace lorimo::render
