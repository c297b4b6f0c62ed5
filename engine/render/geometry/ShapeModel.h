#pragma once
// The render model of a vector shape. It keeps its own copy of the built shape and turns it on
// demand into meshes of the mesh buffer pool at five levels of detail, tessellated at once or in
// a job on the render system's resource loading queue; drawing picks a ready level by on-screen
// size and draws each range with the style it names. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/geometry/Mesh.h"
#include "engine/render/geometry/MeshBufferPool.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeLevels.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "engine/render/models/RenderModel.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/runtime/Job.h"

namespace lorimo::render {

class LineDashPattern;

// A bitmap fill as a shape model draws it: its image, wrap mode and the mapping from shape
// coordinates into image space with its inverse.
class BitmapFillRecord {
public:
    explicit BitmapFillRecord(const BitmapFillDef& def);

    const BitmapFillDef& GetDef() const { return def_; }
    RenderModel* GetImage() const { return def_.imageModel; }
    // A fill without an image has nothing to wait for.
    bool IsImageReady() const;
    const Matrix2D& GetMatrix() const { return def_.matrix; }
    const Matrix2D& GetInverse() const { return inverse_; }
    void SetTransform(const Matrix2D& matrix);

private:
    BitmapFillDef def_;
    Matrix2D inverse_;
};

// How one range is drawn: made from every fill style of the shape, then every line style.
struct RenderStyle {
    FillStyle fill;
    BitmapFillRecord* bitmapFill = nullptr;  // fill styles only
    std::vector<float> dashes;
    float dashOffset = 0.0f;
    float dashScale = 1.0f;
    LineDashPattern* dashPattern = nullptr;  // non-scaling dashed strokes only
    float strokeWidth = 0.0f;
    bool nonScaling = false;
    bool isStroke = false;
};

// Tessellates a copy of a shape on a worker thread.
struct TessellatorJob {
    using Result = TessJobResult;
    static constexpr const char* kName = "TessellatorJob";

    Shape2DBuilder shape;
    float strokePrecision = 0.0f;
    float curveTolerance = 0.0f;

    static Result Execute(TessellatorJob input);
};

class ShapeModelImpl final : public RenderModelImpl, public ILevelBuilder {
public:
    // The meshes of one level of detail; the pool tells it of uploads and evictions.
    class LOD final : public IMeshUser {
    public:
        enum State : int32_t { kNone = 0, kJobQueued = 1, kUploading = 2, kReady = 3 };

        struct Entry {
            MeshBuffer* record = nullptr;
            std::vector<DrawRange> ranges;
            bool keepGeometry = false;  // a range's style has a dash texture: stroke lengths change
            bool uploaded = false;
            std::unique_ptr<Mesh> geometry;  // kept while the upload is queued, or for good
        };

        LOD() = default;
        ~LOD() { Clear(); }
        LOD(const LOD&) = delete;
        LOD& operator=(const LOD&) = delete;

        // The pool released one record: every record of the level goes and it must be built again.
        void OnMeshEvicted(MeshBuffer* record) override;
        void OnMeshUploaded(MeshBuffer* record) override;

        // Gives the entry's record back to the pool without notification and frees its data.
        void DestroyEntry(Entry& entry);
        void MarkUploaded(Entry& entry);
        // Destroys every entry, last first; state 0.
        void Clear();

        std::vector<Entry> entries;
        JobHandle job;
        int32_t state = kNone;
        float aspect = 0.0f;  // the aspect the stroke lengths were computed for
        MeshBufferPool* pool = nullptr;
        ShapeModelImpl* owner = nullptr;  // told when the level becomes ready

    private:
        friend class ShapeModelImpl;
        bool building_ = false;
        bool evictedWhileBuilding_ = false;
    };

    // `glyph` marks the shapes of glyphs (kept for their cache).
    ShapeModelImpl(Shape2DBuilder shape, bool generateNow, bool glyph = false);
    ~ShapeModelImpl() override;

    RenderModel* GetModel() { return GetRenderModel(); }
    Box2f GetBounds() const override;
    // The styles' images and dash textures are ready and some level is.
    bool IsReady() const override;
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override { ReleaseResources(); }
    void OnGraphicsResumed() override { EnsureDrawable(); }

    // ILevelBuilder: what drawing asks for after a frame.
    bool IsLevelBuilt(int32_t level) override { return IsLevelReady(level); }
    void BuildLevel(int32_t level) override { RequestLevel(level); }

    bool IsLevelReady(int32_t level) const;
    // A level that is not ready is built: dashed strokes at once, everything else in a job.
    void RequestLevel(int32_t level);
    void EnsureLevel(int32_t level);
    // Tessellates on this thread and replaces the level's meshes with the result.
    void GenerateLOD(int32_t level);
    // Takes a tessellation into a level; a level already uploading or ready drops it.
    void ApplyTessellation(int32_t level, TessJobResult result, bool deferred);
    void ReleaseResources();
    void EnsureDrawable();

    const RenderStyle& GetStyle(int32_t index) const { return styles_[size_t(index)]; }
    size_t GetStyleCount() const { return styles_.size(); }
    bool HasNonScalingDashedStrokes() const { return nonScalingDashed_; }
    bool HasDashedStrokes() const { return dashed_; }
    bool IsGlyph() const { return glyph_; }
    const Shape2DBuilder& GetShape() const { return shape_; }
    const LOD& GetLevel(int32_t level) const { return levels_[size_t(ClampLevel(level))]; }
    LOD& GetLevel(int32_t level) { return levels_[size_t(ClampLevel(level))]; }

    float GetAspect() const { return aspect_; }
    // sqrt((c² + d²) / (a² + b²)) of a 2x3 transform; a degenerate transform leaves it.
    void SetAspectFromTransform(float a, float b, float c, float d, float tx, float ty);
    // Rewrites the stroke lengths of every ready level whose aspect is out of date.
    void UpdateAllStrokeLengths();
    void UpdateStrokeLengths(int32_t level);
    void SetBitmapFillTransform(const Matrix2D& matrix);

    // The record of a bitmap fill, shared by fills of equal image key and matrix.
    BitmapFillRecord* GetBitmapFill(const BitmapFillDef& def);
    void BuildStyles();

private:
    // Tells the ready listeners once the model has become ready.
    void NotifyIfReady();
    static int32_t ClampLevel(int32_t level) { return level < 0 ? 0 : level >= kShapeLevelCount ? kShapeLevelCount - 1 : level; }
    TessellatorJob MakeJobInput(int32_t level) const;
    void GenerateLODAsyncInternal(int32_t level);
    void ReleaseLevels();
    bool StylesHaveDashTexture(const std::vector<DrawRange>& ranges) const;

    Shape2DBuilder shape_;
    LOD levels_[kShapeLevelCount];
    std::unordered_map<int32_t, std::vector<std::unique_ptr<BitmapFillRecord>>> bitmapFills_;
    std::vector<RenderStyle> styles_;
    float aspect_ = 1.0f;
    bool nonScalingDashed_ = false;
    bool dashed_ = false;
    bool glyph_ = false;
    mutable bool styleResourcesReady_ = false;
};

}  // namespace lorimo::render
