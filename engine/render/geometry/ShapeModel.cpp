#include "engine/render/geometry/ShapeModel.h"

#include <cmath>
#include <utility>

#include "engine/render/LineDashPattern.h"
#include "engine/render/RenderServices.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/ModelManager.h"
#include "engine/runtime/JobSystem.h"

namespace lorimo::render {

// ---- bitmap fill records ----

BitmapFillRecord::BitmapFillRecord(const BitmapFillDef& def) : def_(def), inverse_(def.matrix.Inverse()) {}

bool BitmapFillRecord::IsImageReady() const { return !def_.imageModel || def_.imageModel->IsReady(); }

void BitmapFillRecord::SetTransform(const Matrix2D& matrix) {
    def_.matrix = matrix;
    inverse_ = matrix.Inverse();
}

// ---- the tessellation job ----

TessellatorJob::Result TessellatorJob::Execute(TessellatorJob input) {
    return TessellateShape(input.shape, input.strokePrecision, input.curveTolerance);
}

// ---- levels ----

void ShapeModelImpl::LOD::DestroyEntry(Entry& entry) {
    // The record goes first: a queued upload still points at the geometry.
    if (entry.record && pool) pool->Release(entry.record, false);
    entry.record = nullptr;
    entry.geometry.reset();
    entry.ranges.clear();
}

void ShapeModelImpl::LOD::MarkUploaded(Entry& entry) {
    entry.uploaded = true;
    if (!entry.keepGeometry) entry.geometry.reset();
}

void ShapeModelImpl::LOD::Clear() {
    for (size_t i = entries.size(); i-- > 0;) DestroyEntry(entries[i]);
    entries.clear();
    state = kNone;
}

void ShapeModelImpl::LOD::OnMeshEvicted(MeshBuffer* record) {
    for (Entry& entry : entries) {
        if (entry.record != record) continue;
        entry.record = nullptr;  // the pool is already releasing it
        if (building_) {
            // The level is being filled: it is emptied once the last record is in.
            evictedWhileBuilding_ = true;
            return;
        }
        Clear();
        return;
    }
    // A record evicted by its own upload before the level could store it.
    if (building_) evictedWhileBuilding_ = true;
}

void ShapeModelImpl::LOD::OnMeshUploaded(MeshBuffer* record) {
    bool all = true;
    for (Entry& entry : entries) {
        if (entry.record == record) MarkUploaded(entry);
        all = all && entry.uploaded;
    }
    if (all && state == kUploading) {
        state = kReady;
        if (owner) owner->NotifyIfReady();
    }
}

// ---- the model ----

ShapeModelImpl::ShapeModelImpl(Shape2DBuilder shape, bool generateNow, bool glyph)
    : RenderModelImpl(ModelType::Shape), shape_(std::move(shape)), glyph_(glyph) {
    for (LOD& level : levels_) level.owner = this;
    for (const Shape2DPath& path : shape_.paths) {
        if (path.lineStyle < 0 || size_t(path.lineStyle) >= shape_.lineStyles.size()) continue;
        const LineStyle& line = shape_.lineStyles[size_t(path.lineStyle)];
        if (line.dashes.empty()) continue;
        if (line.nonScalingStroke) nonScalingDashed_ = true;
        if (line.width != -1.0f) dashed_ = true;
    }
    if (generateNow) GenerateLOD(3);
}

ShapeModelImpl::~ShapeModelImpl() { ReleaseLevels(); }

Box2f ShapeModelImpl::GetBounds() const {
    const Box2d& b = shape_.bounds;
    if (b.IsEmpty()) return Box2f();
    return Box2f(float(b.minX), float(b.minY), float(b.maxX), float(b.maxY));
}

bool ShapeModelImpl::IsReady() const {
    if (!styleResourcesReady_) {
        if (!shape_.fillStyles.empty() || !shape_.lineStyles.empty()) {
            if (styles_.empty()) return false;
            for (const auto& [key, records] : bitmapFills_)
                for (const auto& record : records)
                    if (!record->IsImageReady()) return false;
            for (const RenderStyle& style : styles_) {
                if (!style.dashPattern) continue;
                Image* image = style.dashPattern->GetImage();
                if (!image || !image->IsTextureValid()) return false;
            }
        }
        styleResourcesReady_ = true;
    }
    for (const LOD& level : levels_)
        if (level.state == LOD::kReady) return true;
    return false;
}

bool ShapeModelImpl::IsLevelReady(int32_t level) const { return GetLevel(level).state == LOD::kReady; }

TessellatorJob ShapeModelImpl::MakeJobInput(int32_t level) const {
    const ShapeLevelParams& params = GetShapeLevelParams(level);
    TessellatorJob input;
    input.shape = shape_;
    input.strokePrecision = float(params.strokePrecision);
    input.curveTolerance = float(params.curveTolerance);
    return input;
}

void ShapeModelImpl::RequestLevel(int32_t level) {
    level = ClampLevel(level);
    if (IsLevelReady(level)) return;
    // Dashed strokes are cut on this thread.
    if (dashed_)
        GenerateLOD(level);
    else
        GenerateLODAsyncInternal(level);
}

void ShapeModelImpl::EnsureLevel(int32_t level) {
    if (!IsLevelReady(level)) GenerateLOD(level);
}

void ShapeModelImpl::GenerateLODAsyncInternal(int32_t level) {
    LOD& lod = GetLevel(level);
    IJobSystem* jobs = GetJobSystem();
    if (lod.state == LOD::kJobQueued) {
        if (jobs && lod.job.GetJob()) jobs->PrioritizeJob(lod.job.GetJob());
        return;
    }
    if (lod.state != LOD::kNone) return;
    IRenderServices* services = GetRenderServices();
    RenderSystem* system = services ? services->GetRenderSystem() : nullptr;
    JobQueue* queue = system ? system->GetResourceLoadingQueue() : nullptr;
    if (!queue && jobs) queue = jobs->GetDefaultQueue(0);
    if (!jobs || !queue) {
        // Nothing runs jobs here: build at once rather than never.
        GenerateLOD(level);
        return;
    }
    lod.state = LOD::kJobQueued;
    const bool deferred = !nonScalingDashed_;
    const int32_t index = ClampLevel(level);
    // Replacing the handle cancels an older job; a cancelled job is never delivered.
    lod.job = jobs->AddJob(queue, MakeJob<TessellatorJob>(MakeJobInput(index), [this, index, deferred](int32_t, TessJobResult result) {
        ApplyTessellation(index, std::move(result), deferred);
    }));
}

void ShapeModelImpl::GenerateLOD(int32_t level) {
    level = ClampLevel(level);
    TessellatorJob input = MakeJobInput(level);
    TessJobResult result = TessellatorJob::Execute(std::move(input));
    LOD& lod = GetLevel(level);
    // A job still pending is left alone: its result finds the level ready and is dropped.
    lod.Clear();
    ApplyTessellation(level, std::move(result), false);
}

bool ShapeModelImpl::StylesHaveDashTexture(const std::vector<DrawRange>& ranges) const {
    for (const DrawRange& range : ranges)
        if (range.style >= 0 && size_t(range.style) < styles_.size() && styles_[size_t(range.style)].dashPattern)
            return true;
    return false;
}

void ShapeModelImpl::ApplyTessellation(int32_t level, TessJobResult result, bool deferred) {
    LOD& lod = GetLevel(level);
    if (lod.state == LOD::kUploading || lod.state == LOD::kReady) return;
    if (styles_.empty()) BuildStyles();
    MeshBufferPool* pool = GetMeshBufferPool();
    lod.pool = pool;
    lod.state = deferred && !result.batches.empty() && pool ? LOD::kUploading : LOD::kReady;
    lod.aspect = 0.0f;

    lod.building_ = true;
    lod.evictedWhileBuilding_ = false;
    lod.entries.reserve(lod.entries.size() + result.batches.size());
    for (MeshBatch& batch : result.batches) {
        lod.entries.emplace_back();
        LOD::Entry& entry = lod.entries.back();
        entry.keepGeometry = StylesHaveDashTexture(batch.ranges);
        entry.geometry = std::make_unique<Mesh>(std::move(batch.mesh));
        entry.ranges = std::move(batch.ranges);
        if (!pool) continue;  // nothing to upload into: the CPU copy is all there is
        if (deferred) {
            entry.record = pool->CreateDeferred(entry.geometry.get(), &lod);
        } else {
            MeshBuffer* record = pool->Create(*entry.geometry, &lod, nonScalingDashed_);
            // Evicted by its own upload (the level is emptied below): not kept.
            entry.record = record->IsResident() ? record : nullptr;
            lod.MarkUploaded(entry);
        }
    }
    lod.building_ = false;
    if (lod.evictedWhileBuilding_) {
        lod.evictedWhileBuilding_ = false;
        lod.Clear();
        return;
    }
    if (nonScalingDashed_ && std::fabs(lod.aspect - aspect_) > 0.001f) UpdateStrokeLengths(level);
    if (lod.state == LOD::kReady) NotifyIfReady();
}

void ShapeModelImpl::NotifyIfReady() {
    if (IsReady()) NotifyReady(true);
}

void ShapeModelImpl::ReleaseLevels() {
    for (LOD& level : levels_) {
        level.Clear();
        level.job.Reset();
    }
}

void ShapeModelImpl::ReleaseResources() {
    ReleaseLevels();
    styleResourcesReady_ = false;
}

void ShapeModelImpl::EnsureDrawable() {
    if (!IsLevelReady(1)) GenerateLOD(1);
}

void ShapeModelImpl::SetAspectFromTransform(float a, float b, float c, float d, float, float) {
    const float aspect = std::sqrt((c * c + d * d) / (a * a + b * b));
    if (std::isfinite(aspect)) aspect_ = aspect;
}

void ShapeModelImpl::UpdateStrokeLengths(int32_t level) {
    LOD& lod = GetLevel(level);
    for (LOD::Entry& entry : lod.entries) {
        Mesh* mesh = entry.geometry.get();
        if (!mesh || mesh->GetVertexType() != kVertexStroke) continue;
        if (entry.record && lod.pool) lod.pool->Touch(entry.record);
        const int32_t count = mesh->GetVertexCount();
        float length = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            StrokeVertex* v = mesh->VertexAt<StrokeVertex>(i);
            if (i > 0) {
                const StrokeVertex* p = mesh->VertexAt<StrokeVertex>(i - 1);
                const float dx = v->x - p->x;
                const float dy = (v->y - p->y) * aspect_;
                length += std::sqrt(dx * dx + dy * dy);
            }
            v->strokeLength = length;
        }
        if (entry.record && lod.pool && count > 0)
            lod.pool->UpdateVertices(entry.record, 0, mesh->GetVertexByteSize(), mesh->GetVertexData());
    }
    lod.aspect = aspect_;
}

