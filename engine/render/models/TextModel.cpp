#include "engine/render/models/TextModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/RenderServices.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/GlyphCache.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

struct GlyphVertex {
    float x, y, u, v;
    uint32_t color;
};
static_assert(sizeof(GlyphVertex) == 20);

struct BackgroundVertex {
    float x, y, z;
    uint32_t color;
};
static_assert(sizeof(BackgroundVertex) == 16);

void AppendQuadIndices(Mesh& mesh, uint32_t n) {
    const uint32_t order[6] = {n, n + 1, n + 3, n + 3, n + 1, n + 2};
    for (uint32_t i : order) mesh.AppendIndex(i);
}

// The installed render system, or null (models made outside one build nothing).
RenderSystem* System() {
    IRenderServices* services = GetRenderServices();
    return services ? services->GetRenderSystem() : nullptr;
}

}  // namespace

// ---- TexturedBuffer ----

TexturedBuffer::TexturedBuffer(GlyphTextureCache* glyphs, int32_t id) : atlasId(id), glyphs_(glyphs) {
    if (glyphs_) glyphs_->AddAtlasUse(atlasId);
}

TexturedBuffer::~TexturedBuffer() {
    if (glyphs_) glyphs_->RemoveAtlasUse(atlasId);
    if (record && pool_) pool_->Release(record, false);
}

void TexturedBuffer::Upload(MeshBufferPool* pool, Mesh data, bool deferred) {
    pool_ = pool;
    indexCount = data.GetIndexCount();
    if (!pool_) return;
    if (deferred) {
        mesh = std::make_unique<Mesh>(std::move(data));
        record = pool_->CreateDeferred(mesh.get(), this);
        return;
    }
    MeshBuffer* created = pool_->Create(data, this, false);
    // A mesh larger than the whole budget is evicted (and reported) before Create returns.
    if (created->list != MeshBuffer::List::Released) {
        record = created;
        uploaded = true;
    }
}

void TexturedBuffer::OnMeshEvicted(MeshBuffer*) {
    record = nullptr;
    mesh.reset();
}

void TexturedBuffer::OnMeshUploaded(MeshBuffer*) {
    mesh.reset();
    uploaded = true;
}

// ---- TextModel ----

TextModel::TextModel(TextModelImpl* impl) : RenderModel(impl), impl_(impl) {}

bool TextModel::IsContentReady() const { return impl_->IsReady(); }

// ---- TextModelImpl ----

TextModelImpl::QuadBuilder::QuadBuilder(GlyphTextureCache* cache, int32_t id, int32_t glyphCount)
    : mesh(kVertexPosition2DTexCoordColor), atlasId(id), glyphs(cache) {
    // Room for the whole text at once, so appending never reallocates mid-build.
    const int32_t quads = std::min(glyphCount, kMaxQuadsPerBuffer);
    mesh.ReserveVertices(quads * 4);
    mesh.ReserveIndices(quads * 6);
    if (glyphs) glyphs->AddAtlasUse(atlasId);
}

TextModelImpl::QuadBuilder::~QuadBuilder() {
    if (glyphs) glyphs->RemoveAtlasUse(atlasId);
}

TextModelImpl::TextModelImpl(Clock clock)
    : RenderModelImpl(ModelType::Text),
      clock_(clock ? clock : &GetMonotonicTimeMs),
      glyphCache_(System() ? System()->GetGlyphTextureCache() : nullptr),
      pool_(GetMeshBufferPool()) {}

TextModelImpl::~TextModelImpl() {
    if (RenderSystem* system = System()) {
        system->GetWorkQueue().Remove(this);
        system->ForgetTextLevels(this);
    }
    for (Level& level : levels_) {
        level.buffers.clear();
        level.builders.clear();
    }
    ReleaseBackground();
}

void TextModelImpl::SetText(const TextRenderData& data, bool eager) {
    rectangles_ = data.rectangles;
    bounds_ = data.bounds;
    eager_ = eager;
    glyphs_ = data.glyphs;
    for (const TextGlyph& g : glyphs_) largestSize_ = std::max(largestSize_, g.size);
    BuildBackground();
    if (eager_) BuildLevel(0);
}

