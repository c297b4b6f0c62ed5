#pragma once
// The finished layout of one RichText for the viewer's text views: lines with positions and
// metrics, a caret interval per character, underline and strikethrough rectangles, list bullets and
// labels, the visual order of every line, bounding boxes and the autofit scale. Create shapes the
// text, breaks it into lines, scales it into an optional box, aligns and justifies it. The result
// owns everything it holds and refers to no font manager or rich text.
//
// Layout units: a span's font size is its size in these units; x grows right, y grows down.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/text/fonts/FontId.h"
#include "engine/text/richtext/ShapedRichText.h"
#include "foundation/Bounds.h"

namespace lorimo {

class FontManager;
struct RichText;

struct RichTextAutofit {
    enum : int32_t { kTop = 0, kMiddle = 1, kBottom = 2 };

    double width = 0;
    double height = 0;
    int32_t verticalAlignment = kTop;  // any other value acts as top
};

struct RichTextLayoutOptions {
    // Alignment measures a line by its overhang (spaces inside the last word reach nowhere).
    bool overhangBug = false;
    // The last line's height and every line box include the line gap.
    bool extraLineGap = false;
    // The autofit search may go down to the layout with every cluster on its own line.
    bool autofitSplitsWords = false;
    std::optional<double> width;  // fixed wrap width
    std::optional<RichTextAutofit> autofit;
};

struct RichTextLine {
    int32_t paragraph = 0;
    int32_t start = 0;
    int32_t contentEnd = 0;  // end of the last word: trailing spaces and the line break follow
    int32_t spaceEnd = 0;    // only the line break follows
    int32_t end = 0;
    double x = 0;  // left x of the first visual position
    double baseline = 0;
    double paragraphEdge = 0;  // start-side edge of the paragraph, indent included
    double startEdge = 0;      // start-side edge of the line
    double contentEdge = 0;    // end of the content
    double spaceEdge = 0;      // end of the content with its trailing spaces
    double endEdge = 0;
    float ascent = 0;
    float descent = 0;
    float lineGap = 0;
    float extraSpacing = 0;
};

struct RichTextCaret {
    double penX = 0;  // where the character's own advance starts
    double left = 0;  // caret interval in visual order
    double right = 0;
    bool rightToLeft = false;  // the character's logical start is at right
};

struct RichTextDecoration {
    int32_t line = 0;
    uint32_t color = 0;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

struct RichTextParagraphLayout {
    int32_t firstLine = 0;
    int32_t endLine = 0;
    int32_t bullet = -1;  // index into bullets
    int32_t label = -1;   // index into labels
    bool rightToLeft = false;
};

struct RichTextBullet {
    GlyphKey glyph;
    uint32_t color = 0;
    float size = 0;
    double x = 0;  // glyph origin
    double baseline = 0;
};

struct RichTextLabelPlacement {
    int32_t paragraph = 0;
    int32_t start = 0;  // in the label text, without the label's closing line break
    int32_t end = 0;
    double x = 0;  // left end of the label
    double baseline = 0;
};

// The glyphs and rectangles handed to the renderer's text model.
struct DrawGlyph {
    float x = 0;  // origin on the baseline
    float y = 0;
    float size = 0;
    uint32_t color = 0;
    GlyphKey key;
};

struct DrawRect {
    float x = 0;  // top left
    float y = 0;
    float width = 0;
    float height = 0;
    uint32_t color = 0;
};

struct TextDrawList {
    std::vector<DrawGlyph> glyphs;
    std::vector<DrawRect> rects;
    Box2f bounds;
};

// Which characters of a line a range box covers, and how far it reaches into the line gaps.
struct RangeBoundsOptions {
    bool includeContent = true;          // start .. contentEnd
    bool includeTrailingSpaces = false;  // contentEnd .. spaceEnd
    bool includeLineEnd = false;         // spaceEnd .. end
    float gapAbove = 0;                  // multiples of the line's gap
    float gapBelow = 0;
};

struct RichTextLayout {
    std::wstring text;
    ShapedRichText shaped;  // after scaling and justification
    std::vector<RichTextLine> lines;
    std::vector<RichTextCaret> carets;  // by logical character index
    std::vector<RichTextDecoration> decorations;
    std::vector<RichTextParagraphLayout> paragraphs;
    std::vector<RichTextBullet> bullets;
    std::vector<RichTextLabelPlacement> labels;
    std::vector<int32_t> bodyVisualOrder;   // visual position -> logical character; -1 off any line
    std::vector<int32_t> labelVisualOrder;  // the same for the label text
    Box2d bounds;                           // layoutBounds, or the autofit box
    Box2d layoutBounds;
    Box2d inkBounds;
    double naturalWidth = 0;  // widest line before scaling
    double scale = 1;         // the autofit scale

    // Lays out a rich text that RichTextBuilder built. Never fails: characters without a font get
    // carets but no glyphs; a rich text without its text objects gives the empty layout.
    static RichTextLayout Create(FontManager& fonts, const RichText& richText, const RichTextLayoutOptions& options);

    // Bullets, decorations, body glyphs (trailing spaces and line breaks left out) and label
    // glyphs, moved by origin.
    TextDrawList GetDrawList(const glm::dvec2& origin) const;
    // One box per line piece covering characters of [start, end), in visual order.
    std::vector<Box2d> GetRangeBounds(int32_t start, int32_t end, const RangeBoundsOptions& options) const;
    // Content characters only, without line gaps (hyperlink areas).
    std::vector<Box2d> GetRangeBounds(int32_t start, int32_t end) const;
    // Everything on the lines, reaching up into the gap above each line.
    std::vector<Box2d> GetSelectionBounds(int32_t start, int32_t end) const;
    // The paragraph holding a character; 0 before the text, the last one past it.
    int32_t GetParagraphIndex(int32_t position) const;
};

// True when some stretch between two break opportunities holds a U+0020 followed, inside the
// stretch, by a character that is neither a space nor a line terminator.
bool HasSpaceWithoutBreak(const std::wstring& text);

}  // namespace lorimo
