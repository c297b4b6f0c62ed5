// The canvas's shape, UI-model and zoom-area drawing: a shape's level of detail, each draw range
// with its style (solid, gradient, bitmap and tiled bitmap fills, strokes of constant screen
// width, dashed or not), mask geometry, UI models and the double-stroke frame of zoom areas. It
// also installs the drawing routine of every model kind.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/ShapeLevels.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/StaticImage.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/models/ZoomAreaDecoratorModel.h"
#include "engine/render/scene/CanvasDrawingSupport.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/LevelChoice.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {


constexpr float kMaskGreen[4] = {0, 1, 0, 1};

// The stroke vertex block: strokes widen in the vertex stage by half their width in pixels.
struct StrokeVertexBlock {
    float transform[16];
    float pixelSize[4];  // 2 / viewport width, 2 / viewport height
    float stroke[4];     // half width in pixels, dash offset, dash scale, pattern length
    float unused[8];
};
static_assert(sizeof(StrokeVertexBlock) == 128);

// The "Bitmap fill" vertex block: texture coordinates are rows of an affine map of positions.
struct BitmapFillVertexBlock {
    float transform[16];
    float row0[4];
    float row1[4];
    float unused[4];
};
static_assert(sizeof(BitmapFillVertexBlock) == 112);

struct TiledFillVertexBlock {
    float transform[16];
    float tileRect[4];
    float tileStep[4];
    float row0[4];
    float row1[4];
};
static_assert(sizeof(TiledFillVertexBlock) == 128);

struct DoubleStrokeVertexBlock {
    float transform[16];
    float pixelSize[4];
};
static_assert(sizeof(DoubleStrokeVertexBlock) == 80);

struct DoubleStrokeFragmentBlock {
    float center[2];
    float halfSize[2];
    float radius;
    float innerWidth;
    float outerWidth;
    float pad;
    float innerColor[4];
    float outerColor[4];
};
static_assert(sizeof(DoubleStrokeFragmentBlock) == 64);

// The affine map as a 4 x 4 column-major matrix.
void AffineMatrix(const Matrix2D& m, float out[16]) {
    const float matrix[16] = {m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, m.tx, m.ty, 0, 1};
    std::memcpy(out, matrix, sizeof matrix);
}

PipelineSettings CanvasStencilState(uint8_t readMask, uint8_t writeMask, uint8_t reference, StencilOperation pass,
                              uint8_t colorMask) {
    PipelineSettings s;
    s.stencil.enabled = 1;
    s.stencil.readMask = readMask;
    s.stencil.writeMask = writeMask;
    s.stencil.reference = reference;
    s.stencil.compare = CompareFunction::Equal;
    s.stencil.stencilFail = StencilOperation::Keep;
    s.stencil.depthFail = StencilOperation::Keep;
    s.stencil.pass = pass;
    s.colorWriteMask = colorMask;
    return s;
}

// Boxes that touch meet (a hairline range may have no width).
bool Meets(const Box2f& a, const Box2f& b) {
    return !a.IsEmpty() && !b.IsEmpty() && a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY &&
           b.maxY >= a.minY;
}


int32_t FloorMod(int32_t v, int32_t n) { return ((v % n) + n) % n; }

void Premultiplied(const Color& c, float out[4]) {
    out[0] = c.r * c.a;
    out[1] = c.g * c.a;
    out[2] = c.b * c.a;
    out[3] = c.a;
}

}  // namespace

PipelineSettings CanvasRenderer::AreaMarkingState(int32_t depth) {
    return CanvasStencilState(0xFF, 0x80, uint8_t(depth), StencilOperation::Invert, 0);
}

PipelineSettings CanvasRenderer::MarkedAreaState() {
    return CanvasStencilState(0x80, 0x80, 0x80, StencilOperation::Zero, kWriteAll);
}

