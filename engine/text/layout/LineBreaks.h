#pragma once
// Where a line may or must end in a UTF-32 text: one LineBreakKind per character, describing the
// position after it. Every function marks the last character Required; an empty text gives an
// empty result. All functions may run on any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorimo {

enum class LineBreakKind : uint8_t {
    None = 0,      // no line may end after this character
    Allowed = 1,   // a line may end after it
    Required = 2,  // a line must end after it
};

using LineBreaks = std::vector<LineBreakKind>;

// The Unicode line-breaking algorithm (UAX #14) of libunibreak, with no language.
LineBreaks ComputeLineBreaks(const wchar_t* text, size_t length);
// ComputeLineBreaks with every allowed break withdrawn that is not also a word boundary
// (libunibreak's UAX #29 word breaking). Required breaks stay.
LineBreaks ComputeWordLineBreaks(const wchar_t* text, size_t length);
// The table-driven breaker: each character's class from the Unicode 13.0 Line_Break table and a
// pair table of the classes before and after each position. Breaks fall after the last of a run
// of spaces; hard breaks (LF, CR, NL, BK) are Required after them.
LineBreaks ComputePairTableLineBreaks(const wchar_t* text, size_t length);

// The classes of ComputePairTableLineBreaks, by their UAX #14 names. 0 to 28 index the pair
// table; the others the breaker handles itself.
enum LineBreakClass : int32_t {
    kLineBreakOP = 0, kLineBreakCL = 1, kLineBreakCP = 2, kLineBreakQU = 3, kLineBreakGL = 4,
    kLineBreakNS = 5, kLineBreakEX = 6, kLineBreakSY = 7, kLineBreakIS = 8, kLineBreakPR = 9,
    kLineBreakPO = 10, kLineBreakNU = 11, kLineBreakAL = 12, kLineBreakHL = 13, kLineBreakID = 14,
    kLineBreakIN = 15, kLineBreakHY = 16, kLineBreakBA = 17, kLineBreakBB = 18, kLineBreakB2 = 19,
    kLineBreakZW = 20, kLineBreakCM = 21, kLineBreakWJ = 22, kLineBreakH2 = 23, kLineBreakH3 = 24,
    kLineBreakJL = 25, kLineBreakJV = 26, kLineBreakJT = 27, kLineBreakRI = 28,
    kLineBreakSP = 100,
    kLineBreakLF = 201, kLineBreakBK = 202, kLineBreakCR = 203, kLineBreakNL = 204,
    kLineBreakSG = 205, kLineBreakCB = 206,
};

// The class of one code point in the pair-table breaker; AL above U+10FFFD.
LineBreakClass GetLineBreakClass(uint32_t codePoint);

}  // namespace lorimo
