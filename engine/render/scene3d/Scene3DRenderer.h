#pragma once
// Draws a 3D scene of flat cards into a render context: culled against the view frustum, opaque
// interiors first with depth writes, then everything blended farthest first, with anti-aliased
// edges, rounded crops, cached blurred shadows and shapes optionally drawn through a cached image.
// It only appends commands; the render contexts submit them.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/render/backend/RenderTypes.h"
#include "engine/render/scene3d/Scene3D.h"
#include "foundation/Color.h"

namespace lorimo::render {

class GPUTexture;
class RenderCommandList;
class RenderContext;
class RenderSystem;
struct RenderSettings;
struct Projection;

struct Scene3DDrawResult {
    bool contentMissing = false;
    bool degraded = false;
    double redrawTime = std::numeric_limits<double>::infinity();
};

// What every entity draw of one frame needs of the view.
struct Scene3DViewParameters {
    float viewportWidth = 0;
    float viewportHeight = 0;
    Matrix4f viewProjection{};
    Matrix4f inverseViewProjection{};
    double time = 0;  // seconds; animates GIFs
};

// The vertex block of the card pipelines ("Sprite AA", "Sprite AA Interp"): the unit card is
// stretched over `bounds` (x, y, width, height) by the vertex stage, which moves each corner
// outwards or inwards by the anti-aliasing margin (`edge`: pixel diagonal in normalised device
// units, corner inset, relative corner diameter) and picks the corner's colour transform.
struct CardVertexUniforms {
    float viewProjectionModel[16];
    float model[16];
    float inverseViewProjection[16];
    float bounds[4];
    float edge[4];
    float multiply[4][4];  // per corner; corner 0's in all four when the card has one transform
    float add[4][4];
};
static_assert(sizeof(CardVertexUniforms) == 352);

// The fragment block of the card pipelines: texture placement, rounding, opacity and corner 0's
// colour transform (which "Sprite AA" reads; the interpolating pipeline takes the vertex stage's).
struct CardFragmentUniforms {
    float texOffsetScale[4];  // offset x, y; scale x, y
    float corner[4];          // inset, relative diameter, aspect x, aspect y
    float params[4];          // opacity, 1 when the pass writes depth, pixel diagonal, 0
    float multiply[4];
    float add[4];
};
static_assert(sizeof(CardFragmentUniforms) == 80);

struct CardUniforms {
    CardVertexUniforms vertex;
    CardFragmentUniforms fragment;
};

class CorvinRenderer {
public:
    CorvinRenderer() = default;
    ~CorvinRenderer();
    CorvinRenderer(const CorvinRenderer&) = delete;
    CorvinRenderer& operator=(const CorvinRenderer&) = delete;

    // Called by the render system once its settings and built-in meshes exist.
    void Init(RenderSystem* system);
    // Destroys the offscreen helpers and forgets the render system. Listed scenes stay (deleted
    // with the renderer) but give back their cached images, which go with the render system.
    void Shutdown();

    // A new, empty scene owned by the renderer.
    Scene3D* CreateScene3D();
    // Deletes a scene made here with all its entities (the last scene takes its place in the
    // list); a scene not made here is left alone.
    void DestroyScene3D(Scene3D* scene);
    const std::vector<std::unique_ptr<Scene3D>>& GetScenes() const { return scenes_; }

    Scene3DDrawResult RenderScene(RenderContext& context, Scene3D& scene, const Projection& projection);
    // Appends the commands drawing one entity into the current list.
    void DrawEntity(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings);

    // The two card blocks of an entity whose unit card covers `bounds` of a content of
    // `contentSize`.
    static CardUniforms MakeCardUniforms(const Entity3D& entity, const Scene3DViewParameters& view,
                                         const Box2f& bounds, Float2 contentSize, bool writesDepth);
    // Corner 0's colour transform with the entity's opacity as alpha multiplier.
    static Cxform EntityColorTransform(const Entity3D& entity);

private:
    void DrawImageEntity(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings);
    void DrawShapeEntity(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings);
    void DrawTextEntity(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings);
    // Draws the shape through its cached render image in the object cache (cache shapes on).
    void DrawCachedShape(Entity3D& entity, ShapeModelImpl& shape, const Scene3DViewParameters& view,
                         const PipelineSettings& settings);
    // Draws `shape` at level `level`, or a complete neighbour; true when another level than the
    // wanted one was found (then the wanted one is requested).
    bool DrawShapeLevel(ShapeModelImpl& shape, RenderCommandList& list, const Matrix4f& viewProjection,
                        int32_t level, const Cxform& cxform, const PipelineSettings& settings);
    // Pushes the two card uniform blocks for an entity whose unit card covers `bounds`.
    void WriteEntityUniforms(RenderCommandList& list, const Entity3D& entity, const Scene3DViewParameters& view,
                             const Box2f& bounds, Float2 contentSize, bool writesDepth);
    // Draws `texture` as the entity's card over `bounds` with a card pipeline and card mesh
    // (built-in mesh ids), pushing the card blocks first.
    void DrawCard(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings,
                  GPUTexture* texture, const Box2f& bounds, Float2 contentSize, int32_t pipeline, int32_t mesh);
    // The texture an image entity shows this frame, asking for it when it is not there (null).
    GPUTexture* GetContentTexture(Entity3D& entity, const Scene3DViewParameters& view);
    void RenderShadow(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings);
    void EnsureBlurTargets(int32_t width, int32_t height);

    RenderSystem* system_ = nullptr;
    const RenderSettings* settings_ = nullptr;
    std::vector<std::unique_ptr<Scene3D>> scenes_;
    RenderContext* blurTarget_ = nullptr;
    RenderContext* auxBlurTarget_ = nullptr;
    RenderContext* objectCache_ = nullptr;
    bool contentMissing_ = false;
    bool degraded_ = false;
    double redrawTime_ = std::numeric_limits<double>::infinity();
    RenderCommandList* currentList_ = nullptr;
    std::vector<Entity3D*> opaqueList_;
    std::vector<Entity3D*> drawList_;
};

}  // namespace lorimo::render
