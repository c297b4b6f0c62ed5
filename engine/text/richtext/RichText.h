#pragma once
// The layout-ready form of styled text that the viewer's text views build: paragraphs of styled
// spans gathered by RichTextBuilder into one bidirectional body text, a second text holding the
// list labels of numbered paragraphs, a table of distinct span styles and the style runs over the
// body. Character positions are indexes into the UTF-32 body text; every paragraph ends with its
// own U+000A.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text/fonts/FontId.h"
#include "engine/text/layout/BidiText.h"
#include "engine/text/layout/LineBreaks.h"
#include "foundation/Color.h"

namespace lorimo {

struct RichTextSpanStyle {
    enum : int32_t { kNormal = 0, kSuperscript = 1, kSubscript = 2 };

    FontFaceId face;
    Color32 color;
    int32_t scriptPosition = kNormal;
    float fontSize = 0;
    float letterSpacing = 0;  // in em; shaping multiplies it by the size
    bool underline = false;
    bool strikethrough = false;

    // Sizes and spacings compare as floating-point values: 0 equals -0, a NaN equals nothing.
    bool operator==(const RichTextSpanStyle& o) const {
        return face == o.face && color == o.color && scriptPosition == o.scriptPosition &&
               fontSize == o.fontSize && letterSpacing == o.letterSpacing && underline == o.underline &&
               strikethrough == o.strikethrough;
    }
};

struct RichTextSpanStyleHash {
    size_t operator()(const RichTextSpanStyle& s) const;
};

enum class RichTextListType : int32_t {
    None = 0,
    Bullet = 1,
    Decimal = 2,
    LowerAlpha = 3,
    LowerRoman = 4,
};

struct RichTextParagraphStyle {
    enum : int32_t { kLeft = 0, kCenter = 1, kRight = 2, kJustify = 3 };

    BidiDirection direction = BidiDirection::Auto;
    int32_t alignment = kLeft;
    RichTextListType listType = RichTextListType::None;
    int32_t listNumber = 0;  // the ordinal a numbered label shows
    float indent = 0;        // of every line, in layout units
    float lineSpacing = 0;   // extra space after each line, as a fraction of the line's height
};

// A maximal stretch of one style inside one paragraph: [start, end) of the body text.
struct RichTextStyleRun {
    int32_t style = 0;
    int32_t start = 0;
    int32_t end = 0;
};

struct RichTextParagraph {
    RichTextParagraphStyle style;
    int32_t labelStyle = -1;  // the style of its list marker: label characters, bullet size and colour
    int32_t labelStart = 0;   // range in the label text, its U+000A included; 0 and 0 without label
    int32_t labelEnd = 0;
    int32_t start = 0;  // range in the body text, its U+000A included
    int32_t end = 0;
    int32_t firstRun = 0;  // range in styleRuns
    int32_t endRun = 0;
};

struct RichText {
    std::unique_ptr<BidiText> text;
    std::unique_ptr<BidiText> labels;  // the non-empty list labels in paragraph order, each ended by U+000A
    LineBreaks lineBreaks;             // one per character of text
    std::vector<RichTextStyleRun> styleRuns;
    std::vector<RichTextParagraph> paragraphs;
    std::vector<RichTextSpanStyle> styles;  // by style id
    std::vector<int32_t> charStyles;        // one style id per character of text
};

// Collects paragraphs and spans and builds a RichText. Misuse (a span before any paragraph, a
// paragraph without spans, a bad forced range, no paragraph at all) is logged and makes the
// builder fail for good: Build then returns nothing.
class RichTextBuilder {
public:
    RichTextBuilder();

    // Whether the texts run the bidirectional algorithm (true) or are left to right only.
    void SetFlag(bool bidirectional) { bidirectional_ = bidirectional; }
    // The table-driven line breaks (true) or libunibreak's (false).
    void SetPairTableLineBreaks(bool pairTable) { pairTableLineBreaks_ = pairTable; }
    bool HasError() const { return failed_; }

    // Ends the open paragraph and opens one with this style; the span style gives its list marker's
    // style (without script position, letter spacing or underline).
    void AddParagraph(const RichTextParagraphStyle& paragraphStyle, const RichTextSpanStyle& spanStyle);
    // Appends characters in a style to the open paragraph; an empty span still counts.
    void AddSpan(const wchar_t* characters, size_t count, const RichTextSpanStyle& style);
    // Underlines the characters [first, end) added so far (a paragraph's end counts as one).
    void ForceStyle(int32_t first, int32_t end);
    void EndParagraph();
    // The rich text, or nothing when the builder failed (the reason is logged). Consumes the
    // builder.
    std::optional<RichText> Build();
    // The style's id, adding the style to the table when it is new.
    int32_t GetStyleId(const RichTextSpanStyle& style);

private:
    struct Paragraph {
        std::wstring text;
        RichTextParagraphStyle style;
        int32_t labelStyle = -1;
    };

    std::vector<Paragraph> paragraphs_;
    std::vector<int32_t> charStyles_;
    std::vector<RichTextSpanStyle> styles_;
    std::unordered_map<RichTextSpanStyle, int32_t, RichTextSpanStyleHash> styleIds_;
    int32_t currentStyle_ = -1;
    uint64_t charCount_ = 0;
    bool failed_ = false;
    bool bidirectional_ = true;
    bool pairTableLineBreaks_ = true;
};

// The label text of a numbered paragraph ("3.", "ab.", "xiv.", "?." below 1); empty for None and
// Bullet, whose bullet the layout draws.
std::wstring MakeListLabel(const RichTextParagraph& paragraph);

// The index of the bidi paragraph that holds the character at offset (the last one past the end).
// Rich-text paragraphs map one to one onto the paragraphs of their BidiText, except where a span
// holds a further paragraph separator of the bidirectional algorithm (U+001C to U+001E).
uint64_t FindBidiParagraph(const BidiText& text, uint64_t offset);

}  // namespace lorimo
