#pragma once
// Wraps a shaped RichText into lines for a maximum width, measures the resulting block and finds
// the wrap width at which an autofitted box shows the text largest. The text is cut at every break
// opportunity that does not fall inside a character cluster; each cut gives a word, its trailing
// spaces and its line-break characters. Lines fill greedily; spaces and line breaks stay on the
// line they follow even beyond the width; a word too wide for an empty line is split between
// clusters.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/layout/LineBreaks.h"

namespace lorimo {

struct RichText;
struct ShapedRichText;
struct RichTextLayoutOptions;

// U+0020 only.
inline bool IsSpace(wchar_t c) { return c == 0x20; }
// U+000A to U+000D, U+0085, U+2028, U+2029.
inline bool IsLineBreakChar(wchar_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

enum class RichTextLinePieceKind : uint8_t { Word = 0, Spaces = 1, Newline = 2 };

struct RichTextLinePiece {
    RichTextLinePieceKind kind = RichTextLinePieceKind::Word;
    LineBreakKind breakKind = LineBreakKind::None;  // None unless the piece ends its cut
    int32_t paragraph = -1;
    int32_t line = -1;
    int32_t start = 0;
    int32_t end = 0;
    double advance = 0;          // pen after the last character's advance, from the piece start
    double trailingSpacing = 0;  // the last character's letter spacing
    double extent = 0;           // rightmost pen position reached after a character's advance
    double width = 0;
};

struct RichTextLineRange {
    LineBreakKind breakKind = LineBreakKind::None;
    float ascent = 0;   // >= 0
    float descent = 0;  // <= 0
    float lineGap = 0;
    float extraSpacing = 0;  // the paragraph's line spacing times the line's height
    int32_t paragraph = 0;
    int32_t start = 0;
    int32_t lastWordStart = 0;
    int32_t contentEnd = 0;  // end of the last word
    int32_t spaceEnd = 0;    // end of the last word or space run
    int32_t end = 0;         // after the line-break characters
};

struct RichTextSize {
    double width = 0;
    double height = 0;
};

class RichTextLineBreaker {
public:
    // Keeps references to the rich text and the shaped text, which must outlive it.
    RichTextLineBreaker(const RichText& richText, const ShapedRichText& shaped, const RichTextLayoutOptions& options);

    // Lines in text order for a maximum width (0 and infinity included).
    std::vector<RichTextLineRange> BreakLines(double maxWidth) const;
    RichTextSize Measure(const std::vector<RichTextLineRange>& lines) const;
    // The wrap width that shows the text largest in a box, never scaling above maxScale.
    double FindAutofitWidth(double boxWidth, double boxHeight, double maxScale) const;
    RichTextSize MeasureAt(double width) const { return Measure(BreakLines(width)); }
    // Measured just below the width: the layout with at least one more wrap.
    RichTextSize MeasureBelow(double width) const;

    const std::vector<RichTextLinePiece>& GetPieces() const { return pieces_; }

private:
    void BuildPieces();
    void AddPiece(RichTextLinePieceKind kind, int32_t start, int32_t end, int32_t paragraph, LineBreakKind breakKind);
    RichTextLinePiece StartPiece(RichTextLinePieceKind kind, int32_t start) const;
    void ExtendPiece(RichTextLinePiece& piece, int32_t end) const;
    int32_t ClusterEnd(int32_t position, int32_t pieceEnd) const;
    double WidestWord() const;
    float Advance(int32_t i) const;
    float Spacing(int32_t i) const;

    const RichText& richText_;
    const std::wstring& text_;
    const ShapedRichText& shaped_;
    bool overhangBug_ = false;
    bool extraLineGap_ = false;
    bool autofitSplitsWords_ = false;
    std::vector<RichTextLinePiece> pieces_;
};

}  // namespace lorimo
