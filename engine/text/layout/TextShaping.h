#pragma once
// The working records of TextLayout's shaping pass (internal to the layout's sources).

#include <memory>
#include <vector>

#include <hb.h>

#include "engine/text/layout/TextLayout.h"

namespace lorimo {

// One per shaping pass: a HarfBuzz buffer reused by every shaping call, and the script,
// direction and features of the run being shaped.
struct TextLayout::ShapingContext {
    ShapingContext();
    ~ShapingContext();
    ShapingContext(const ShapingContext&) = delete;
    ShapingContext& operator=(const ShapingContext&) = delete;

    // Script, direction and feature list of a run.
    void SetRun(const BidiRun& run, float letterSpacing);

    hb_buffer_t* buffer = nullptr;
    hb_language_t language = nullptr;
    ScriptTag script = 0;
    hb_direction_t direction = HB_DIRECTION_LTR;
    const std::vector<hb_feature_t>* features = nullptr;
};

// The output of one shaping call: glyphs in HarfBuzz order, clusters in logical order whose
// firstGlyph indexes these glyphs.
struct TextLayout::ShapeResult {
    std::vector<Glyph> glyphs;
    std::vector<Cluster> clusters;
};

// A maximal stretch of clusters of one ShapeResult that all have their glyphs, or that lack
// glyphs with only whitespace between them.
struct TextLayout::ClusterGroup {
    uint64_t firstCluster = 0;
    uint64_t clusterCount = 0;
    uint64_t charStart = 0;
    uint64_t charLength = 0;
    bool hasAllGlyphs = false;
};

// Scripts whose runs keep their ligatures and whose letters get no letter spacing.
bool IsNoLetterSpacingScript(ScriptTag script);

}  // namespace lorimo
