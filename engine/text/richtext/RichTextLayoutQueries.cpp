// Read-only questions to a finished RichTextLayout: the renderer's draw list and the boxes of
// character ranges (hyperlink areas, selections).

#include <algorithm>
#include <climits>

#include "engine/text/layout/LineBreaks.h"
#include "engine/text/richtext/RichTextLayout.h"
#include "engine/text/richtext/RichTextLineBreaker.h"

namespace lorimo {

TextDrawList RichTextLayout::GetDrawList(const glm::dvec2& origin) const {
    TextDrawList list;
    if (!bounds.IsEmpty()) {
        const glm::dvec2 size = bounds.GetSize();
        list.bounds = Box2f(static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(origin.x + size.x),
                            static_cast<float>(origin.y + size.y));
    }
    if (!inkBounds.IsEmpty()) {
        list.bounds.ExtendX(static_cast<float>(origin.x + inkBounds.minX));
        list.bounds.ExtendX(static_cast<float>(origin.x + inkBounds.maxX));
    }

    for (const RichTextBullet& b : bullets) {
        list.glyphs.push_back(DrawGlyph{static_cast<float>(origin.x + b.x), static_cast<float>(origin.y + b.baseline), b.size,
                                        b.color, b.glyph});
    }
    for (const RichTextDecoration& d : decorations) {
        list.rects.push_back(DrawRect{static_cast<float>(origin.x + d.left), static_cast<float>(origin.y + d.top),
                                      static_cast<float>(d.right - d.left), static_cast<float>(d.bottom - d.top), d.color});
    }
    for (const RichTextLine& line : lines) {
        if (line.start >= line.end) continue;
        const double baseline = origin.y + line.baseline;
        for (int32_t p = line.start; p < line.end; ++p) {
            const int32_t c = bodyVisualOrder[static_cast<size_t>(p)];
            // Trailing spaces and the line break are not drawn.
            if (c < 0 || c >= line.contentEnd) continue;
            const ShapedChar& ch = shaped.bodyChars[static_cast<size_t>(c)];
            if (ch.firstGlyph < 0) continue;
            const double penX = origin.x + carets[static_cast<size_t>(c)].penX;
            const FontId font = shaped.fonts[static_cast<size_t>(ch.fontSlot)].fontId;
            for (int32_t g = ch.firstGlyph; g < ch.endGlyph; ++g) {
                const ShapedGlyph& glyph = shaped.bodyGlyphs[static_cast<size_t>(g)];
                list.glyphs.push_back(DrawGlyph{static_cast<float>(penX + glyph.x),
                                                static_cast<float>(ch.baselineShift + (baseline - glyph.y)), ch.fontSize,
                                                ch.color, GlyphKey(font, glyph.glyph)});
            }
        }
    }
    for (const RichTextLabelPlacement& label : labels) {
        if (label.start >= label.end) continue;
        const double baseline = origin.y + label.baseline;
        double pen = origin.x + label.x;
        for (int32_t p = label.start; p < label.end; ++p) {
            const int32_t c = labelVisualOrder[static_cast<size_t>(p)];
            if (c < 0) continue;
            const ShapedChar& ch = shaped.labelChars[static_cast<size_t>(c)];
            if (ch.firstGlyph >= 0) {
                const FontId font = shaped.fonts[static_cast<size_t>(ch.fontSlot)].fontId;
                for (int32_t g = ch.firstGlyph; g < ch.endGlyph; ++g) {
                    const ShapedGlyph& glyph = shaped.labelGlyphs[static_cast<size_t>(g)];
                    list.glyphs.push_back(DrawGlyph{static_cast<float>(pen + glyph.x), static_cast<float>(baseline - glyph.y),
                                                    ch.fontSize, ch.color, GlyphKey(font, glyph.glyph)});
                }
            }
            pen += ch.advance;
        }
    }
    return list;
}

std::vector<Box2d> RichTextLayout::GetRangeBounds(int32_t s, int32_t e, const RangeBoundsOptions& options) const {
    std::vector<Box2d> boxes;
    if (s >= e || e < 0 || static_cast<size_t>(std::max(s, 0)) >= text.size() ||
        !(options.includeContent || options.includeTrailingSpaces || options.includeLineEnd)) {
        return boxes;
    }
    struct Piece {
        int32_t line;
        double left;
        double right;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < lines.size(); ++i) {
        const RichTextLine& line = lines[i];
        if (line.end <= s) continue;
        if (line.start >= e) break;
        if (line.start >= line.end) continue;
        double previous = line.x;
        for (int32_t p = line.start; p < line.end; ++p) {
            const int32_t c = bodyVisualOrder[static_cast<size_t>(p)];
            if (c < 0) continue;
            const bool counts = (options.includeContent && line.start <= c && c < line.contentEnd) ||
                                (options.includeTrailingSpaces && line.contentEnd <= c && c < line.spaceEnd) ||
                                (options.includeLineEnd && line.spaceEnd <= c && c < line.end);
            const double right = carets[static_cast<size_t>(c)].right;
            if (counts && s <= c && c < e) {
                if (!pieces.empty() && pieces.back().line == static_cast<int32_t>(i) && pieces.back().right == previous) {
                    pieces.back().right = right;
                } else {
                    pieces.push_back(Piece{static_cast<int32_t>(i), previous, right});
                }
            }
            previous = right;
        }
    }
    boxes.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        const RichTextLine& line = lines[static_cast<size_t>(piece.line)];
        Box2d box;
        box.ExtendX(piece.left);
        box.ExtendX(piece.right);
        box.ExtendY(line.baseline - line.ascent - double(options.gapAbove * line.lineGap));
        box.ExtendY(line.baseline - line.descent + double(options.gapBelow * line.lineGap));
        boxes.push_back(box);
    }
    return boxes;
}

std::vector<Box2d> RichTextLayout::GetRangeBounds(int32_t start, int32_t end) const {
    return GetRangeBounds(start, end, RangeBoundsOptions{true, false, false, 0, 0});
}

std::vector<Box2d> RichTextLayout::GetSelectionBounds(int32_t start, int32_t end) const {
    return GetRangeBounds(start, end, RangeBoundsOptions{true, true, true, 1, 0});
}

int32_t RichTextLayout::GetParagraphIndex(int32_t position) const {
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const RichTextParagraphLayout& p = paragraphs[i];
        if (p.firstLine >= p.endLine) continue;
        if (lines[static_cast<size_t>(p.firstLine)].start <= position && position < lines[static_cast<size_t>(p.endLine - 1)].end) {
            return static_cast<int32_t>(i);
        }
    }
    if (position < 0) return 0;
    return static_cast<int32_t>(paragraphs.size()) - 1;
}

bool HasSpaceWithoutBreak(const std::wstring& text) {
    if (text.empty()) return false;
    const LineBreaks breaks = ComputePairTableLineBreaks(text.data(), text.size());
    int64_t firstSpace = INT32_MAX;
    int64_t lastOther = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (IsSpace(c)) {
            firstSpace = std::min<int64_t>(firstSpace, static_cast<int64_t>(i));
        } else if (!IsLineBreakChar(c)) {
            lastOther = static_cast<int64_t>(i);
        }
        if (breaks[i] != LineBreakKind::None) {
            if (firstSpace < lastOther) return true;
            firstSpace = INT32_MAX;
            lastOther = 0;
        }
    }
    return false;
}

}  // namespace lorimo