void CanvasRenderer::InstallContentRoutines() {
    SetModelRoutine(ModelType::Image, [](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl& model) {
        if (auto* image = dynamic_cast<ImageModelImpl*>(&model)) canvas.DrawImageModel(entity, *image);
    });
    SetModelRoutine(ModelType::Shape, [](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl& model) {
        if (auto* shape = dynamic_cast<ShapeModelImpl*>(&model)) canvas.DrawShape(entity, *shape);
    });
    SetModelRoutine(ModelType::Text, [](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl& model) {
        if (auto* text = dynamic_cast<TextModelImpl*>(&model)) canvas.DrawText(entity, *text);
    });
    SetModelRoutine(ModelType::UI, [](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl& model) {
        if (auto* ui = dynamic_cast<UIModelImpl*>(&model)) canvas.DrawUIModel(entity, *ui);
    });
    SetModelRoutine(ModelType::ZoomAreaDecorator,
                    [](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl& model) {
                        if (auto* frame = dynamic_cast<ZoomAreaDecoratorModelImpl*>(&model))
                            canvas.DrawZoomAreaDecorator(entity, *frame);
                    });
}

void CanvasRenderer::DrawMeshRange(const MeshBuffer& mesh, const render::DrawRange& range) {
    if (!mesh.vertices || !mesh.indices) return;
    commands_->SetVertexBuffer(mesh.vertices->block, int32_t(mesh.vertices->offset));
    commands_->SetIndexBuffer(mesh.indices->block, int32_t(mesh.indices->offset),
                              mesh.indices32 ? IndexType::UInt32 : IndexType::UInt16);
    commands_->DrawIndexed(PrimitiveType(range.kind), range.vertexStart, range.indexStart, range.indexCount);
}

void CanvasRenderer::DrawShape(EntityImpl& entity, ShapeModelImpl& model) {
    const Box2f bounds = model.GetBounds();
    const glm::dvec2 onScreen = view_->ProjectedSize(entity.entityMatrix, bounds.GetWidth(), bounds.GetHeight());
    const int32_t wanted =
        settings_->forceShapeLevel ? settings_->forcedShapeLevel : SelectShapeLevel(std::max(onScreen.x, onScreen.y));
    const bool wantedReady = model.IsLevelReady(wanted);
    if (!wantedReady) {
        requests_.AddShapeLevel(&model, wanted);
        incomplete_ = true;
    }
    const int32_t level =
        FindReadyLevel(wanted, kShapeLevelCount, [&](int32_t l) { return model.IsLevelReady(l); });
    if (level < 0) return;
    if (!wantedReady && settings_->forcedShapeLevel != 0) return;

    if (model.HasNonScalingDashedStrokes()) {
        const double* t = entity.GetWorldTransform().Data();
        model.SetAspectFromTransform(float(t[0]), float(t[1]), float(t[2]), float(t[3]), float(t[4]), float(t[5]));
        model.UpdateAllStrokeLengths();
    }
    const Box2f localView = InverseTransformBox(entity.GetWorldTransform().Data(), view_->viewBox);
    ShapeModelImpl::LOD& lod = model.GetLevel(level);
    for (ShapeModelImpl::LOD::Entry& entry : lod.entries) {
        MeshBuffer* record = entry.record;
        if (!record || !record->IsResident()) continue;
        if (lod.pool) lod.pool->Touch(record);
        for (const render::DrawRange& range : entry.ranges) {
            if (!Meets(range.bounds, localView)) continue;
            if (range.style < 0 || size_t(range.style) >= model.GetStyleCount()) continue;
            const RenderStyle& style = model.GetStyle(range.style);
            if (drawingMask_) {
                // Mask geometry is the area of the fills, bitmap fills included; strokes add nothing.
                if (style.isStroke) continue;
                system_.SetSolidColourPipeline(*commands_, entity.entityMatrix, kMaskGreen, GetCanvasState());
                DrawMeshRange(*record, range);
            } else if (style.bitmapFill) {
                DrawBitmapFill(entity, style, range, *record);
            } else {
                DrawRange(entity, style, range, *record);
            }
        }
    }
    ++statistics_->shapesDrawn;
}

