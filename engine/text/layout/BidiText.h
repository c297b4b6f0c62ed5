#pragma once
// The text-direction view of a UTF-32 text (std::wstring, one code point per unit): its
// paragraphs with their base direction, the runs of each paragraph in logical order (one script
// and one direction each: what a shaper shapes), and the runs of a line in visual order (left to
// right on screen). A BidiText is immutable once made; all queries return new values.
//
// Two kinds stand behind the interface: FriBidiText runs the Unicode bidirectional algorithm
// (GNU FriBidi) with a script-run pass of its own; LtrText treats every paragraph as left to
// right. CreateBidiText chooses between them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <hb.h>

namespace lorimo {

// An ISO 15924 script code packed with its first letter in the top byte ("Latn" is 0x4C61746E):
// HarfBuzz's hb_script_t numbering. 0 is no script.
using ScriptTag = uint32_t;

constexpr ScriptTag MakeScriptTag(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

inline constexpr ScriptTag kScriptCommon = MakeScriptTag("Zyyy");
inline constexpr ScriptTag kScriptInherited = MakeScriptTag("Zinh");
inline constexpr ScriptTag kScriptUnknown = MakeScriptTag("Zzzz");
// Marks emoji that no font could draw in a text layout's missing scripts.
inline constexpr ScriptTag kScriptEmoji = MakeScriptTag("Zsye");

// The base direction of the paragraphs that begin inside a text part. Other values count as
// LeftToRight.
enum class BidiDirection : int32_t {
    LeftToRight = 0,
    RightToLeft = 1,
    Auto = 2,             // the first strong character decides; left to right without one
    AutoRightToLeft = 3,  // the first strong character decides; right to left without one
};

struct BidiTextPart {
    std::wstring text;
    BidiDirection direction = BidiDirection::LeftToRight;
};

struct BidiParagraph {
    uint64_t offset = 0;  // first character in the whole text
    uint64_t length = 0;  // separator included
    bool rtl = false;     // resolved base direction is right to left
};

struct BidiRun {
    uint64_t offset = 0;
    uint64_t length = 0;  // at least 1
    ScriptTag script = 0;
    bool rtl = false;  // odd embedding level

    bool operator==(const BidiRun&) const = default;
};

class BidiText {
public:
    virtual ~BidiText() = default;

    // The parts' texts joined in order, nothing inserted between them.
    virtual const std::wstring& GetText() const = 0;
    virtual uint64_t GetParagraphCount() const = 0;
    // index must be below GetParagraphCount().
    virtual BidiParagraph GetParagraph(uint64_t index) const = 0;
    // Runs covering the paragraph in logical order; a new run starts at every change of
    // direction level or script.
    virtual std::vector<BidiRun> GetParagraphRuns(uint64_t index) const = 0;
    // Runs of one line in visual order, split by level only (a run carries the script of its
    // first character). offset must be below the text length; the range is clipped at the end of
    // the paragraph holding offset, and an empty range gives no run.
    virtual std::vector<BidiRun> GetLineRuns(uint64_t offset, uint64_t length) const = 0;
};

// A FriBidiText when bidirectional is true, else an LtrText. A part boundary is not a paragraph
// boundary: paragraphs end after U+000A, U+000D (U+000D U+000A counted as one), U+001C to U+001E,
// U+0085 and U+2029 (LtrText: U+000A, U+000D, U+0085 and U+2029), and take their base direction
// from the part holding their first character.
std::unique_ptr<BidiText> CreateBidiText(const std::vector<BidiTextPart>& parts, bool bidirectional);
std::unique_ptr<BidiText> CreateBidiText(const std::wstring& text, BidiDirection direction,
                                         bool bidirectional);

inline hb_script_t ToHbScript(ScriptTag tag) { return static_cast<hb_script_t>(tag); }

struct DetectedDirection {
    bool isDetermined = false;  // the first paragraph holds a strong character
    bool isRightToLeft = false;
};

// The direction of the first strong character of the text's first paragraph.
DetectedDirection DetectTextDirection(const std::wstring& text);
// True when every character of the text resolves to the left-to-right level 0 (paragraphs taking
// their direction from their first strong character). An empty text is left to right.
bool IsLeftToRightOnly(const std::wstring& text);

}  // namespace lorimo
