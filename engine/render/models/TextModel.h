#pragma once
// Text models: laid-out text drawn as coloured glyph quads cut from the glyph atlases, plus solid
// background rectangles. Each of the five glyph size classes is a level of the model; a level
// holds one textured buffer per atlas its glyphs use, each a quad mesh in the mesh buffer pool.
// Levels are built on request, at once or in time slices of the render system's work queue (a
// large text has tens of thousands of glyphs). For large zoom factors drawing takes the glyph
// outlines instead (CollectGlyphShapes). Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/RenderWorkQueue.h"
#include "engine/render/geometry/Mesh.h"
#include "engine/render/geometry/MeshBufferPool.h"
#include "engine/render/models/RenderModel.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/text/fonts/FontId.h"

namespace lorimo::render {

class GlyphTextureCache;
class GlyphShapeCache;
class TextModelImpl;

// One glyph: origin in model units, text size, colour (R, G, B, A bytes), font and glyph.
struct TextGlyph {
    float x = 0;
    float y = 0;
    float size = 0;
    uint32_t color = 0;
    GlyphKey key;
};

struct TextBackgroundRect {
    float x = 0;
    float y = 0;  // the bottom edge; the rectangle reaches up to y - height
    float width = 0;
    float height = 0;
    uint32_t color = 0;
};

struct TextRenderData {
    std::vector<TextGlyph> glyphs;
    std::vector<TextBackgroundRect> rectangles;
    Box2f bounds;
};

// A glyph drawn as geometry: its outline shape model placed at (x, y) and scaled by size.
struct GlyphShapeRecord {
    uint8_t reserved[8] = {};
    float x = 0;
    float y = 0;
    float size = 0;
    uint32_t color = 0;
    RenderModel* shape = nullptr;
};

// The furthest atlas position a mesh's quads use: end x of its lowest row, that row's y and height.
struct AtlasHighWater {
    int32_t x = 0;
    int32_t y = -1;
    int32_t height = 0;
};

// The quads of one level over one atlas, in the mesh buffer pool. It counts as one use of its
// atlas while it exists.
class TexturedBuffer final : public IMeshUser {
public:
    TexturedBuffer(GlyphTextureCache* glyphs, int32_t atlasId);
    // Gives back the atlas use and the pool record.
    ~TexturedBuffer();
    TexturedBuffer(const TexturedBuffer&) = delete;
    TexturedBuffer& operator=(const TexturedBuffer&) = delete;

    // Deferred: the buffer keeps the mesh until the pool uploads it. Otherwise uploaded now.
    void Upload(MeshBufferPool* pool, Mesh mesh, bool deferred);
    void OnMeshEvicted(MeshBuffer* record) override;
    void OnMeshUploaded(MeshBuffer* record) override;

    int32_t atlasId;
    MeshBuffer* record = nullptr;  // null once evicted
    std::unique_ptr<Mesh> mesh;    // kept until uploaded (deferred uploads)
    int32_t indexCount = 0;
    float maxQuadWidth = 0;
    float maxQuadHeight = 0;
    AtlasHighWater highWater;
    bool uploaded = false;

private:
    GlyphTextureCache* glyphs_;
    MeshBufferPool* pool_ = nullptr;
};

// The public handle, embedded in the implementation.
class TextModel final : public RenderModel {
public:
    explicit TextModel(TextModelImpl* impl);
    bool IsContentReady() const;
    TextModelImpl* GetTextImpl() const { return impl_; }

private:
    TextModelImpl* impl_;
};

class TextModelImpl final : public IWorkItem, public ITextLevels, public RenderModelImpl {
public:
    static constexpr int32_t kLevelCount = 5;
    static constexpr int32_t kGlyphsPerBatch = 100;
    static constexpr double kSliceMs = 1.0;
    // One atlas mesh of a level has 16-bit indices: glyphs beyond this many quads are left out.
    static constexpr int32_t kMaxQuadsPerBuffer = 16384;
    using Clock = double (*)();

    // `clock` (milliseconds) limits the time slices; null uses the monotonic clock.
    explicit TextModelImpl(Clock clock = nullptr);
    // Leaves the work queue, then gives back every buffer and the background mesh.
    ~TextModelImpl() override;

