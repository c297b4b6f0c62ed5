#include "engine/viewer/scene/views/CanvasGridLayer.h"

#include <cmath>
#include <vector>

#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/scene/Scene.h"
#include "engine/runtime/RenderServices.h"

namespace lorimo::viewer {

namespace {

// Keeps every batch within 16-bit indices: four vertices a line.
constexpr int kMaxLinesPerAxis = 2000;

void AddQuad(std::vector<UIVertex>& vertices, std::vector<uint16_t>& indices, float x0, float y0, float x1,
             float y1) {
    const uint16_t base = uint16_t(vertices.size());
    const uint32_t white = 0xFFFFFFFFu;
    vertices.push_back({x0, y0, 0, 0, white});
    vertices.push_back({x1, y0, 1, 0, white});
    vertices.push_back({x1, y1, 1, 1, white});
    vertices.push_back({x0, y1, 0, 1, white});
    for (uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + k));
}

// The world positions of one family's lines within [lo, hi].
std::vector<double> LinesIn(double lo, double hi, double origin, double spacing, double pixelsPerUnit,
                            double minimumPixels) {
    std::vector<double> lines;
    if (!(spacing > 0) || !(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) return lines;
    while (spacing * pixelsPerUnit < minimumPixels || (hi - lo) / spacing > kMaxLinesPerAxis) spacing *= 2;
    for (double k = std::ceil((lo - origin) / spacing); origin + k * spacing <= hi; k += 1)
        lines.push_back(origin + k * spacing);
    return lines;
}

}  // namespace

render::Affine2D BuildGridGeometry(UIModel& model, void* texture, const render::Projection& view,
                                   const GridParameters& grid) {
    model.Clear();
    const double cx = view.position.x, cy = view.position.y;
    const double halfW = std::fabs(view.right - view.left) / 2, halfH = std::fabs(view.bottom - view.top) / 2;
    // A turned view sees the box around its turned rectangle.
    const double angle = double(view.angles[0]) * 3.141592653589793 / 180;
    const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    const double extentX = halfW * c + halfH * s, extentY = halfW * s + halfH * c;
    const double pixelsX = halfW > 0 ? double(view.viewport[2]) / (2 * halfW) : 0;
    const double pixelsY = halfH > 0 ? double(view.viewport[3]) / (2 * halfH) : 0;

    std::vector<UIVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<UIPrimitive> primitives;
    auto flush = [&]() {
        if (indices.empty()) return;
        UIPrimitive primitive;
        primitive.elementCount = int32_t(indices.size());
        primitive.indexOffset = int32_t(model.GetIndices().size());
        primitive.vertexOffset = int32_t(model.GetVertices().size());
        primitive.texture = texture;
        model.AddVertices(int32_t(vertices.size()), vertices.data());
        model.AddIndices(int32_t(indices.size()), indices.data());
        model.AddPrimitives(1, &primitive);
        vertices.clear();
        indices.clear();
    };
    const double halfLineX = pixelsX > 0 ? grid.lineWidth.x / pixelsX / 2 : 0;
    const double halfLineY = pixelsY > 0 ? grid.lineWidth.y / pixelsY / 2 : 0;
    for (double x : LinesIn(cx - extentX, cx + extentX, grid.origin.x, grid.spacing.x, pixelsX, grid.minimumSpacing.x))
        AddQuad(vertices, indices, float(x - cx - halfLineX), float(-extentY), float(x - cx + halfLineX), float(extentY));
    flush();
    for (double y : LinesIn(cy - extentY, cy + extentY, grid.origin.y, grid.spacing.y, pixelsY, grid.minimumSpacing.y))
        AddQuad(vertices, indices, float(-extentX), float(y - cy - halfLineY), float(extentX), float(y - cy + halfLineY));
    flush();
    return render::Affine2D::Translation(cx, cy);
}

CanvasGridLayer::CanvasGridLayer(render::Scene& scene, render::ModelManager& models,
                                 render::ImageResourceManager& images, const std::string& textureName)
    : scene_(scene), models_(models), images_(images) {
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
        pixels[i + 3] = 128;
    }
    texture_ = images_.CreateStaticImage(textureName, pixels.data(), 16, 16, 3, 0);
    model_ = models_.CreateUIModel();
    entity_ = scene_.CreateEntity(render::UIModelImpl::FromUIModel(model_)->GetRenderModel());
}

CanvasGridLayer::~CanvasGridLayer() {
    scene_.DestroyEntity(entity_);
    if (texture_) images_.ReleaseImageResource(static_cast<render::ImageResource*>(texture_));
    models_.ReleaseModel(model_);
}

void CanvasGridLayer::Update(const render::Projection& view, const GridParameters& grid) {
    if (!model_) return;
    const render::Affine2D transform =
        BuildGridGeometry(*model_, texture_ ? texture_->GetRenderImage() : nullptr, view, grid);
    if (entity_) entity_->SetTransform(transform);
}

}  // namespace lorimo::viewer
