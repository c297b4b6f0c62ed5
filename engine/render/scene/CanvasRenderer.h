#pragma once
// Draws a 2D scene into a render context: selects the entities in view (spatial index, size,
// opacity), walks the entity tree in drawing order with each entity's accumulated transform,
// colour and opacity, realises masks with the stencil buffer (low seven bits: nesting depth),
// replaces subtrees by impostors where cheaper, draws shadows, and hands each model to the
// drawing routine of its kind. Everything becomes commands of the context's command list; what
// was missing is requested right after the pass. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/backend/RenderTypes.h"
#include "engine/render/geometry/MeshBufferPool.h"
#include "engine/render/models/RenderModel.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/render/scene/Projection.h"

namespace lorimo::render {

class EntityImpl;
class GIFImageImpl;
class GPUTexture;
class IRenderImage;
class ImageModelImpl;
class MipImageImpl;
class RenderCommandList;
class ShapeModelImpl;
class TextModelImpl;
class UIModelImpl;
class VIGImageImpl;
class ZoomAreaDecoratorModelImpl;
struct DrawRange;
struct GlyphShapeRecord;
struct RenderStyle;
class RenderSystem;
class Scene;
struct FrameStatistics;
struct RenderSettings;

class CanvasRenderer {
public:
    // Draws one entity's model; the renderer's current commands, view and state are available.
    using ModelRoutine = std::function<void(CanvasRenderer&, EntityImpl&, RenderModelImpl&)>;

    explicit CanvasRenderer(RenderSystem& system);
    ~CanvasRenderer();

    // first: resources pending (a placeholder was drawn); second: incomplete (another level than
    // wanted, or an outdated shadow or impostor); time: when animated content changes next
    // (seconds on the projection's clock; +infinity for never). discardIncomplete drops the
    // canvas commands of a frame that is not complete.
    RenderResult RenderScene(RenderContext& context, Scene& scene, const Projection& projection,
                             bool discardIncomplete);
    RenderResult DrawEntities(RenderContext& context, EntityImpl& root, const std::vector<EntityImpl*>& selected,
                              const ViewTransform& view);
    void IssueRequests();
    void ClearRequests() { requests_.Clear(); }
    FrameRequestList TakeRequests();
    FrameRequestList& GetRequests() { return requests_; }

    // The fragment block, then the vertex block, each copied into the list's uniform buffer.
    void PushUniforms(const void* vertex, int32_t vertexSize, const void* fragment, int32_t fragmentSize);

    // The drawing routine of a model kind (the content drawing installs them); null draws nothing.
    void SetModelRoutine(ModelType type, ModelRoutine routine);

    // During DrawEntities.
    RenderCommandList* GetCommands() const { return commands_; }
    const ViewTransform* GetView() const { return view_; }
    RenderSystem& GetRenderSystem() const { return system_; }
    bool IsDrawingMask() const { return drawingMask_; }
    int32_t GetMaskDepth() const { return int32_t(maskStack_.size()); }
    // The canvas state: content, or mask geometry while a mask is drawn.
    PipelineSettings GetCanvasState() const;
    // The entity's colour: its world colour transform with the alpha multiplier times its world
    // opacity.
    static Cxform GetEntityColor(EntityImpl& entity);
    void SetResourcesPending() { resourcesPending_ = true; }
    void SetIncomplete() { incomplete_ = true; }
    void LowerUpdateTime(double time) { updateTime_ = time < updateTime_ ? time : updateTime_; }

    // ---- content drawing (the routines installed for each model kind) ----
    // One textured quad: the unit square under `quadMatrix`, sampling the texture rectangle (a box
    // in texture coordinates), with the entity colour and the canvas state.
    void DrawImageQuad(EntityImpl& entity, const float quadMatrix[16], GPUTexture* texture, const Box2f& textureRect);
    // The loading placeholder over the entity's local bounds.
    void DrawPlaceholder(EntityImpl& entity);
    // Image models by the kind of their resource.
    void DrawImageModel(EntityImpl& entity, ImageModelImpl& model);
    // Still and video images: the render image's texture over the model rectangle.
    void DrawRenderImage(EntityImpl& entity, IRenderImage& image, const Box2f& rect);
    void DrawMipImage(EntityImpl& entity, ImageModelImpl& model, MipImageImpl& image);
    void DrawGIFImage(EntityImpl& entity, GIFImageImpl& image);
    void DrawVIGImage(EntityImpl& entity, ImageModelImpl& model, VIGImageImpl& image);
    // Shapes: the ready level nearest the wanted one, range by range with its style.
    void DrawShape(EntityImpl& entity, ShapeModelImpl& model);
    void DrawRange(EntityImpl& entity, const RenderStyle& style, const render::DrawRange& range, const MeshBuffer& mesh);
    void DrawBitmapFill(EntityImpl& entity, const RenderStyle& style, const render::DrawRange& range, const MeshBuffer& mesh);
    void DrawTiledBitmapFill(EntityImpl& entity, const RenderStyle& style, MipImageImpl& image, int32_t level,
                             const Box2f& area);
    // Texts: glyph quads of the atlas level for their pixel size, or glyph outlines past the
    // atlas; their background rectangles outside masks.
    void DrawText(EntityImpl& entity, TextModelImpl& model);
    void DrawUIModel(EntityImpl& entity, UIModelImpl& model);
    void DrawZoomAreaDecorator(EntityImpl& entity, ZoomAreaDecoratorModelImpl& model);
    // The mesh range's buffers and its indexed draw.
    void DrawMeshRange(const MeshBuffer& mesh, const render::DrawRange& range);

    static PipelineSettings ContentState(int32_t depth);
    // Tiled fills: set the scratch bit where the range is drawn at the current depth; draw only
    // where it is set, clearing it, so overlapping tiles fill each pixel once.
    static PipelineSettings AreaMarkingState(int32_t depth);
    static PipelineSettings MarkedAreaState();
    static PipelineSettings MaskGeometryState(int32_t depth);
    static PipelineSettings MaskRemovalState(int32_t depth);

private:
    void InstallContentRoutines();
    // The bitmap fill's image level with a sampler for its wrap mode, pipeline "Bitmap fill".
    void RenderBitmapFill(EntityImpl& entity, const RenderStyle& style, const render::DrawRange& range, const MeshBuffer& mesh,
                          MipImageImpl* image, int32_t level);
    void Filter(const ViewTransform& view);
    void Visit(EntityImpl& entity);
    void DrawMaskGeometry(EntityImpl& mask);
    void VisitMaskSubtree(EntityImpl& entity);
    bool DrawModel(EntityImpl& entity);
    void StoreEntityMatrix(EntityImpl& entity);
    void DrawShadow(EntityImpl& entity);
    void DrawImpostor(EntityImpl& entity);
    const bool* SwitchFor(ModelType type) const;

    RenderSystem& system_;
    const RenderSettings* settings_;
    FrameStatistics* statistics_;
    RenderCommandList* commands_ = nullptr;
    const ViewTransform* view_ = nullptr;
    std::vector<EntityImpl*> visible_;
    std::vector<EntityImpl*> maskStack_;
    bool drawingMask_ = false;
    int32_t frameStamp_ = 0;
    bool resourcesPending_ = false;
    bool incomplete_ = false;
    double updateTime_ = 0;
    FrameRequestList requests_;
    std::array<ModelRoutine, 8> routines_;
    std::vector<GlyphShapeRecord> glyphShapes_;  // scratch list of DrawText
};

}  // namespace lorimo::render
