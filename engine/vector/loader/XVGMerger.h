#pragma once
// Rewrites every display list of a loaded SWF so that fewer, larger definitions are drawn: runs of
// adjacent shape placements that look the same (colour transform, clip depth, enclosing mask)
// become one shape with each placement's matrix baked in, up to a limit of path commands; runs of
// adjacent texts with uniform-scale matrices become one text, the later glyphs moved into the
// space of the first. Afterwards every shape and text placement names a merged definition and the
// file's own shape and text definitions are gone.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/vector/loader/SWFContent.h"

namespace lorimo::xvg {

// The command limit of one merged shape used by SWF loads.
inline constexpr int32_t kMaxMergedPathCommands = 8191;

class XVGMerger {
public:
    // With a budget, every placement's copy of its shape counts its points against it; once the
    // budget stops (a cap reached, or the load cancelled) merging stops and the content is
    // unfinished, to be dropped.
    XVGMerger(SWFContent& content, int32_t maxPathCommands, swf::SWFBudget* budget = nullptr);

    void Merge();
    // Replaces a display list (sorted by depth) by its merged form.
    void ProcessDisplayList(std::vector<SWFInstance>& list);

    struct PendingText {
        const SWFTextDef* def = nullptr;
        const SWFInstance* instance = nullptr;
        Transform2Df toFirst;
    };
    struct MergeContext {
        // For every instance, the innermost clip mask that covers it (null when none).
        std::unordered_map<const SWFInstance*, const SWFInstance*> lastMask;
        std::vector<SWFInstance> output;
        std::vector<PendingText> pending;
    };

    void ProcessShape(MergeContext& context, const SWFInstance& instance);
    void ProcessText(MergeContext& context, const SWFInstance* previous, const SWFInstance& instance);

    int32_t GetFreeId() const { return freeId_; }

private:
    void FlushTexts(MergeContext& context);
    bool CanMergeShapes(MergeContext& context, const SWFInstance& last, const SWFShapeDef& merged,
                        const SWFInstance& instance, const SWFShapeDef& def) const;
    bool CanMergeTexts(MergeContext& context, const SWFInstance& previous, const SWFTextDef& previousDef,
                       const SWFInstance& instance, const SWFTextDef& def) const;

    SWFContent& content_;
    int32_t freeId_ = 1;
    std::unordered_map<int32_t, SWFShapeDef> mergedShapes_;
    std::unordered_map<int32_t, SWFTextDef> mergedTexts_;
    int32_t maxPathCommands_;
    swf::SWFBudget* budget_;
};

// Path commands (moves, lines, curves, closes) over every path of the shape.
size_t CountPathCommands(const render::Shape2DBuilder& shape);
// Path points over every path of the shape.
size_t CountPathPoints(const render::Shape2DBuilder& shape);

}  // namespace lorimo::xvg
