// The canvas's image drawing: textured quads with the entity colour, still images through their
// render image, mip images at the best resident level, animated GIF and VIG images with their
// clocks and information overlays, and the loading placeholder.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/StaticImage.h"
#include "engine/render/images/VIGImage.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/CanvasDrawingSupport.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/LevelChoice.h"

namespace lorimo::render {
namespace {


// Debug tints of levels drawn coarser than wanted, by how many levels coarser.
constexpr float kLevelTints[5][3] = {{1, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0.5f, 0}, {1, 0, 0}};


// The view box in the entity's local coordinates.
Box2f LocalViewBox(EntityImpl& entity, const ViewTransform& view) {
    return InverseTransformBox(entity.GetWorldTransform().Data(), view.viewBox);
}

}  // namespace

void CanvasRenderer::DrawImageQuad(EntityImpl& entity, const float quadMatrix[16], GPUTexture* texture,
                                   const Box2f& textureRect) {
    if (!commands_ || !texture) return;
    QuadVertexUniforms vertex{};
    std::memcpy(vertex.transform, quadMatrix, sizeof vertex.transform);
    TextureTransform(textureRect, 0, vertex);
    const ColorBlock color = ColorBlockOf(GetEntityColor(entity));
    PushUniforms(&vertex, int32_t(sizeof vertex), &color, int32_t(sizeof color));
    system_.DrawTexturedQuad(*commands_, kPipelineTexture2D, texture, GetCanvasState());
}

void CanvasRenderer::DrawPlaceholder(EntityImpl& entity) {
    float quad[16];
    RenderSystem::TransformForBox(entity.entityMatrix, entity.GetLocalBounds(), quad);
    DrawImageQuad(entity, quad, BuiltinTexture(system_.GetRenderImageCache(), kPlaceholderImage), Box2f(0, 0, 1, 1));
}

void CanvasRenderer::DrawImageModel(EntityImpl& entity, ImageModelImpl& model) {
    ImageResource* resource = model.GetImageResource();
    if (!resource) return;
    switch (resource->GetKind()) {
        case ImageResourceKind::Static:
            ++statistics_->staticImageEntities;
            if (settings_->drawStaticImages)
                DrawRenderImage(entity, *static_cast<StaticImage*>(resource), model.GetBounds());
            break;
        case ImageResourceKind::Mip:
            ++statistics_->mipImageEntities;
            if (settings_->drawMipImages)
                DrawMipImage(entity, model, *static_cast<MipImage*>(resource)->GetMipImpl());
            break;
        case ImageResourceKind::GIF:
            ++statistics_->gifImageEntities;
            if (settings_->drawGIFImages) DrawGIFImage(entity, *static_cast<GIFImage*>(resource)->GetGIFImpl());
            break;
        case ImageResourceKind::VIG:
            ++statistics_->vigImageEntities;
            if (settings_->drawVIGImages)
                DrawVIGImage(entity, model, *static_cast<VIGImage*>(resource)->GetVIGImpl());
            break;
        case ImageResourceKind::Video:
            ++statistics_->videoImageEntities;
            if (settings_->drawVideoImages)
                if (auto* image = dynamic_cast<IRenderImage*>(resource)) DrawRenderImage(entity, *image, model.GetBounds());
            break;
    }
}

void CanvasRenderer::DrawRenderImage(EntityImpl& entity, IRenderImage& image, const Box2f& rect) {
    GPUTexture* texture = image.GetTexture();
    if (!texture) return;
    const TSize<int> size = image.GetSize();
    if (size.width <= 0 || size.height <= 0) return;
    const float w = float(size.width), h = float(size.height);
    float quad[16];
    RenderSystem::TransformForBox(entity.entityMatrix, rect, quad);
    DrawImageQuad(entity, quad, texture, Box2f(rect.minX / w, rect.minY / h, rect.maxX / w, rect.maxY / h));
}

void CanvasRenderer::DrawMipImage(EntityImpl& entity, ImageModelImpl& model, MipImageImpl& image) {
    if (image.GetState() != ImageResourceState::Ready) {
        requests_.AddImage(&image);
        if (image.GetState() != ImageResourceState::Failed) resourcesPending_ = true;
        DrawPlaceholder(entity);
        return;
    }
    Box2f visible = LocalViewBox(entity, *view_);
    visible.Intersect(model.GetBounds());
    if (visible.IsEmpty() || !(visible.GetWidth() > 0) || !(visible.GetHeight() > 0)) return;

    const int32_t wanted = RenderSystem::ChooseMipLevel(image, entity.entityMatrix, view_->viewport);
    int32_t level = RenderSystem::FindAvailableMipLevel(image, wanted, visible, false, &requests_);
    if (settings_->forceImageLevel) level = settings_->forcedImageLevel;
    if (level < 0) level = wanted;
    if (level >= image.GetLevelCount()) level = image.GetLevelCount() - 1;
    if (level != wanted) incomplete_ = true;

    Cxform color = GetEntityColor(entity);
    if (settings_->tintImageLevels && level > wanted) {
        const float* tint = kLevelTints[std::min(level - wanted, 4)];
        color = Cxform::Compose(Cxform::Tint(tint[0], tint[1], tint[2], 0.5f), color);
    }
    if (image.GetLevel(level).grid.IsTiled())
        system_.RenderImageLODTiled(*commands_, image, visible, color, model.GetImageEffects(),
                                    model.GetImageEffectCount(), GetCanvasState(), entity.entityMatrix, level);
    else
        system_.RenderImageLODNonTiled(*commands_, image, visible, color, model.GetImageEffects(),
                                       model.GetImageEffectCount(), GetCanvasState(), entity.entityMatrix, level);
    ++statistics_->mipImagesDrawn;
}

namespace {

// The information overlay of an animated image: scaled to the image width less 16 units, 8 units
// from the left and 8 above the bottom edge.
void OverlayTransform(const float entityMatrix[16], float imageWidth, float imageHeight, const Box2f& overlay,
                      float out[16]) {
    const float width = overlay.GetWidth() > 0 ? overlay.GetWidth() : 1.0f;
    const float s = (imageWidth - 16.0f) / width;
    const float height = overlay.GetHeight() > 0 ? overlay.GetHeight() : 0.0f;
    const float place[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, 8.0f, imageHeight - 8.0f - height * s, 0, 1};
    RenderSystem::MultiplyMatrices(entityMatrix, place, out);
}

}  // namespace

void CanvasRenderer::DrawGIFImage(EntityImpl& entity, GIFImageImpl& image) {
    if (image.GetState() != ImageResourceState::Ready) {
        if (image.GetState() != ImageResourceState::Failed) {
            requests_.AddGIFImage(&image);
            resourcesPending_ = true;
        }
        DrawPlaceholder(entity);
        return;
    }
    requests_.AddGIFImage(&image);
    if (!view_->freezeAnimations) {
        if (settings_->gifFrameOverride < 0) {
            image.Update(view_->time);
            LowerUpdateTime(image.GetCurrentFrameEndTime());
        } else {
            image.ShowFrame(std::min(image.GetFrameCount() - 1, settings_->gifFrameOverride));
            LowerUpdateTime(0);
        }
    }
    const TSize<int> size = image.GetSize();
    GPUTexture* texture = image.GetCanvasTexture();
    if (!texture || size.width <= 0 || size.height <= 0) return;
    const Box2f rect(0, 0, float(size.width), float(size.height));
    float quad[16];
    RenderSystem::TransformForBox(entity.entityMatrix, rect, quad);

    // On-screen pixels of one texel along x and y: below half a pixel the frame is averaged.
    const glm::dvec2 texel = view_->ProjectedSize(entity.entityMatrix, 1, 1);
    if (NeedsBoxFilter(texel.x, texel.y) && system_.GetRenderPipeline(kPipelineTexture2DBoxFilter)) {
        QuadVertexUniforms vertex{};
        std::memcpy(vertex.transform, quad, sizeof vertex.transform);
        TextureTransform(Box2f(0, 0, 1, 1), 0, vertex);
        const BoxFilterUniforms filter =
            RenderSystem::BoxFilterParameters(float(texture->GetWidth()), float(texture->GetHeight()), float(texel.x),
                                              float(texel.y), GetEntityColor(entity));
        PushUniforms(&vertex, int32_t(sizeof vertex), &filter, int32_t(sizeof filter));
        system_.DrawTexturedQuad(*commands_, kPipelineTexture2DBoxFilter, texture, GetCanvasState());
    } else {
        DrawImageQuad(entity, quad, texture, Box2f(0, 0, 1, 1));
    }
    if (UIModel* overlay = image.GetDebugUITexture()) {
        float transform[16];
        OverlayTransform(entity.entityMatrix, rect.maxX, rect.maxY, overlay->GetBounds(), transform);
        system_.DrawUIModel(*commands_, *overlay, transform, GetCanvasState(), GetEntityColor(entity), false);
    }
}

void CanvasRenderer::DrawVIGImage(EntityImpl& entity, ImageModelImpl& model, VIGImageImpl& image) {
    if (image.GetState() != ImageResourceState::Ready) {
        if (image.GetState() == ImageResourceState::Failed) return;
        requests_.AddVIGImage(&image);
        resourcesPending_ = true;
        DrawPlaceholder(entity);
        return;
    }
    requests_.AddVIGImage(&image);
    const TSize<int> size = image.GetSize();
    if (size.width <= 0 || size.height <= 0) return;
    const glm::dvec2 onScreen = view_->ProjectedSize(entity.entityMatrix, size.width, size.height);
    const int32_t count = image.GetLevelCount();
    const int32_t wanted = ChooseLevelForSize(
        count,
        [&](int32_t level, int32_t& w, int32_t& h) {
            const TSize<int> s = image.GetLevelSize(level);
            w = s.width;
            h = s.height;
        },
        onScreen.x, onScreen.y);

    GPUTexture* texture = nullptr;
    if (view_->freezeAnimations) {
        texture = image.GetLevelFirstFrameTexture(wanted);
        if (!texture) texture = image.GetLevelTexture(wanted);
        if (!texture) {
            resourcesPending_ = true;
            DrawPlaceholder(entity);
            return;
        }
    } else {
        image.UpdateTime(view_->time);
        const int32_t shown = ChooseVIGLevel(
            wanted, count, entity.lastVIGLevel, [&](int32_t l) { return image.IsLevelPlayable(l); },
            [&](int32_t l) { return image.IsLevelLoaded(l); });
        if (shown >= 0) {
            image.RenderLevel(shown);
            entity.lastVIGLevel = shown;
        }
        if (shown != wanted)
            incomplete_ = true;
        else if (!image.IsLevelPlayable(wanted))
            resourcesPending_ = true;
        image.PrefetchFrames(wanted);
        if (shown < 0) return;
        LowerUpdateTime(image.GetFrameEndTime(shown, view_->time));
        texture = image.GetLevelTexture(shown);
    }
    // A source rectangle crops the picture: the quad covers it and samples its part.
    const Box2f rect = model.GetBounds();
    const float w = float(size.width), h = float(size.height);
    float quad[16];
    RenderSystem::TransformForBox(entity.entityMatrix, rect, quad);
    DrawImageQuad(entity, quad, texture, Box2f(rect.minX / w, rect.minY / h, rect.maxX / w, rect.maxY / h));
    if (UIModel* overlay = image.GetDebugUIModel()) {
        float transform[16];
        OverlayTransform(entity.entityMatrix, w, h, overlay->GetBounds(), transform);
        system_.DrawUIModel(*commands_, *overlay, transform, GetCanvasState(), GetEntityColor(entity), false);
    }
}

}  // namespace lorimo::render