void CanvasRenderer::DrawRange(EntityImpl& entity, const RenderStyle& style, const render::DrawRange& range,
                               const MeshBuffer& mesh) {
    const Cxform cxform = GetEntityColor(entity);
    // A stroke without a fill of its own strokes in opaque black.
    const FillStyle fill =
        FillStyle::ApplyColorTransform(style.isStroke && !style.fill.HasFill() ? FillStyle(Color(0, 0, 0, 1)) : style.fill,
                                       cxform);
    if (!fill.HasFill()) return;
    const Color first = FillStyle::GetColor(fill);
    const float firstColor[4] = {first.r, first.g, first.b, first.a};

    if (style.dashPattern || style.nonScaling) {
        StrokeVertexBlock vertex{};
        std::memcpy(vertex.transform, entity.entityMatrix, sizeof vertex.transform);
        vertex.pixelSize[0] = 2.0f / std::max(1.0f, view_->viewport[2]);
        vertex.pixelSize[1] = 2.0f / std::max(1.0f, view_->viewport[3]);
        vertex.stroke[0] = style.strokeWidth * view_->contentScale * 0.5f;
        if (style.dashPattern) {
            Image* image = style.dashPattern->GetImage();
            GPUTexture* texture = image ? image->GetTexture() : nullptr;
            if (!texture) {
                resourcesPending_ = true;
                return;
            }
            // Dash lengths are in points on screen: stroke lengths (local units) become points.
            const glm::dvec2 unit = view_->ProjectedSize(entity.entityMatrix, 1, 0);
            vertex.stroke[1] = style.dashOffset;
            vertex.stroke[2] = float(unit.x) / std::max(view_->contentScale, 1e-6f);
            vertex.stroke[3] = style.dashPattern->GetTotalLength() * style.dashScale;
            PushUniforms(&vertex, int32_t(sizeof vertex), firstColor, 16);
            commands_->SetSampler(system_.GetSampler(0, 0));
            system_.SetPipelineByIndex(*commands_, kPipelineNonScalingStrokeDashed, GetCanvasState());
            commands_->SetTexture(texture);
            DrawMeshRange(mesh, range);
            commands_->SetSampler(system_.GetSampler(1, 1));
            return;
        }
        vertex.stroke[2] = 1;
        vertex.stroke[3] = 1;
        system_.SetPipelineByIndex(*commands_, kPipelineNonScalingStroke, GetCanvasState());
        PushUniforms(&vertex, int32_t(sizeof vertex), firstColor, 16);
        DrawMeshRange(mesh, range);
        return;
    }
    if (const Color* color = fill.GetSolidColor()) {
        const float c[4] = {color->r, color->g, color->b, color->a};
        system_.SetSolidColourPipeline(*commands_, entity.entityMatrix, c, GetCanvasState());
        DrawMeshRange(mesh, range);
        return;
    }
    if (const Gradient* gradient = fill.GetGradient()) {
        system_.SetGradientFill(*commands_, entity.entityMatrix, range.bounds, *gradient, GetCanvasState());
        DrawMeshRange(mesh, range);
    }
}