void ShapeModelImpl::UpdateAllStrokeLengths() {
    if (!nonScalingDashed_) return;
    for (int32_t level = 0; level < kShapeLevelCount; ++level)
        if (levels_[level].state == LOD::kReady && std::fabs(levels_[level].aspect - aspect_) > 0.001f)
            UpdateStrokeLengths(level);
}

void ShapeModelImpl::SetBitmapFillTransform(const Matrix2D& matrix) {
    for (auto& [key, records] : bitmapFills_)
        for (auto& record : records) record->SetTransform(matrix);
}

BitmapFillRecord* ShapeModelImpl::GetBitmapFill(const BitmapFillDef& def) {
    std::vector<std::unique_ptr<BitmapFillRecord>>& records = bitmapFills_[def.kind];
    for (const auto& record : records)
        if (record->GetMatrix() == def.matrix) return record.get();
    records.push_back(std::make_unique<BitmapFillRecord>(def));
    return records.back().get();
}

void ShapeModelImpl::BuildStyles() {
    styles_.clear();
    styles_.reserve(shape_.fillStyles.size() + shape_.lineStyles.size());
    for (const FillStyle& fill : shape_.fillStyles) {
        RenderStyle style;
        style.fill = fill;
        if (const BitmapFillDef* bitmap = fill.GetBitmapFill()) style.bitmapFill = GetBitmapFill(*bitmap);
        styles_.push_back(std::move(style));
    }
    IRenderServices* services = GetRenderServices();
    RenderSystem* system = services ? services->GetRenderSystem() : nullptr;
    for (const LineStyle& line : shape_.lineStyles) {
        RenderStyle style;
        style.fill = line.fill.HasFill() ? line.fill : FillStyle(Color(0, 0, 0, 1));
        style.isStroke = true;
        style.nonScaling = line.nonScalingStroke;
        style.strokeWidth = line.width;
        style.dashes = line.dashes;
        style.dashOffset = line.dashOffset;
        style.dashScale = line.scale;
        if (!line.dashes.empty() && line.nonScalingStroke && system)
            style.dashPattern = system->GetLineDashPatternCache().FindOrCreate(line.dashes);
        // The stroke's bitmap is waited for like any other, though strokes draw without a record.
        if (const BitmapFillDef* bitmap = line.fill.GetBitmapFill()) GetBitmapFill(*bitmap);
        styles_.push_back(std::move(style));
    }
}

// ---- the model manager's part ----

RenderModel* ModelManager::CreateShapeModel(Shape2DBuilder shape, bool generateNow, bool glyph) {
    return Create<ShapeModelImpl>(std::move(shape), generateNow, glyph)->GetRenderModel();
}

}  // namespace lorimo::render
