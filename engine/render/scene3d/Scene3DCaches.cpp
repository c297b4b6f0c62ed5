#include "engine/render/scene3d/Scene3DCaches.h"

#include <algorithm>
#include <cmath>

#include <cstring>

#include <glm/matrix.hpp>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderPipelines.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/ShapeLevels.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene3d/Scene3DRenderer.h"

namespace lorimo::render {

namespace {

constexpr int32_t kLargestSide = 1 << 30;

// A pixel count as an int: negative and NaN give 0, huge values stop at 2^30.
int32_t PixelCount(double value) {
    if (!(value > 0)) return 0;
    return value >= double(kLargestSide) ? kLargestSide : int32_t(value);
}

Matrix4f ToMatrix(const glm::dmat4& m) {
    Matrix4f out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[size_t(4 * c + r)] = float(m[c][r]);
    return out;
}

Matrix4f Multiply(const Matrix4f& a, const Matrix4f& b) {
    Matrix4f out{};
    RenderSystem::MultiplyMatrices(a.data(), b.data(), out.data());
    return out;
}

constexpr Matrix4f kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The colour block of the shadow quad: the picture's coverage in the shadow's colour.
struct ShadowColorBlock {
    float multiply[4];
    float add[4];
};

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

// ---- the renderer's cached pictures ----

void CorvinRenderer::EnsureBlurTargets(int32_t width, int32_t height) {
    if (!system_) return;
    if (blurTarget_ && auxBlurTarget_) {
        const TSize<int> size = blurTarget_->GetSize();
        if (size.width >= width && size.height >= height) return;
        // Only grow: a smaller viewport later keeps the larger targets.
        const TSize<int> grown{std::max(size.width, width), std::max(size.height, height)};
        blurTarget_->Resize(grown);
        auxBlurTarget_->Resize(grown);
        return;
    }
    if (blurTarget_) system_->DestroyRenderContext(blurTarget_);
    if (auxBlurTarget_) system_->DestroyRenderContext(auxBlurTarget_);
    blurTarget_ = static_cast<RenderContext*>(system_->CreateRenderContext("Blur helper", {width, height}, false));
    auxBlurTarget_ =
        static_cast<RenderContext*>(system_->CreateRenderContext("Aux. blur helper", {width, height}, false));
}

void CorvinRenderer::RenderShadow(Entity3D& entity, const Scene3DViewParameters& view,
                                  const PipelineSettings& settings) {
    if (!system_ || !settings_ || !currentList_) return;
    RenderImageCache* images = system_->GetRenderImageCache();
    if (!entity.shadowImage && images) entity.shadowImage = images->CreateImage(entity.ImageName("_shadow"), true, false);
    Image* image = entity.shadowImage;
    const Box2f box = entity.shadowBox;
    if (!image || !(box.GetWidth() > 0) || !(box.GetHeight() > 0) || !(entity.shadowScale > 0)) return;

    // The unit quad carried onto the shadow quad: the card's matrix, the shadow's translation,
    // then the shadow box's size.
    Matrix4f quad = Multiply(entity.viewProjectionModel, entity.shadowTransform);
    for (int r = 0; r < 4; ++r) {
        quad[size_t(r)] *= box.GetWidth();
        quad[size_t(4 + r)] *= box.GetHeight();
    }

    if (!image->GetTexture() || !entity.shadowImageValid) {
        const int32_t side = BlurTargetSide(view.viewportWidth, view.viewportHeight);
        EnsureBlurTargets(side, side);
        if (!blurTarget_ || !auxBlurTarget_ || !blurTarget_->GetCommands()) return;
        const float viewport[4] = {0, 0, view.viewportWidth, view.viewportHeight};
        const glm::dvec2 projected =
            ProjectedSize(entity.viewProjectionModel.data(), box.GetWidth(), box.GetHeight(), viewport);
        const ShadowRenderSize size = ComputeShadowRenderSize(Float2{float(projected.x), float(projected.y)}, side, box,
                                                              entity.shadowBlurRadius, settings_->maxBlurBoxWidth);

        if (!settings_->keepShadowSilhouettes) {
            // The card drawn flat into the blur target: the shadow box without its scale, so that
            // the blur's margin stays around the silhouette.
            RenderCommandList& list = *blurTarget_->GetCommands();
            const Box2f unscaled = box.ScaleAboutCenter(1.0f / entity.shadowScale);
            const Projection ortho = Projection::Orthographic(unscaled.minX, unscaled.maxX, unscaled.maxY,
                                                              unscaled.minY, -1, 1);
            Scene3DViewParameters flat;
            flat.viewportWidth = float(size.width);
            flat.viewportHeight = float(size.height);
            flat.viewProjection = ToMatrix(ortho.GetProjectionMatrix());
            flat.inverseViewProjection = ToMatrix(glm::inverse(ortho.GetProjectionMatrix()));
            flat.time = view.time;

            const Matrix4f transform = entity.transform, matrix = entity.viewProjectionModel;
            const float opacity = entity.opacity;
            const bool missing = contentMissing_, degraded = degraded_;
            RenderCommandList* current = currentList_;
            entity.transform = kIdentity;
            entity.opacity = 1.0f;
            entity.viewProjectionModel = flat.viewProjection;
            contentMissing_ = degraded_ = false;
            currentList_ = &list;
            RenderSystem::ClearToDefault(list);
            list.SetViewport(0, 0, size.width, size.height);
            DrawEntity(entity, flat, PipelineSettings{});
            const bool incomplete = contentMissing_ || degraded_;
            entity.transform = transform;
            entity.opacity = opacity;
            entity.viewProjectionModel = matrix;
            contentMissing_ = missing;
            degraded_ = degraded;
            currentList_ = current;

            if (incomplete) {
                // Not shown this frame; the frame counts as missing content so that the caller
                // draws again and the silhouette is tried once more.
                blurTarget_->ResetCommands();
                entity.shadowImageValid = false;
                contentMissing_ = true;
            } else {
                blurTarget_->Submit();
                entity.shadowImageValid = true;
            }
        }
        if (!entity.shadowImageValid) return;
        if (!settings_->noShadowBlur)
            system_->BlurBetweenContexts(*blurTarget_, *auxBlurTarget_, 0, 0, size.width, size.height,
                                         size.lowerPasses, 3, size.lowerWidth, size.upperWidth);
        GPUTexture* texture = image->CreateTexture(size.width, size.height, kTextureFormatRGBA8);
        if (texture && blurTarget_->GetFramebuffer())
            blurTarget_->GetFramebuffer()->CopyToTexture(*texture, 0, 0, size.width, size.height);
    }

    GPUTexture* texture = image->GetTexture();
    if (!texture) return;
    QuadVertexUniforms vertex{};
    std::memcpy(vertex.transform, quad.data(), sizeof vertex.transform);
    TextureTransform(Box2f(0, 0, 1, 1), 0, vertex);
    const ShadowColorBlock color{{1, 1, 1, entity.shadowOpacity * entity.opacity},
                                 {entity.shadowColour.r, entity.shadowColour.g, entity.shadowColour.b, 0}};
    system_->SetUniforms(*currentList_, &vertex, int32_t(sizeof vertex), &color, int32_t(sizeof color));
    // The picture's coverage only: the silhouette's own colours must not tint the shadow.
    system_->DrawTexturedQuad(*currentList_, kPipelineTexture2DAlpha, texture, settings);
}

void CorvinRenderer::DrawCachedShape(Entity3D& entity, ShapeModelImpl& shape, const Scene3DViewParameters& view,
                                     const PipelineSettings& settings) {
    if (!system_ || !settings_ || !currentList_) return;
    const Box2f outline = shape.GetBounds();
    if (!(outline.GetWidth() > 0) || !(outline.GetHeight() > 0)) return;
    const float viewport[4] = {0, 0, view.viewportWidth, view.viewportHeight};
    const glm::dvec2 projected =
        ProjectedSize(entity.viewProjectionModel.data(), outline.GetWidth(), outline.GetHeight(), viewport);
    const TSize<int> size = CachedShapeImageSize(outline, Float2{float(projected.x), float(projected.y)},
                                                 view.viewportWidth, view.viewportHeight);
    const TSize<int> cacheSize = ObjectCacheSize(size);
    if (!objectCache_) {
        objectCache_ = static_cast<RenderContext*>(system_->CreateRenderContext("AA object cache", cacheSize, true));
    } else {
        const TSize<int> have = objectCache_->GetSize();
        if (have.width < cacheSize.width || have.height < cacheSize.height) objectCache_->Resize(cacheSize);
    }
    RenderImageCache* images = system_->GetRenderImageCache();
    if (!entity.cachedRender && images)
        entity.cachedRender = images->CreateImage(entity.ImageName("_cached_render"), true, false);
    Image* image = entity.cachedRender;
    if (!image || !objectCache_ || !objectCache_->GetCommands()) return;

    const TSize<int> made = image->GetSize();
    const bool reuse = !settings_->alwaysRerenderCachedShapes && entity.cachedRenderValid && image->GetTexture() &&
                       made.width >= size.width && made.height >= size.height;
    if (!reuse) {
        RenderCommandList& list = *objectCache_->GetCommands();
        RenderSystem::ClearToDefault(list);
        list.SetViewport(0, 0, size.width, size.height);
        // The outline fills the picture, y pointing down.
        const Projection ortho =
            Projection::Orthographic(outline.minX, outline.maxX, outline.maxY, outline.minY, -1, 1);
        const bool changed = DrawShapeLevel(shape, list, ToMatrix(ortho.GetProjectionMatrix()),
                                            SelectShapeLevel(std::max(size.width, size.height)), Cxform{},
                                            PipelineSettings{});
        entity.cachedRenderValid = !changed;
        // Drawn at another level than wanted: the caller draws again until the wanted level is in.
        if (changed) degraded_ = true;
        objectCache_->Submit();
        GPUTexture* texture = image->CreateTexture(size.width, size.height, kTextureFormatRGBA8);
        if (texture && objectCache_->GetFramebuffer())
            objectCache_->GetFramebuffer()->CopyToTexture(*texture, 0, 0, size.width, size.height);
    }
    GPUTexture* texture = image->GetTexture();
    if (!texture) return;
    // A card over the outline showing the whole picture, with corner 0's colours and the
    // opacity; like shapes drawn directly, it takes no rounded corners from a crop.
    CardUniforms blocks =
        MakeCardUniforms(entity, view, outline, Float2{outline.GetWidth(), outline.GetHeight()},
                         settings.depth.writeEnabled != 0);
    const float whole[4] = {0, 0, 1, 1};
    std::memcpy(blocks.fragment.texOffsetScale, whole, sizeof whole);
    blocks.fragment.corner[0] = blocks.fragment.corner[1] = 0;
    blocks.vertex.edge[1] = blocks.vertex.edge[2] = 0;
    RenderCommandList& list = *currentList_;
    list.SetVertexUniforms(list.PushUniforms(&blocks.vertex, int32_t(sizeof blocks.vertex)));
    list.SetFragmentUniforms(list.PushUniforms(&blocks.fragment, int32_t(sizeof blocks.fragment)));
    system_->SetPipelineByIndex(list, kPipelineSpriteAA, settings);
    list.SetTexture(texture);
    system_->DrawMesh(list, PrimitiveType::Triangles, kMeshOutsetQuad, 6, 0, 0);
}

}  // namespace lorimo::render