void CanvasRenderer::DrawBitmapFill(EntityImpl& entity, const RenderStyle& style, const render::DrawRange& range,
                                    const MeshBuffer& mesh) {
    const BitmapFillRecord& record = *style.bitmapFill;
    RenderModel* imageModel = record.GetImage();
    auto* model = imageModel ? dynamic_cast<ImageModelImpl*>(imageModel->GetImpl()) : nullptr;
    ImageResource* resource = model ? model->GetImageResource() : nullptr;
    if (!resource) return;
    const bool repeat = record.GetDef().wrapMode == BitmapWrapMode::Repeat;

    if (resource->GetState() != ImageResourceState::Ready) {
        requests_.AddImage(resource->GetImpl());
        if (resource->GetState() != ImageResourceState::Failed) resourcesPending_ = true;
        BitmapFillVertexBlock vertex{};
        std::memcpy(vertex.transform, entity.entityMatrix, sizeof vertex.transform);
        vertex.row0[0] = 1;
        vertex.row1[1] = 1;
        const ColorBlock color = ColorBlockOf(GetEntityColor(entity));
        PushUniforms(&vertex, int32_t(sizeof vertex), &color, int32_t(sizeof color));
        system_.SetPipelineByIndex(*commands_, kPipelineBitmapFill, GetCanvasState());
        commands_->SetTexture(BuiltinTexture(system_.GetRenderImageCache(), kPlaceholderImage));
        DrawMeshRange(mesh, range);
        return;
    }
    if (resource->GetKind() != ImageResourceKind::Mip) {
        // A still picture is one texture: the untiled fill over its whole size.
        auto* still = dynamic_cast<IRenderImage*>(resource);
        if (still) RenderBitmapFill(entity, style, range, mesh, nullptr, 0);
        return;
    }
    MipImageImpl& image = *static_cast<MipImage*>(resource)->GetMipImpl();
    float fillMatrix[16], imageToClip[16];
    AffineMatrix(record.GetInverse(), fillMatrix);
    RenderSystem::MultiplyMatrices(entity.entityMatrix, fillMatrix, imageToClip);
    const int32_t wanted = RenderSystem::ChooseMipLevel(image, imageToClip, view_->viewport);

    Box2f local = InverseTransformBox(entity.GetWorldTransform().Data(), view_->viewBox);
    local.Intersect(range.bounds);
    const Box2f area = TransformBox(local, record.GetMatrix());
    int32_t level = RenderSystem::FindAvailableMipLevel(image, wanted, area, repeat, &requests_);
    if (settings_->forceImageLevel) level = settings_->forcedImageLevel;
    if (level < 0) level = wanted;
    level = std::clamp(level, 0, std::max(0, image.GetLevelCount() - 1));
    if (level != wanted) incomplete_ = true;

    if (image.GetLevel(level).grid.IsTiled()) {
        system_.SetSolidColourPipeline(*commands_, entity.entityMatrix, kMaskGreen, AreaMarkingState(GetMaskDepth()));
        DrawMeshRange(mesh, range);
        DrawTiledBitmapFill(entity, style, image, level, area);
        if (!repeat) {
            // Tiles of a clamped fill end at the picture's edge: clear the scratch bit they left.
            system_.SetSolidColourPipeline(*commands_, entity.entityMatrix, kMaskGreen,
                                           CanvasStencilState(0x80, 0x80, 0x80, StencilOperation::Zero, 0));
            DrawMeshRange(mesh, range);
        }
    } else {
        RenderBitmapFill(entity, style, range, mesh, &image, level);
    }
}

void CanvasRenderer::RenderBitmapFill(EntityImpl& entity, const RenderStyle& style, const render::DrawRange& range,
                                      const MeshBuffer& mesh, MipImageImpl* image, int32_t level) {
    const BitmapFillRecord& record = *style.bitmapFill;
    GPUTexture* texture = nullptr;
    float scaleX = 1, scaleY = 1, textureWidth = 1, textureHeight = 1;
    if (image) {
        const MipLevel& l = image->GetLevel(level);
        Image* first = image->GetTileImage(l.firstTile);
        texture = first ? first->GetTexture() : nullptr;
        scaleX = l.scaleX;
        scaleY = l.scaleY;
        const TSize<int> size = first ? first->GetTextureSize() : TSize<int>{l.grid.imageWidth, l.grid.imageHeight};
        textureWidth = float(std::max(1, size.width));
        textureHeight = float(std::max(1, size.height));
    } else {
        auto* model = dynamic_cast<ImageModelImpl*>(record.GetImage()->GetImpl());
        auto* still = model ? dynamic_cast<IRenderImage*>(model->GetImageResource()) : nullptr;
        if (still) {
            texture = still->GetTexture();
            const TSize<int> size = still->GetSize();
            textureWidth = float(std::max(1, size.width));
            textureHeight = float(std::max(1, size.height));
        }
    }
    if (!texture) {
        static LogOnce once(LOG_ERROR, kLogChannel, "Renderer::RenderBitmapFill: missing texture");
        texture = BuiltinTexture(system_.GetRenderImageCache(), kMissingTextureImage);
    }
    // Local coordinates -> image pixels -> level pixels -> texture coordinates.
    const Matrix2D& m = record.GetMatrix();
    const float kx = scaleX / textureWidth, ky = scaleY / textureHeight;
    BitmapFillVertexBlock vertex{};
    std::memcpy(vertex.transform, entity.entityMatrix, sizeof vertex.transform);
    vertex.row0[0] = m.a * kx;
    vertex.row0[1] = m.c * kx;
    vertex.row0[2] = m.tx * kx;
    vertex.row1[0] = m.b * ky;
    vertex.row1[1] = m.d * ky;
    vertex.row1[2] = m.ty * ky;
    const ColorBlock color = ColorBlockOf(GetEntityColor(entity));
    PushUniforms(&vertex, int32_t(sizeof vertex), &color, int32_t(sizeof color));
    const bool repeat = record.GetDef().wrapMode == BitmapWrapMode::Repeat;
    if (repeat) commands_->SetSampler(system_.GetSampler(0, 1));
    system_.SetPipelineByIndex(*commands_, kPipelineBitmapFill, GetCanvasState());
    commands_->SetTexture(texture);
    DrawMeshRange(mesh, range);
    if (repeat) commands_->SetSampler(system_.GetSampler(1, 1));
    ++statistics_->imageTilesDrawn;
}

