#include "engine/vector/loader/XVGMerger.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/render/geometry/Shape2DBuilder.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"

namespace lorimo::xvg {

namespace {

template <typename Map>
void RaiseToMaxKey(const Map& map, int32_t& maxId) {
    for (const auto& entry : map) maxId = std::max(maxId, entry.first);
}

bool SameLook(const SWFInstance& x, const SWFInstance& y) {
    for (int i = 0; i < 4; ++i)
        if (x.colorMultiply[i] != y.colorMultiply[i] || x.colorAdd[i] != y.colorAdd[i]) return false;
    return x.clipDepth == y.clipDepth;
}

bool IsUniformScale(const Transform2Df& m) { return m.b == 0.0f && m.c == 0.0f && m.a == m.d; }

const SWFInstance* LastMaskOf(XVGMerger::MergeContext& context, const SWFInstance* instance) {
    auto it = context.lastMask.find(instance);
    return it == context.lastMask.end() ? nullptr : it->second;
}

// Same drawable kind, colour transform, clip depth and enclosing mask.
bool CanJoin(XVGMerger::MergeContext& context, const SWFInstance& earlier, const SWFInstance& later) {
    if (earlier.kind != later.kind) return false;
    if (earlier.kind != SWFInstanceKind::Shape && earlier.kind != SWFInstanceKind::Text) return false;
    if (!SameLook(earlier, later)) return false;
    return LastMaskOf(context, &earlier) == LastMaskOf(context, &later);
}

void BuildLastMaskMap(XVGMerger::MergeContext& context, const std::vector<SWFInstance>& list) {
    std::vector<const SWFInstance*> stack;
    for (const SWFInstance& instance : list) {
        while (!stack.empty() && stack.back()->clipDepth < instance.depth) stack.pop_back();
        context.lastMask[&instance] = stack.empty() ? nullptr : stack.back();
        if (instance.clipDepth != 0) {
            if (!stack.empty() && stack.back()->clipDepth < instance.clipDepth)
                LogFormat(LOG_WARN, "BuildLastMaskMap:: overlapping clip masks detected");
            stack.push_back(&instance);
        }
    }
}

}  // namespace

size_t CountPathCommands(const render::Shape2DBuilder& shape) {
    size_t count = 0;
    for (const render::Shape2DPath& p : shape.paths) count += p.path.commands.size();
    return count;
}

size_t CountPathPoints(const render::Shape2DBuilder& shape) {
    size_t count = 0;
    for (const render::Shape2DPath& p : shape.paths) count += p.path.points.size();
    return count;
}

XVGMerger::XVGMerger(SWFContent& content, int32_t maxPathCommands, swf::SWFBudget* budget)
    : content_(content), maxPathCommands_(maxPathCommands), budget_(budget) {
    int32_t maxId = 0;
    RaiseToMaxKey(content.shapes, maxId);
    RaiseToMaxKey(content.fontGlyphs, maxId);
    RaiseToMaxKey(content.texts, maxId);
    RaiseToMaxKey(content.images, maxId);
    freeId_ = maxId + 1;
}

void XVGMerger::Merge() {
    ProcessDisplayList(content_.displayList);
    // Sprites in id order, so that merged ids do not depend on the hash map's order.
    std::vector<int32_t> spriteIds;
    spriteIds.reserve(content_.sprites.size());
    for (const auto& entry : content_.sprites) spriteIds.push_back(entry.first);
    std::sort(spriteIds.begin(), spriteIds.end());
    for (int32_t id : spriteIds) ProcessDisplayList(content_.sprites[id]);
    content_.shapes = std::move(mergedShapes_);
    content_.texts = std::move(mergedTexts_);
    mergedShapes_.clear();
    mergedTexts_.clear();
}

void XVGMerger::ProcessDisplayList(std::vector<SWFInstance>& list) {
    MergeContext context;
    // Every input gives at most one output, so pointers into the output stay valid.
    context.output.reserve(list.size());
    BuildLastMaskMap(context, list);
    for (size_t i = 0; i < list.size(); ++i) {
        if (budget_ && budget_->IsStopped()) break;
        const SWFInstance& instance = list[i];
        if (instance.kind == SWFInstanceKind::Text) {
            ProcessText(context, i > 0 ? &list[i - 1] : nullptr, instance);
            continue;
        }
        FlushTexts(context);
        switch (instance.kind) {
            case SWFInstanceKind::Sprite:
            case SWFInstanceKind::Image:
                context.output.push_back(instance);
                break;
            case SWFInstanceKind::Shape:
                ProcessShape(context, instance);
                break;
            default:
                break;  // nothing to draw
        }
    }
    FlushTexts(context);
    list = std::move(context.output);
}

bool XVGMerger::CanMergeShapes(MergeContext& context, const SWFInstance& last, const SWFShapeDef& merged,
                               const SWFInstance& instance, const SWFShapeDef& def) const {
    if (!CanJoin(context, last, instance)) return false;
    return CountPathCommands(merged.shape) + CountPathCommands(def.shape) <= size_t(std::max(maxPathCommands_, 0));
}

void XVGMerger::ProcessShape(MergeContext& context, const SWFInstance& instance) {
    auto defIt = content_.shapes.find(instance.characterId);
    if (defIt == content_.shapes.end()) {
        LogFormat(LOG_WARN, "XVGMerger::ProcessShape: def ID %d not found", instance.characterId);
        return;
    }
    const SWFShapeDef& def = defIt->second;
    // Each placement is a copy of the whole shape: one large shape placed many times is the
    // costly case, counted before the copy is made.
    if (budget_ && !budget_->TakePoints(int64_t(CountPathPoints(def.shape)),
                                        FormatString("placement of shape %d", instance.characterId)))
        return;

    SWFShapeDef* target = nullptr;
    if (!context.output.empty() && context.output.back().kind == SWFInstanceKind::Shape) {
        const SWFInstance& last = context.output.back();
        auto mergedIt = mergedShapes_.find(last.characterId);
        if (mergedIt != mergedShapes_.end() && CanMergeShapes(context, last, mergedIt->second, instance, def))
            target = &mergedIt->second;
    }
    if (target == nullptr) {
        SWFInstance created;
        created.kind = instance.kind;
        created.depth = instance.depth;
        created.clipDepth = instance.clipDepth;
        std::memcpy(created.colorMultiply, instance.colorMultiply, sizeof(created.colorMultiply));
        std::memcpy(created.colorAdd, instance.colorAdd, sizeof(created.colorAdd));
        created.characterId = freeId_;
        context.output.push_back(created);
        context.lastMask[&context.output.back()] = LastMaskOf(context, &instance);
        SWFShapeDef& fresh = mergedShapes_[freeId_];
        fresh.id = freeId_;
        ++freeId_;
        target = &fresh;
    }

    render::Shape2DBuilder placed;
    placed.AppendCopy(def.shape);
    ApplyTransform(placed, instance.matrix.Cast<double>());
    render::Shape2DBuilder combined;
    combined.AppendCopy(target->shape);
    combined.Append(std::move(placed));
    target->shape = combined.Build();
    target->bounds.Extend(render::TransformBox(def.bounds, ToMatrix2D(TransformToTwips(instance.matrix))));
}

bool XVGMerger::CanMergeTexts(MergeContext& context, const SWFInstance& previous, const SWFTextDef& previousDef,
                              const SWFInstance& instance, const SWFTextDef& def) const {
    if (!CanJoin(context, previous, instance)) return false;
    return IsUniformScale(previous.matrix) && IsUniformScale(instance.matrix) && IsUniformScale(previousDef.matrix) &&
           IsUniformScale(def.matrix);
}

void XVGMerger::ProcessText(MergeContext& context, const SWFInstance* previous, const SWFInstance& instance) {
    auto defIt = content_.texts.find(instance.characterId);
    if (defIt == content_.texts.end()) {
        LogFormat(LOG_WARN, "XVGMerger::ProcessText: text def ID %d not found", instance.characterId);
        return;
    }
    const SWFTextDef& def = defIt->second;
    if (def.glyphs.empty()) return;

    if (previous != nullptr) {
        if (previous->kind == SWFInstanceKind::Text) {
            auto prevIt = content_.texts.find(previous->characterId);
            if (prevIt == content_.texts.end()) {
                LogFormat(LOG_WARN, "XVGMerger::ProcessText: previous text def ID %d not found",
                          previous->characterId);
                return;
            }
            if (!CanMergeTexts(context, *previous, prevIt->second, instance, def)) FlushTexts(context);
        } else {
            FlushTexts(context);
        }
    }
    context.pending.push_back(PendingText{&def, &instance, Transform2Df()});
}

void XVGMerger::FlushTexts(MergeContext& context) {
    if (context.pending.empty()) return;
    const PendingText& first = context.pending.front();
    const Transform2Df w0 = first.instance->matrix * first.def->matrix;
    const Transform2Df w0Inverse = w0.Inverse();

    SWFTextDef merged;
    for (size_t k = 0; k < context.pending.size(); ++k) {
        PendingText& entry = context.pending[k];
        const Transform2Df toInstance = w0Inverse * entry.instance->matrix;
        entry.toFirst = toInstance * entry.def->matrix;
        merged.bounds.Extend(render::TransformBox(entry.def->bounds, ToMatrix2D(TransformToTwips(toInstance))));
        if (k == 0) {
            merged.glyphs.insert(merged.glyphs.end(), entry.def->glyphs.begin(), entry.def->glyphs.end());
            continue;
        }
        const Transform2Df& m = entry.toFirst;
        for (SWFGlyphInstance glyph : entry.def->glyphs) {
            float x = 0.0f, y = 0.0f;
            m.Apply(glyph.x, glyph.y, x, y);
            glyph.x = x;
            glyph.y = y;
            glyph.scale *= m.a;
            merged.glyphs.push_back(glyph);
        }
    }
    const int32_t id = freeId_++;
    merged.id = id;
    mergedTexts_[id] = std::move(merged);

    SWFInstance created;
    created.matrix = w0;
    std::memcpy(created.colorMultiply, first.instance->colorMultiply, sizeof(created.colorMultiply));
    std::memcpy(created.colorAdd, first.instance->colorAdd, sizeof(created.colorAdd));
    created.depth = first.instance->depth;
    created.clipDepth = first.instance->clipDepth;
    created.kind = SWFInstanceKind::Text;
    created.characterId = id;
    context.output.push_back(created);
    context.pending.clear();
}

}  // namespace lorimo::xvg
