// Mip image drawing: which level to draw for the size on screen, which resident level stands in
// for a missing one (and what to ask for instead), and the drawing of one level, either its one
// texture or the tiles of its grid that the drawn area covers.

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/ImageEffect.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/CanvasDrawingSupport.h"
#include "engine/render/scene/LevelChoice.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {


ImageEffectUniforms EffectUniformsOf(const Cxform& c, const ImageEffect* effects, int32_t count) {
    ImageEffectUniforms u{};
    const ColorBlock color = ColorBlockOf(c);
    std::memcpy(u.multiply, color.multiply, sizeof u.multiply);
    std::memcpy(u.add, color.add, sizeof u.add);
    for (int32_t i = 0; i < kMaxImageEffectCount; ++i)
        u.effects[i] = PackImageEffect(i < count ? effects[i] : ImageEffect{});
    return u;
}

// The tile vertex block of "Tiled image": the quad on the tile's rectangle (level pixels, mapped
// by the transform) and sampled over its rectangle of the tile texture.
struct TileVertexBlock {
    float transform[16];
    float tileRect[4];
    float textureRect[4];
    float tileStep[4];
};
static_assert(sizeof(TileVertexBlock) == 112);

bool HasArea(const Box2f& b) { return !b.IsEmpty() && b.GetWidth() > 0 && b.GetHeight() > 0; }


}  // namespace

ImageEffectBlock PackImageEffect(const ImageEffect& e) {
    ImageEffectBlock b{};
    std::memcpy(b.header, e.header, sizeof e.header);
    b.parameters[0] = e.scale > 0 ? 1.0f / e.scale : 1.0f;
    b.parameters[1] = e.parameters[0];
    b.parameters[2] = e.parameters[1];
    b.parameters[3] = e.parameters[2];
    b.selection[0] = e.mode;
    b.selection[1] = e.flags;
    b.selection[2] = std::bit_cast<uint32_t>(e.parameters[3]);
    const auto widen = [](const float in[3], float out[4]) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 1.0f;
    };
    widen(e.vector0, b.vector0);
    widen(e.vector1, b.vector1);
    widen(e.vector2, b.vector2);
    std::memcpy(b.options, e.options, sizeof e.options);
    b.options[5] = e.last;
    widen(e.vector3, b.vector3);
    return b;
}

int32_t RenderSystem::ChooseMipLevel(const MipImageImpl& image, const float transform[16], const float viewport[4]) {
    const int32_t count = image.GetLevelCount();
    if (count <= 1) return 0;
    const glm::dvec2 onScreen = ProjectedSize(transform, image.GetFullWidth(), image.GetFullHeight(), viewport);
    return ChooseLevelForSize(
        count,
        [&](int32_t level, int32_t& w, int32_t& h) {
            const MipLevel& l = image.GetLevel(level);
            w = l.grid.imageWidth;
            h = l.grid.imageHeight;
        },
        onScreen.x, onScreen.y);
}

int32_t RenderSystem::FindAvailableMipLevel(MipImageImpl& image, int32_t desired, const Box2f& area, bool wrap,
                                            FrameRequestList* requests) {
    const LevelChoice choice = ChooseResidentLevel(desired, image.GetLevelCount(), [&](int32_t level) {
        return image.IsAreaResident(level, area, wrap);
    });
    if (choice.request >= 0 && requests) requests->AddTiles(&image, choice.request, area, wrap);
    return choice.level;
}

bool RenderSystem::RenderImageLOD(RenderCommandList& list, MipImageImpl& image, const float transform[16],
                                  const float viewport[4], const Box2f& area, const Cxform& cxform,
                                  const ImageEffect* effects, int32_t effectCount, const PipelineSettings& state,
                                  FrameRequestList& requests, bool exactOnly) {
    if (image.GetState() != ImageResourceState::Ready) {
        requests.AddImage(&image);
        return image.GetState() == ImageResourceState::Failed;
    }
    if (!HasArea(area)) return true;
    const int32_t desired = ChooseMipLevel(image, transform, viewport);
    int32_t drawn = FindAvailableMipLevel(image, desired, area, false, &requests);
    if (drawn < 0) drawn = desired;
    if (exactOnly && drawn != desired) return false;
    const int32_t level = drawn < image.GetLevelCount() ? drawn : image.GetLevelCount() - 1;
    if (image.GetLevel(level).grid.IsTiled())
        RenderImageLODTiled(list, image, area, cxform, effects, effectCount, state, transform, level);
    else
        RenderImageLODNonTiled(list, image, area, cxform, effects, effectCount, state, transform, level);
    return drawn == desired;
}

