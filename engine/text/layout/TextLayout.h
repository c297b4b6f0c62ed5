#pragma once
// The editor's text layout: one plain text with a primary font, per-script fallback fonts and a
// last-resort font, split into bidirectional runs, shaped with HarfBuzz (falling back font by
// font for the characters a font lacks), cut into break units and paragraphs. A TextLayout is
// built whole by its constructor and only read afterwards. TextLayout::LineLayout breaks it into
// aligned lines of placed glyphs, fitted to a box or an aspect ratio; TextLayout::GetOutlines
// merges line boxes into background polygons.
//
// Units: em of a font of size 1 for widths, metrics and positions (y down in lines); glyph and
// cluster values stay in the design units of their font (times the font entry's scale gives em).

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/text/fonts/FontId.h"
#include "engine/text/layout/BidiText.h"
#include "engine/text/layout/LineBreaks.h"
#include "foundation/Bounds.h"

struct hb_font_t;

namespace lorimo {

class FontManager;

// The fallback font of each script whose font is loaded, and the font for what none of them has
// (0 when there is none; the editor passes the default font).
struct FallbackFonts {
    std::unordered_map<ScriptTag, FontId> fonts;
    FontId lastResort;
};

struct TextLayoutOptions {
    int32_t alignment = 0;     // 0 left, 1 centre, 2 right
    float lineSpacing = 0;     // em added to the primary font's line gap
    float letterSpacing = 0;   // em added after each cluster; 0 or less is none
};

// How a line layout chooses its wrap width: with fitToBox, the widest layout drawn largest inside
// a box of width x height em, scales above maxScale counting as maxScale, giving up size down to
// min(minScale, maxScale) to keep list items from wrapping; without it, the layout whose bounds
// come nearest to the aspect ratio width / height.
struct LineLayoutOptions {
    float width = 0;
    float height = 0;
    float maxScale = 0;
    float minScale = 0;
    uint8_t fitToBox = 0;

    // Floats compare as floats: NaN differs from everything, 0.0 equals -0.0.
    bool operator==(const LineLayoutOptions& o) const {
        return width == o.width && height == o.height && maxScale == o.maxScale && minScale == o.minScale &&
               fitToBox == o.fitToBox;
    }
    bool operator!=(const LineLayoutOptions& o) const { return !(*this == o); }
};

// A glyph placed relative to its line's origin (em, y down).
struct PlacedGlyph {
    GlyphKey key;
    float x = 0;
    float y = 0;
};

// Grows each box before the union: a box becomes (min x - left, min y - top, max x + right,
// max y + bottom).
struct OutlinePadding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// A closed polygon; the last point does not repeat the first.
using OutlinePolygon = std::vector<glm::vec2>;

// True for the characters that layout treats as blank: U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool IsLayoutWhitespace(uint32_t codePoint);

// A paragraph starts a list item when it begins with "*", "-", U+2022, U+25E6 or ASCII digits and
// ".", followed by whitespace or nothing. Leading whitespace is allowed only after a list item.
bool IsListItemStart(const wchar_t* chars, size_t count, bool previousIsListItem);

class TextLayout {
public:
    struct FontEntry {
        FontId fontId;
        hb_font_t* hbFont = nullptr;  // the FontManager's; used only while the constructor runs
        uint32_t spaceGlyph = 0;      // 0 when the font has no glyph for U+0020
        int32_t unitsPerEm = 0;       // greater than 0
        float scale = 0;              // 1 / unitsPerEm
        float height = 0;             // (ascender - descender) in em
        float lineGap = 0;
        float ascender = 0;
        float descender = 0;          // negative below the baseline
    };

    struct Glyph {
        uint32_t glyph = 0;    // 0: the font has no glyph for it
        uint32_t cluster = 0;  // first character of its HarfBuzz cluster
        int32_t xAdvance = 0;  // design units, y up
        int32_t xOffset = 0;
        int32_t yOffset = 0;
    };

    struct Cluster {
        int32_t font = 0;  // index in fonts
        int32_t charStart = 0;
        int32_t charEnd = 0;  // exclusive
        int32_t firstGlyph = 0;
        int32_t glyphCount = 0;
        int32_t advance = 0;        // sum of its glyphs' xAdvance
        int32_t letterSpacing = 0;  // design units added after it
        uint8_t hasAllGlyphs = 0;
        uint8_t isWhitespace = 0;
    };

    // The clusters from one break opportunity up to the next: never split across lines.
    struct BreakUnit {
        float width = 0;         // em, letter spacing included
        float visibleWidth = 0;  // em, up to the advance of its last non-whitespace cluster
        int32_t firstCluster = 0;
        int32_t clusterCount = 0;
        int32_t visibleClusterCount = 0;
        int32_t paragraph = 0;
        uint8_t breakAfter = 0;  // LineBreakKind after its last cluster
    };