void TextModelImpl::BuildBackground() {
    if (rectangles_.empty() || !pool_) return;
    Mesh mesh(kVertexPosition3DColor);
    mesh.ReserveVertices(int32_t(rectangles_.size() * 4));
    mesh.ReserveIndices(int32_t(rectangles_.size() * 6));
    for (const TextBackgroundRect& r : rectangles_) {
        const uint32_t n = uint32_t(mesh.GetVertexCount());
        const BackgroundVertex v[4] = {{r.x, r.y - r.height, 0, r.color},
                                       {r.x + r.width, r.y - r.height, 0, r.color},
                                       {r.x + r.width, r.y, 0, r.color},
                                       {r.x, r.y, 0, r.color}};
        mesh.AppendVertices(v, 4);
        AppendQuadIndices(mesh, n);
    }
    ReleaseBackground();
    background_ = pool_->CreatePermanent(mesh, false);
    backgroundIndexCount_ = mesh.GetIndexCount();
    hasBackground_ = true;
}

void TextModelImpl::ReleaseBackground() {
    if (background_ && pool_) pool_->Release(background_, false);
    background_ = nullptr;
    hasBackground_ = false;
}

void TextModelImpl::AddQuads(int32_t level, int32_t begin, int32_t end, Builders& builders) {
    if (!glyphCache_) return;
    const float A = float(GlyphTextureCache::GetAtlasSize(level));
    const float S = GlyphTextureCache::GetClassGlyphSize(level);
    QuadBuilder* builder = nullptr;
    for (int32_t i = begin; i < end; ++i) {
        const TextGlyph& g = glyphs_[size_t(i)];
        const GlyphTextureEntry& e = glyphCache_->GetGlyph(g.key, level);
        const float ox = e.placement[0], oy = e.placement[1], w = e.placement[2], h = e.placement[3];
        if (w == 0 || h == 0 || e.atlasId < 0) continue;  // spaces, glyphs without pixels
        if (!builder || builder->atlasId != e.atlasId) {
            std::unique_ptr<QuadBuilder>& slot = builders[e.atlasId];
            if (!slot) slot = std::make_unique<QuadBuilder>(glyphCache_, e.atlasId, int32_t(glyphs_.size()));
            builder = slot.get();
        }
        if (builder->quads >= kMaxQuadsPerBuffer) {
            static bool warned = false;
            if (!std::exchange(warned, true))
                LogMessage(LOG_WARN, kLogChannel,
                           "TextModelImpl::AddQuads: more glyphs on one atlas than one mesh holds; the rest are left out");
            continue;
        }
        const float k = g.size / S;
        const float x0 = g.x + k * ox, y0 = g.y - k * oy, x1 = g.x + k * (ox + w), y1 = g.y + k * (h - oy);
        const float ax = e.atlasX, ay = e.atlasY;
        const float s0 = ax / A, t0 = ay / A, s1 = (ax + w) / A, t1 = (ay + h) / A;
        const GlyphVertex v[4] = {
            {x0, y0, s0, t0, g.color}, {x0, y1, s0, t1, g.color}, {x1, y1, s1, t1, g.color}, {x1, y0, s1, t0, g.color}};
        const uint32_t n = uint32_t(builder->mesh.GetVertexCount());
        builder->mesh.AppendVertices(v, 4);
        AppendQuadIndices(builder->mesh, n);
        ++builder->quads;
        builder->maxQuadWidth = std::max(builder->maxQuadWidth, x1 - x0);
        builder->maxQuadHeight = std::max(builder->maxQuadHeight, y1 - y0);
        AtlasHighWater& mark = builder->highWater;
        if (int32_t(ay) > mark.y) {
            mark = {int32_t(ax + float(e.atlasWidth)), int32_t(ay), e.atlasHeight};
        } else if (int32_t(ay) == mark.y) {
            mark.x = std::max(mark.x, int32_t(ax + float(e.atlasWidth)));
            mark.height = std::max(mark.height, e.atlasHeight);
        }
    }
}

void TextModelImpl::FinishLevel(int32_t level, Builders& builders) {
    std::vector<std::unique_ptr<TexturedBuffer>> buffers;
    for (auto& [id, builder] : builders) {
        if (builder->mesh.GetVertexCount() == 0) continue;
        auto buffer = std::make_unique<TexturedBuffer>(glyphCache_, id);
        buffer->maxQuadWidth = builder->maxQuadWidth;
        buffer->maxQuadHeight = builder->maxQuadHeight;
        buffer->highWater = builder->highWater;
        buffer->Upload(pool_, std::move(builder->mesh), eager_);
        buffers.push_back(std::move(buffer));
    }
    // A built level is never empty.
    if (buffers.empty()) {
        auto buffer = std::make_unique<TexturedBuffer>(glyphCache_, -1);
        buffer->Upload(pool_, Mesh(kVertexPosition2DTexCoordColor), eager_);
        buffers.push_back(std::move(buffer));
    }
    builders.clear();
    levels_[size_t(level)].buffers = std::move(buffers);  // the old buffers go
}

