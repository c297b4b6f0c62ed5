// TextLayout::LineLayout: the wrap width from the line fitter, the break units broken into lines,
// the glyphs of each line placed in visual order, lines stacked from the top and aligned inside
// the widest line.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/layout/LineFitter.h"
#include "engine/text/layout/TextLayout.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {

// The fitter counts 1/16384 em.
constexpr float kFitterUnits = 16384.0f;

struct LineSpan {
    float lineGap = 0;
    int32_t firstUnit = 0;
    int32_t unitCount = 0;
    int32_t paragraph = 0;
    int64_t charStart = 0;
    int64_t charCount = 0;
};

struct LinePlan {
    std::vector<LineSpan> lines;
    std::vector<bool> visibleClusters;
    bool fitFailed = false;
};

// em to fitter units, truncated toward zero; values beyond 32 bits saturate (the fitter then
// refuses a text that wide instead of wrapping around).
int32_t ToFitterUnits(float em) {
    const float units = std::trunc(em * kFitterUnits);
    if (!(units > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (units >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(units);
}

int32_t GetParagraphAlignment(const TextLayout& layout, int32_t paragraph) {
    const TextLayout::Paragraph& p = layout.paragraphs[static_cast<size_t>(paragraph)];
    if (p.isListItem) return p.rightToLeft ? 2 : 0;
    return layout.options.alignment;
}

float AlignmentFactor(int32_t alignment) {
    if (alignment == 1) return 0.5f;
    if (alignment == 2) return 1.0f;
    return 0.0f;
}

std::vector<int32_t> FitLineUnitCounts(const TextLayout& layout, const LineLayoutOptions& options) {
    std::vector<LineFitter::Segment> segments;
    segments.reserve(layout.breakUnits.size());
    for (const TextLayout::BreakUnit& unit : layout.breakUnits) {
        segments.emplace_back(ToFitterUnits(unit.width), ToFitterUnits(unit.visibleWidth), unit.breakAfter,
                              layout.paragraphs[static_cast<size_t>(unit.paragraph)].isListItem);
    }
    const TextLayout::FontEntry& primary = layout.fonts[0];
    LineFitter fitter;
    fitter.Prepare(segments, ToFitterUnits(primary.height),
                   ToFitterUnits(primary.lineGap + layout.options.lineSpacing));
    int32_t wrap = 0;
    if (options.fitToBox) {
        wrap = fitter.Fit(static_cast<double>(options.width * kFitterUnits),
                          static_cast<double>(options.height * kFitterUnits), options.minScale, options.maxScale);
    } else {
        const float ratio = options.height > 0 ? std::max(options.width / options.height, 0.0f) : 0.0f;
        wrap = fitter.FitAspectRatio(ratio);
    }
    return fitter.GetSegmentCounts(wrap);
}

void BreakLines(const TextLayout& layout, const LineLayoutOptions& options, LinePlan& out) {
    if (layout.breakUnits.empty() || layout.fonts.empty()) return;
    const float gap = layout.fonts[0].lineGap + layout.options.lineSpacing;
    const std::vector<int32_t> counts = FitLineUnitCounts(layout, options);
    if (counts.empty()) {
        out.fitFailed = true;
        return;
    }
    int32_t unit = 0;
    int32_t paragraph = 0;
    for (int32_t count : counts) {
        const int32_t end = unit + count;
        const TextLayout::BreakUnit& firstUnit = layout.breakUnits[static_cast<size_t>(unit)];
        const TextLayout::BreakUnit& lastUnit = layout.breakUnits[static_cast<size_t>(end - 1)];
        const TextLayout::Cluster& first = layout.clusters[static_cast<size_t>(firstUnit.firstCluster)];
        const TextLayout::Cluster& last =
            layout.clusters[static_cast<size_t>(lastUnit.firstCluster + lastUnit.clusterCount - 1)];
        out.lines.push_back({gap, unit, count, paragraph, first.charStart, last.charEnd - first.charStart});
        const TextLayout::Paragraph& p = layout.paragraphs[static_cast<size_t>(paragraph)];
        if (end >= p.firstUnit + p.unitCount) ++paragraph;
        unit = end;
    }

    // Trailing whitespace of a line is not drawn and takes no room.
    out.visibleClusters.assign(layout.clusters.size(), false);
    for (const LineSpan& line : out.lines) {
        for (int32_t u = line.firstUnit; u < line.firstUnit + line.unitCount; ++u) {
            const TextLayout::BreakUnit& bu = layout.breakUnits[static_cast<size_t>(u)];
            const int32_t shown = u + 1 == line.firstUnit + line.unitCount ? bu.visibleClusterCount : bu.clusterCount;
            for (int32_t c = 0; c < shown; ++c) out.visibleClusters[static_cast<size_t>(bu.firstCluster + c)] = true;
        }
    }
}

// The cluster of the first (last) character of [start, end) that has one, -1 when none does.
int32_t FirstCluster(const TextLayout& layout, uint64_t start, uint64_t end) {
    for (uint64_t i = start; i < end; ++i) {
        if (layout.charClusters[i] >= 0) return layout.charClusters[i];
    }
    return -1;
}

int32_t LastCluster(const TextLayout& layout, uint64_t start, uint64_t end) {
    for (uint64_t i = end; i-- > start;) {
        if (layout.charClusters[i] >= 0) return layout.charClusters[i];
    }
    return -1;
}

void PlaceLines(const TextLayout& layout, const LinePlan& plan, TextLayout::LineLayout& out) {
    out.lines.clear();
    float y = 0;
    float widest = 0;
    std::vector<float> factors;
    for (const LineSpan& span : plan.lines) {
        const float factor = AlignmentFactor(GetParagraphAlignment(layout, span.paragraph));
        float ascender = layout.fonts[0].ascender;
        float descender = layout.fonts[0].descender;
        float pen = 0;
        float width = 0;
        TextLayout::Line line;

        const std::vector<BidiRun> runs = layout.bidiText->GetLineRuns(static_cast<uint64_t>(span.charStart),
                                                                       static_cast<uint64_t>(span.charCount));
        for (const BidiRun& run : runs) {
            const int32_t first = FirstCluster(layout, run.offset, run.offset + run.length);
            const int32_t last = LastCluster(layout, run.offset, run.offset + run.length);
            if (first < 0 || last < first) continue;
            for (int32_t k = 0; k <= last - first; ++k) {
                const int32_t index = run.rtl ? last - k : first + k;
                if (!plan.visibleClusters[static_cast<size_t>(index)]) continue;
                const TextLayout::Cluster& cluster = layout.clusters[static_cast<size_t>(index)];
                const TextLayout::FontEntry& entry = layout.fonts[static_cast<size_t>(cluster.font)];
                const float s = entry.scale;
                for (int32_t g = cluster.firstGlyph; g < cluster.firstGlyph + cluster.glyphCount; ++g) {
                    const TextLayout::Glyph& glyph = layout.glyphs[static_cast<size_t>(g)];
                    line.glyphs.push_back({GlyphKey(entry.fontId, glyph.glyph),
                                           pen + static_cast<float>(glyph.xOffset) * s,
                                           -static_cast<float>(glyph.yOffset) * s});
                    pen += static_cast<float>(glyph.xAdvance) * s;
                }
                width = pen;
                pen += static_cast<float>(cluster.letterSpacing) * s;
                ascender = std::max(ascender, entry.ascender);
                descender = std::min(descender, entry.descender);
            }
        }
        if (!line.glyphs.empty()) {
            line.bounds.Extend(glm::vec2(0, -ascender));
            line.bounds.Extend(glm::vec2(width, -descender));
            line.origin = glm::vec2(-factor * width, y + ascender);
            out.lines.push_back(std::move(line));
            factors.push_back(factor);
            widest = std::max(widest, width);
        }
        y += ascender - descender + span.lineGap;
    }
    for (size_t i = 0; i < out.lines.size(); ++i) out.lines[i].origin.x += factors[i] * widest;
}

}  // namespace

TextLayout::LineLayout::LineLayout(const TextLayout& layout, const LineLayoutOptions& options) {
    LinePlan plan;
    BreakLines(layout, options, plan);
    if (plan.fitFailed) {
        fitFailed = true;
        LogMessage(LOG_WARN, kLogChannel, "TextLayout::LineLayout: the text cannot be broken into lines");
    }
    PlaceLines(layout, plan, *this);
    UpdateBounds();
    primaryScripts = layout.primaryScripts;
    fallbackScripts = layout.fallbackScripts;
    missingScripts = layout.missingScripts;
}

TextLayout::LineLayout::LineLayout(const TextLayout& layout, float aspectRatio)
    : LineLayout(layout, LineLayoutOptions{aspectRatio, 1.0f, 0.0f, 0.0f, 0}) {}

void TextLayout::LineLayout::UpdateBounds() {
    for (const Line& line : lines) bounds.Extend(line.bounds.Offset(line.origin));
}

}  // namespace lorimo