    struct Paragraph {
        int32_t firstUnit = 0;
        int32_t unitCount = 0;
        uint8_t isListItem = 0;
        uint8_t rightToLeft = 0;
    };

    struct Line {
        std::vector<PlacedGlyph> glyphs;  // left to right
        Box2f bounds;                     // from (0, -ascender) to (width, -descender)
        glm::vec2 origin{0, 0};           // alignment offset and baseline, from the block's top left
    };

    // The text broken into aligned lines. Owns everything; keeps no pointer into the TextLayout.
    class LineLayout {
    public:
        LineLayout(const TextLayout& layout, const LineLayoutOptions& options);
        LineLayout(const TextLayout& layout, float aspectRatio);

        // Extends bounds by every line's bounds moved by its origin.
        void UpdateBounds();

        std::unordered_set<ScriptTag> primaryScripts;
        std::unordered_set<ScriptTag> fallbackScripts;
        std::unordered_set<ScriptTag> missingScripts;
        std::vector<Line> lines;  // top to bottom; lines without glyphs are left out
        Box2f bounds;             // the empty box when there is no line
        // The text has break units but could not be broken into lines (widths beyond the fitter's
        // range, or a primary font without height); logged as a warning, and lines stay empty.
        bool fitFailed = false;
    };

    TextLayout(FontManager& fontManager, FontId primaryFont, const FallbackFonts& fallbackFonts,
               const std::wstring& text, const TextLayoutOptions& options, bool detectListItems);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The union of the padded boxes as polygons (outer contours and holes), in Clipper's order.
    static std::vector<OutlinePolygon> GetOutlines(const std::vector<Box2f>& boxes, const OutlinePadding& padding);

    static constexpr uint64_t kNoFont = std::numeric_limits<uint64_t>::max();

    std::wstring text;
    std::unique_ptr<BidiText> bidiText;
    std::vector<ScriptTag> charScripts;  // HarfBuzz's script of each character
    uint64_t textLength = 0;
    // Index in fonts of the last-resort font; kNoFont when none was given or it did not resolve.
    uint64_t lastResortFont = kNoFont;
    bool hasLastResortFont = false;
    bool detectListItems = false;
    TextLayoutOptions options;
    // One entry per listed font that resolved: the primary font first (when it resolved), then
    // the fallback fonts, then the last-resort font.
    std::vector<FontEntry> fonts;
    // Index in fonts of each fallback script's font; scripts whose font did not resolve are absent.
    std::unordered_map<ScriptTag, uint64_t> scriptFonts;
    std::unordered_set<ScriptTag> primaryScripts;   // drawn with the primary font
    std::unordered_set<ScriptTag> fallbackScripts;  // whose fallback font was used
    std::unordered_set<ScriptTag> missingScripts;   // no font drew them; "Zsye" for emoji
    LineBreaks lineBreaks;
    std::vector<Glyph> glyphs;
    std::vector<Cluster> clusters;  // logical order
    std::vector<BreakUnit> breakUnits;
    std::vector<Paragraph> paragraphs;
    std::vector<int32_t> charClusters;  // cluster of each character, -1 where none

private:
    struct ShapingContext;
    struct ShapeResult;
    struct ClusterGroup;

    void Init(FontManager& fontManager, FontId primaryFont, const FallbackFonts& fallbackFonts,
              const std::wstring& text, const TextLayoutOptions& options, bool detectListItems);
    void Shape();

    void ShapeRun(ShapingContext& context, const BidiRun& run);
    ShapeResult ShapeRange(ShapingContext& context, const BidiRun& run, uint64_t start, uint64_t count,
                           uint64_t font);
    static bool AdvanceClusterGroup(const ShapeResult& result, ClusterGroup& group);
    void AppendClusters(const ShapeResult& result, uint64_t first, uint64_t count);
    void AppendGroup(const ShapeResult& result, const ClusterGroup& group);
    // Appends every group of the result that has all its glyphs and hands the others, in order,
    // to onMissing(result, group).
    template <class OnMissing>
    void AppendGroups(const ShapeResult& result, OnMissing&& onMissing);
    void ShapeWithRunScriptFont(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                                const ClusterGroup& group);
    void ShapeByCharacterScript(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                                const ClusterGroup& group);
    void ShapeScriptRuns(ShapingContext& context, const BidiRun& run, uint64_t start, uint64_t length);
    void ShapeWithScriptFont(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                             const ClusterGroup& group, ScriptTag script);
    void ShapeWithLastResortFont(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                                 const ClusterGroup& group);
    void NoteMissingEmoji(uint64_t start, uint64_t length);
    void NotePrimaryScripts(uint64_t start, uint64_t count);

    void BuildBreakUnits(size_t firstCluster);
    void AddParagraph(size_t firstUnit, bool isListItem, bool rightToLeft);
    void BuildCharClusters();
};

}  // namespace lorimo