void TextModelImpl::BuildLevel(int32_t level) {
    if (level < 0 || level >= kLevelCount) return;
    Builders builders;
    AddQuads(level, 0, int32_t(glyphs_.size()), builders);
    FinishLevel(level, builders);
}

void TextModelImpl::ResetWork(int32_t level) {
    Level& l = levels_[size_t(level)];
    l.stamp = -1;
    l.progress = 0;
    l.builders.clear();
}

void TextModelImpl::DoWork(int32_t level) {
    if (level < 0 || level >= kLevelCount) return;
    const double start = clock_();
    Level& l = levels_[size_t(level)];
    const int32_t count = int32_t(glyphs_.size());
    while (l.progress <= count) {
        AddQuads(level, l.progress, std::min(l.progress + kGlyphsPerBatch, count), l.builders);
        l.progress += kGlyphsPerBatch;
        if (l.progress >= count) {
            FinishLevel(level, l.builders);
            ResetWork(level);
            return;
        }
        if (clock_() - start >= kSliceMs) return;
    }
}

bool TextModelImpl::CancelWork(int32_t level) {
    if (level < 0 || level >= kLevelCount) return true;
    const int32_t stamp = levels_[size_t(level)].stamp;
    if (stamp < 0) return true;
    if (GetFrameNumber() - stamp < 2) return false;
    ResetWork(level);
    return true;
}

void TextModelImpl::Start(uint64_t argument) {
    const int32_t level = int32_t(argument);
    // A level built since it was queued (BuildLevelNow, an earlier slice) has nothing to do.
    if (level >= 0 && level < kLevelCount && levels_[size_t(level)].stamp >= 0) DoWork(level);
}

bool TextModelImpl::Poll(uint64_t argument) {
    const int32_t level = int32_t(argument);
    if (level < 0 || level >= kLevelCount) return true;
    // Finished, or no longer wanted: the queue drops it.
    if (CancelWork(level)) return true;
    DoWork(level);
    return levels_[size_t(level)].stamp < 0;
}

int32_t& TextModelImpl::LevelRequestFrame(int32_t level) {
    return levels_[size_t(std::clamp(level, 0, kLevelCount - 1))].stamp;
}

void TextModelImpl::QueueLevelBuild(int32_t level) {
    if (level < 0 || level >= kLevelCount) return;
    if (RenderSystem* system = System()) system->GetWorkQueue().Add(this, uint64_t(level));
}

void TextModelImpl::BuildLevelNow(int32_t level) {
    BuildLevel(level);
    if (glyphCache_) glyphCache_->FlushUploads();
}

int32_t TextModelImpl::GetLevelState(int32_t level) {
    if (level < 0 || level >= kLevelCount) return 0;
    Level& l = levels_[size_t(level)];
    if (l.stamp == GetFrameNumber()) return 1;
    if (l.buffers.empty()) return 0;
    int32_t state = 2;
    for (const auto& buffer : l.buffers) {
        if (!buffer->record) return 0;
        if (pool_) pool_->Touch(buffer->record);
        if (!buffer->uploaded) return 1;
        if (buffer->atlasId != -1 && glyphCache_) {
            const AtlasHighWater& m = buffer->highWater;
            const int32_t upload = glyphCache_->GetUploadState(level, buffer->atlasId, m.x, m.y, m.height);
            if (upload == 0) return 0;
            if (upload == 1) state = 1;
        }
    }
    return state;
}

bool TextModelImpl::IsReady() const {
    return !eager_ || const_cast<TextModelImpl*>(this)->GetLevelState(0) == 2;
}

void TextModelImpl::OnGraphicsSuspended() {
    for (Level& level : levels_) level.buffers.clear();
    ReleaseBackground();
}

void TextModelImpl::OnGraphicsResumed() { BuildBackground(); }

void TextModelImpl::CollectGlyphShapes(const Box2f& view, std::vector<GlyphShapeRecord>& out) {
    GlyphShapeCache* shapes = System() ? System()->GetGlyphShapeCache() : nullptr;
    if (!shapes) return;
    const bool everything = view.Contains(bounds_);
    for (const TextGlyph& g : glyphs_) {
        RenderModel* shape = shapes->GetShape(g.key);
        if (!shape) continue;
        if (!everything) {
            const Box2f b = shape->GetBounds();
            const Box2f placed(g.x + b.minX * g.size, g.y + b.minY * g.size, g.x + b.maxX * g.size,
                               g.y + b.maxY * g.size);
            if (!view.Intersects(placed)) continue;
        }
        GlyphShapeRecord record;
        record.x = g.x, record.y = g.y, record.size = g.size, record.color = g.color, record.shape = shape;
        out.push_back(record);
    }
}

}  // namespace lorimo::render