    // Once, right after construction. An eager model builds level 0 at once and is ready only
    // when that level's meshes and atlas rows are on the GPU.
    void SetText(const TextRenderData& data, bool eager);

    // 0 not built (or a mesh evicted, or an atlas gone), 1 in progress or uploading, 2 ready.
    int32_t GetLevelState(int32_t level);
    // Drawing asks for a level through a frame request list (or RenderSystem::RequestTextLevel):
    // the level remembers the frame of its last request, and the render system queues its
    // building in the work queue at the end of that frame.
    int32_t& LevelRequestFrame(int32_t level) override;
    void QueueLevelBuild(int32_t level) override;
    // Builds the level and puts every pending atlas row on the GPU now.
    void BuildLevelNow(int32_t level);
    // One slice of a requested level: batches of glyphs until done or the slice time is used.
    void DoWork(int32_t level);
    // True when the level has no pending work, or its partial work was dropped because it was
    // not requested for two frames; false while it is still wanted.
    bool CancelWork(int32_t level);
    // The glyphs whose outline shapes meet the view box.
    void CollectGlyphShapes(const Box2f& view, std::vector<GlyphShapeRecord>& out);

    // IWorkItem, the level as argument: Start runs a slice of a still requested level; Poll runs
    // further slices and is done once the level is built or no longer wanted.
    void Start(uint64_t level) override;
    bool Poll(uint64_t level) override;

    RenderModel* GetRenderModel() override { return &handle_; }
    TextModel* GetTextModel() { return &handle_; }
    Box2f GetBounds() const override { return bounds_; }
    bool IsReady() const override;
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override;
    void OnGraphicsResumed() override;

    const std::vector<std::unique_ptr<TexturedBuffer>>& GetBuffers(int32_t level) const {
        return levels_[size_t(level)].buffers;
    }
    int32_t GetWorkStamp(int32_t level) const { return levels_[size_t(level)].stamp; }
    int32_t GetWorkProgress(int32_t level) const { return levels_[size_t(level)].progress; }
    bool HasBackground() const { return hasBackground_; }
    MeshBuffer* GetBackgroundMesh() const { return background_; }
    int32_t GetBackgroundIndexCount() const { return backgroundIndexCount_; }
    float GetLargestGlyphSize() const { return largestSize_; }
    bool IsEager() const { return eager_; }

private:
    // The quads of one atlas while a level is built; holds an atlas use so that a class-0 atlas
    // is not freed under a level built over several frames.
    struct QuadBuilder {
        QuadBuilder(GlyphTextureCache* glyphs, int32_t atlasId, int32_t glyphCount);
        ~QuadBuilder();
        QuadBuilder(const QuadBuilder&) = delete;
        QuadBuilder& operator=(const QuadBuilder&) = delete;

        Mesh mesh;
        int32_t quads = 0;
        float maxQuadWidth = 0;
        float maxQuadHeight = 0;
        AtlasHighWater highWater;
        int32_t atlasId;
        GlyphTextureCache* glyphs;
    };
    using Builders = std::map<int32_t, std::unique_ptr<QuadBuilder>>;
    struct Level {
        std::vector<std::unique_ptr<TexturedBuffer>> buffers;
        int32_t stamp = -1;
        int32_t progress = 0;
        Builders builders;
    };

    void BuildBackground();
    void ReleaseBackground();
    void BuildLevel(int32_t level);
    void AddQuads(int32_t level, int32_t begin, int32_t end, Builders& builders);
    void FinishLevel(int32_t level, Builders& builders);
    void ResetWork(int32_t level);

    TextModel handle_{this};
    Clock clock_;
    Box2f bounds_;
    std::vector<TextGlyph> glyphs_;
    std::vector<TextBackgroundRect> rectangles_;
    MeshBuffer* background_ = nullptr;
    int32_t backgroundIndexCount_ = 0;
    bool hasBackground_ = false;
    Level levels_[kLevelCount];
    bool eager_ = false;
    float largestSize_ = 1.0f;
    GlyphTextureCache* glyphCache_ = nullptr;
    MeshBufferPool* pool_ = nullptr;
};

}  // namespace lorimo::render