void RenderSystem::RenderImageLODTiled(RenderCommandList& list, MipImageImpl& image, const Box2f& area,
                                       const Cxform& cxform, const ImageEffect* effects, int32_t effectCount,
                                       const PipelineSettings& state, const float transform[16], int32_t level) {
    const MipLevel& l = image.GetLevel(level);
    const image::TileGrid& grid = l.grid;
    if (grid.tilesAcross <= 0 || grid.tilesDown <= 0) return;
    TileVertexBlock vertex{};
    const float toImage[16] = {1.0f / l.scaleX, 0, 0, 0, 0, 1.0f / l.scaleY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    MultiplyMatrices(transform, toImage, vertex.transform);
    const Box2f levelArea(area.minX * l.scaleX, area.minY * l.scaleY, area.maxX * l.scaleX, area.maxY * l.scaleY);

    const image::TileRange range = image.GetTileRange(level, area);
    const int32_t firstColumn = std::clamp(range.column, 0, grid.tilesAcross);
    const int32_t lastColumn = std::clamp(range.column + range.columns, 0, grid.tilesAcross);
    const int32_t firstRow = std::clamp(range.row, 0, grid.tilesDown);
    const int32_t lastRow = std::clamp(range.row + range.rows, 0, grid.tilesDown);

    int32_t pipeline = kPipelineTiledImage;
    if (effectCount > 0 && effects) {
        const ImageEffectUniforms fragment = EffectUniformsOf(cxform, effects, effectCount);
        SetUniforms(list, nullptr, 0, &fragment, sizeof fragment);
        pipeline = kPipelineTiledImageEffects;
    } else {
        const ColorBlock fragment = ColorBlockOf(cxform);
        SetUniforms(list, nullptr, 0, &fragment, sizeof fragment);
    }
    for (int32_t row = firstRow; row < lastRow; ++row) {
        for (int32_t column = firstColumn; column < lastColumn; ++column) {
            const int32_t index = column + row * grid.tilesAcross;
            // Neighbouring tiles overlap by their borders: each draws only its inner part, so a
            // translucent image is blended once everywhere.
            const image::TileRect outer = grid.GetTileRect(index);
            const image::TileRect inner = grid.GetTileInnerRect(index);
            Box2f drawn(float(inner.x), float(inner.y), float(inner.x + inner.width), float(inner.y + inner.height));
            drawn.Intersect(levelArea);
            if (!HasArea(drawn)) continue;
            float textureWidth = float(outer.width), textureHeight = float(outer.height);
            if (Image* tile = image.GetTileImage(l.firstTile + index)) {
                const TSize<int> size = tile->GetTextureSize();
                if (size.width > 0 && size.height > 0) {
                    textureWidth = float(size.width);
                    textureHeight = float(size.height);
                }
            }
            vertex.tileRect[0] = drawn.minX;
            vertex.tileRect[1] = drawn.minY;
            vertex.tileRect[2] = drawn.GetWidth();
            vertex.tileRect[3] = drawn.GetHeight();
            vertex.textureRect[0] = (drawn.minX - float(outer.x)) / textureWidth;
            vertex.textureRect[1] = (drawn.minY - float(outer.y)) / textureHeight;
            vertex.textureRect[2] = drawn.GetWidth() / textureWidth;
            vertex.textureRect[3] = drawn.GetHeight() / textureHeight;
            SetUniforms(list, &vertex, sizeof vertex, nullptr, 0);
            RenderImageTile(list, image, level, column, row, pipeline, state);
        }
    }
}

void RenderSystem::RenderImageTile(RenderCommandList& list, MipImageImpl& image, int32_t level, int32_t column,
                                   int32_t row, int32_t pipeline, const PipelineSettings& state) {
    const MipLevel& l = image.GetLevel(level);
    Image* tile = image.GetTileImage(l.firstTile + column + row * l.grid.tilesAcross);
    GPUTexture* texture = tile ? tile->GetTexture() : nullptr;
    if (!texture) {
        static LogOnce once(LOG_ERROR, kLogChannel, "RenderSystem::RenderImageTile: missing texture");
        texture = BuiltinTexture(imageCache_.get(), kMissingTextureImage);
    }
    list.SetPipeline(GetRenderPipeline(pipeline), state);
    list.SetTexture(texture);
    DrawMesh(list, PrimitiveType::Triangles, kMeshInstancedQuads, 6, 0, 0);
    ++frameStatistics_.imageTilesDrawn;
}

void RenderSystem::RenderImageLODNonTiled(RenderCommandList& list, MipImageImpl& image, const Box2f& area,
                                          const Cxform& cxform, const ImageEffect* effects, int32_t effectCount,
                                          const PipelineSettings& state, const float transform[16], int32_t level) {
    const MipLevel& l = image.GetLevel(level);
    Image* first = image.GetTileImage(l.firstTile);
    GPUTexture* texture = first ? first->GetTexture() : nullptr;
    float textureWidth = float(l.grid.imageWidth), textureHeight = float(l.grid.imageHeight);
    if (texture) {
        const TSize<int> size = first->GetTextureSize();
        if (size.width > 0 && size.height > 0) {
            textureWidth = float(size.width);
            textureHeight = float(size.height);
        }
    } else {
        static LogOnce once(LOG_ERROR, kLogChannel, "RenderSystem::RenderImageLODNonTiled: missing texture");
        texture = BuiltinTexture(imageCache_.get(), kMissingTextureImage);
    }
    QuadVertexUniforms vertex{};
    TransformForBox(transform, area, vertex.transform);
    TextureTransform(Box2f(area.minX * l.scaleX / textureWidth, area.minY * l.scaleY / textureHeight,
                           area.maxX * l.scaleX / textureWidth, area.maxY * l.scaleY / textureHeight),
                     0, vertex);
    int32_t pipeline = kPipelineTexture2D;
    if (effectCount > 0 && effects) {
        const ImageEffectUniforms fragment = EffectUniformsOf(cxform, effects, effectCount);
        SetUniforms(list, &vertex, sizeof vertex, &fragment, sizeof fragment);
        pipeline = kPipelineTexture2DEffects;
    } else {
        const ColorBlock fragment = ColorBlockOf(cxform);
        SetUniforms(list, &vertex, sizeof vertex, &fragment, sizeof fragment);
    }
    DrawTexturedQuad(list, pipeline, texture, state);
}

}  // namespace lorimo::render
