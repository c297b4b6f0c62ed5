#include "engine/text/layout/LineBreaks.h"

#include <algorithm>
#include <mutex>

#include <linebreak.h>
#include <wordbreak.h>

#include "engine/text/layout/LineBreakTable.h"

namespace lorimo {

namespace {

// What happens between a character of the row's class and one of the column's class.
enum BreakAction : uint8_t {
    kProhibited = 1,           // no break
    kIndirect = 2,             // a break only after a space between them
    kCombiningProhibited = 3,  // no break (OP before a combining mark)
    kCombiningIndirect = 4,    // no break (a combining mark after any other class)
    kDirect = 5,               // a break
};

// Rows: the class before; columns: the class after, both in LineBreakClass order OP to RI.
constexpr uint8_t kPairTable[29][29] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1},  // OP
    {5, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 5, 5, 5, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // CL
    {5, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // CP
    {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 4, 1, 2, 2, 2, 2, 2, 2},  // QU
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 4, 1, 2, 2, 2, 2, 2, 2},  // GL
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // NS
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // EX
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 2, 5, 5, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // SY
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 2, 2, 2, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // IS
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 2, 2, 2, 2, 5, 2, 2, 5, 5, 1, 4, 1, 2, 2, 2, 2, 2, 5},  // PR
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 2, 2, 2, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // PO
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // NU
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 2, 2, 2, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // AL
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 2, 2, 2, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // HL
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 2, 5, 5, 5, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // ID
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 5, 5, 5, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // IN
    {5, 1, 1, 2, 5, 2, 1, 1, 1, 5, 5, 2, 5, 5, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // HY
    {5, 1, 1, 2, 5, 2, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // BA
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 4, 1, 2, 2, 2, 2, 2, 2},  // BB
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 2, 2, 5, 1, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // B2
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1, 5, 5, 5, 5, 5, 5, 5, 5},  // ZW
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 2, 2, 2, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 5},  // CM
    {2, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 4, 1, 2, 2, 2, 2, 2, 2},  // WJ
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 2, 5, 5, 5, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 2, 2, 5},  // H2
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 2, 5, 5, 5, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 2, 5},  // H3
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 2, 5, 5, 5, 5, 2, 2, 2, 5, 5, 1, 4, 1, 2, 2, 2, 2, 5, 5},  // JL
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 2, 5, 5, 5, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 2, 2, 5},  // JV
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 2, 5, 5, 5, 5, 2, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 2, 5},  // JT
    {5, 1, 1, 2, 2, 2, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 2, 2, 5, 5, 1, 4, 1, 5, 5, 5, 5, 5, 2},  // RI
};

bool IsScalarValue(uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// The text as libunibreak may read it: code points past U+10FFFF (0xFFFFFFFF is the library's own
// end-of-text marker, which trips an assertion) and lone surrogates become U+FFFD. Valid text is
// passed through without a copy; otherwise the copy goes to scratch.
const utf32_t* ForUnibreak(const wchar_t* text, size_t length, std::vector<utf32_t>& scratch) {
    static_assert(sizeof(wchar_t) == sizeof(utf32_t));
    const auto* in = reinterpret_cast<const utf32_t*>(text);
    const utf32_t* end = in + length;
    if (std::all_of(in, end, [](utf32_t c) { return IsScalarValue(c); })) return in;
    scratch.assign(in, end);
    for (utf32_t& c : scratch) {
        if (!IsScalarValue(c)) c = 0xFFFD;
    }
    return scratch.data();
}

void InitUnibreak() {
    static std::once_flag once;
    std::call_once(once, [] {
        init_linebreak();
        init_wordbreak();
    });
}

bool IsHardBreak(LineBreakClass c) {
    return c == kLineBreakLF || c == kLineBreakBK || c == kLineBreakCR || c == kLineBreakNL;
}

}  // namespace

LineBreakClass GetLineBreakClass(uint32_t codePoint) {
    const std::span<const uint32_t> lasts = line_break_table::RangeLasts();
    const auto it = std::lower_bound(lasts.begin(), lasts.end(), codePoint);
    if (it == lasts.end()) return kLineBreakAL;
    return static_cast<LineBreakClass>(line_break_table::RangeClasses()[static_cast<size_t>(it - lasts.begin())]);
}

LineBreaks ComputeLineBreaks(const wchar_t* text, size_t length) {
    LineBreaks result;
    if (length == 0) return result;
    InitUnibreak();
    std::vector<char> breaks(length);
    std::vector<utf32_t> scratch;
    set_linebreaks_utf32(ForUnibreak(text, length, scratch), length, nullptr, breaks.data());
    result.reserve(length);
    for (char b : breaks) {
        result.push_back(b == LINEBREAK_MUSTBREAK    ? LineBreakKind::Required
                         : b == LINEBREAK_ALLOWBREAK ? LineBreakKind::Allowed
                                                     : LineBreakKind::None);
    }
    return result;
}

LineBreaks ComputeWordLineBreaks(const wchar_t* text, size_t length) {
    LineBreaks result = ComputeLineBreaks(text, length);
    if (result.empty()) return result;
    std::vector<char> words(length, 0);
    std::vector<utf32_t> scratch;
    set_wordbreaks_utf32(ForUnibreak(text, length, scratch), length, nullptr, words.data());
    for (size_t i = 0; i < length; ++i) {
        if (result[i] == LineBreakKind::Allowed && words[i] != WORDBREAK_BREAK) result[i] = LineBreakKind::None;
    }
    return result;
}

LineBreaks ComputePairTableLineBreaks(const wchar_t* text, size_t length) {
    LineBreaks result(length, LineBreakKind::None);
    if (length == 0) return result;
    LineBreakClass before = GetLineBreakClass(static_cast<uint32_t>(text[0]));
    if (before == kLineBreakSP || before == kLineBreakSG || before == kLineBreakCB || IsHardBreak(before)) {
        before = kLineBreakWJ;
    }
    LineBreakClass previous = GetLineBreakClass(static_cast<uint32_t>(text[0]));
    for (size_t i = 1; i < length; ++i) {
        const LineBreakClass c = GetLineBreakClass(static_cast<uint32_t>(text[i]));
        if (IsHardBreak(c)) {
            result[i] = LineBreakKind::Required;
        } else if (c != kLineBreakSP && c != kLineBreakSG && c != kLineBreakCB) {
            switch (kPairTable[before][c]) {
                case kIndirect:
                    if (previous == kLineBreakSP) result[i - 1] = LineBreakKind::Allowed;
                    break;
                case kDirect:
                    if (result[i - 1] != LineBreakKind::Required) result[i - 1] = LineBreakKind::Allowed;
                    break;
                default:
                    break;
            }
            before = c;
        }
        previous = c;
    }
    result[length - 1] = LineBreakKind::Required;
    return result;
}

}  // namespace lorimo