void CanvasRenderer::DrawTiledBitmapFill(EntityImpl& entity, const RenderStyle& style, MipImageImpl& image,
                                         int32_t level, const Box2f& area) {
    const BitmapFillRecord& record = *style.bitmapFill;
    const MipLevel& l = image.GetLevel(level);
    const image::TileGrid& grid = l.grid;
    if (grid.tilesAcross <= 0 || grid.tilesDown <= 0) return;
    const bool repeat = record.GetDef().wrapMode == BitmapWrapMode::Repeat;

    // Level pixels -> image pixels -> local coordinates -> clip space.
    float fillMatrix[16], imageToClip[16], levelToClip[16];
    AffineMatrix(record.GetInverse(), fillMatrix);
    RenderSystem::MultiplyMatrices(entity.entityMatrix, fillMatrix, imageToClip);
    const float toImage[16] = {1.0f / l.scaleX, 0, 0, 0, 0, 1.0f / l.scaleY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RenderSystem::MultiplyMatrices(imageToClip, toImage, levelToClip);

    const Box2f levelArea(area.minX * l.scaleX, area.minY * l.scaleY, area.maxX * l.scaleX, area.maxY * l.scaleY);
    const image::TileRange range = repeat ? grid.GetVisibleTilesRepeated(levelArea) : grid.GetVisibleTiles(levelArea, false);
    if (range.rows <= 0 || range.columns <= 0) return;
    const ColorBlock color = ColorBlockOf(GetEntityColor(entity));
    TiledFillVertexBlock vertex{};
    std::memcpy(vertex.transform, levelToClip, sizeof vertex.transform);
    for (int32_t j = range.row; j < range.row + range.rows; ++j) {
        for (int32_t i = range.column; i < range.column + range.columns; ++i) {
            const int32_t column = repeat ? FloorMod(i, grid.tilesAcross) : std::clamp(i, 0, grid.tilesAcross - 1);
            const int32_t row = repeat ? FloorMod(j, grid.tilesDown) : std::clamp(j, 0, grid.tilesDown - 1);
            // Where the covering position lies in the repeated plane.
            const float offsetX = repeat ? float((i - column) / grid.tilesAcross) * float(grid.imageWidth) : 0.0f;
            const float offsetY = repeat ? float((j - row) / grid.tilesDown) * float(grid.imageHeight) : 0.0f;
            const int32_t index = column + row * grid.tilesAcross;
            const image::TileRect outer = grid.GetTileRect(index);
            const image::TileRect inner = grid.GetTileInnerRect(index);
            float textureWidth = float(std::max(1, outer.width)), textureHeight = float(std::max(1, outer.height));
            if (Image* tile = image.GetTileImage(l.firstTile + index)) {
                const TSize<int> size = tile->GetTextureSize();
                if (size.width > 0 && size.height > 0) {
                    textureWidth = float(size.width);
                    textureHeight = float(size.height);
                }
            }
            vertex.tileRect[0] = float(inner.x) + offsetX;
            vertex.tileRect[1] = float(inner.y) + offsetY;
            vertex.tileRect[2] = float(inner.width);
            vertex.tileRect[3] = float(inner.height);
            vertex.row0[0] = 1.0f / textureWidth;
            vertex.row0[2] = -(float(outer.x) + offsetX) / textureWidth;
            vertex.row1[1] = 1.0f / textureHeight;
            vertex.row1[2] = -(float(outer.y) + offsetY) / textureHeight;
            PushUniforms(&vertex, int32_t(sizeof vertex), &color, int32_t(sizeof color));
            system_.RenderImageTile(*commands_, image, level, column, row, kPipelineTiledBitmapFill, MarkedAreaState());
        }
    }
}

void CanvasRenderer::DrawUIModel(EntityImpl& entity, UIModelImpl& model) {
    if (model.GetPrimitives().empty()) return;
    system_.DrawUIModel(*commands_, model, entity.entityMatrix, GetCanvasState(), GetEntityColor(entity), false);
}

void CanvasRenderer::DrawZoomAreaDecorator(EntityImpl& entity, ZoomAreaDecoratorModelImpl& model) {
    const TSize<float> size = model.GetSize();
    if (!(size.width > 0) || !(size.height > 0)) return;
    const glm::dvec2 onScreen = view_->ProjectedSize(entity.entityMatrix, size.width, size.height);
    const float sx = float(onScreen.x), sy = float(onScreen.y);
    if (!(sx > 0) || !(sy > 0)) return;
    float stroke = model.GetLineWidth();
    float radius = std::max(0.0f, model.GetExtraValue() - stroke * 0.5f);
    const float smaller = std::min(sx, sy);
    if (model.GetReferenceSize() > smaller) {
        const float k = smaller / model.GetReferenceSize();
        stroke *= k;
        radius *= k;
    }
    stroke *= view_->contentScale;
    radius *= view_->contentScale;
    const float halfStroke = stroke * 0.5f;

    // The quad: the box grown by 2 pixels and half the stroke on every side, in local units; the
    // frame mesh covers a ring reaching `ring` pixels inwards from its edge.
    const float grow = 2.0f + halfStroke;
    const float gx = grow * size.width / sx, gy = grow * size.height / sy;
    float transform[16];
    RenderSystem::TransformForBox(entity.entityMatrix, Box2f(-gx, -gy, size.width + gx, size.height + gy), transform);
    const float ring = std::min(grow + radius + stroke + 1.0f, 0.5f * std::min(sx, sy) + grow);
    DoubleStrokeVertexBlock vertex{};
    std::memcpy(vertex.transform, transform, sizeof vertex.transform);
    vertex.pixelSize[0] = ring * 2.0f / std::max(1.0f, view_->viewport[2]);
    vertex.pixelSize[1] = -ring * 2.0f / std::max(1.0f, view_->viewport[3]);

    const glm::vec2 centre = ProjectPoint(entity.entityMatrix, glm::vec2(size.width * 0.5f, size.height * 0.5f),
                                          view_->viewport);
    DoubleStrokeFragmentBlock fragment{};
    fragment.center[0] = centre.x;
    fragment.center[1] = centre.y;
    fragment.radius = radius + halfStroke;
    fragment.halfSize[0] = std::max(0.0f, sx * 0.5f - fragment.radius);
    fragment.halfSize[1] = std::max(0.0f, sy * 0.5f - fragment.radius);
    fragment.innerWidth = halfStroke;
    fragment.outerWidth = halfStroke;
    const Cxform cxform = GetEntityColor(entity);
    Color inner = Cxform::Apply(cxform, model.GetFirstColor());
    Color outer = Cxform::Apply(cxform, model.GetSecondColor());
    if (stroke < 1.0f) {
        // Thinner than a pixel: both strokes blend into one, fainter line.
        const Color mix((inner.r + outer.r) * 0.5f, (inner.g + outer.g) * 0.5f, (inner.b + outer.b) * 0.5f,
                        (inner.a + outer.a) * 0.5f * stroke);
        inner = outer = mix;
        fragment.innerWidth = fragment.outerWidth = 0.5f;
    }
    Premultiplied(inner, fragment.innerColor);
    Premultiplied(outer, fragment.outerColor);
    PushUniforms(&vertex, int32_t(sizeof vertex), &fragment, int32_t(sizeof fragment));
    system_.SetPipelineByIndex(*commands_, kPipelineDoubleStrokeRoundRect, PipelineSettings{});
    system_.DrawMesh(*commands_, PrimitiveType::Triangles, kMeshFrame, 24, 0, 0);
    ++statistics_->zoomAreaDecoratorsDrawn;
}

}  // namespace lorimo::render
