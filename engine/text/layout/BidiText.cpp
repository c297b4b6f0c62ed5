#include "engine/text/layout/BidiText.h"

#include <algorithm>
#include <limits>

#include <fribidi.h>

namespace lorimo {

namespace {

const FriBidiChar* AsFriBidi(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == sizeof(FriBidiChar));
    return reinterpret_cast<const FriBidiChar*>(text.data());
}

std::wstring JoinParts(const std::vector<BidiTextPart>& parts) {
    size_t total = 0;
    for (const BidiTextPart& part : parts) total += part.text.size();
    std::wstring text;
    text.reserve(total);
    for (const BidiTextPart& part : parts) text += part.text;
    return text;
}

bool IsNeutralScript(ScriptTag script) {
    return script == 0 || script == kScriptCommon || script == kScriptInherited;
}

ScriptTag HbScript(hb_unicode_funcs_t* funcs, wchar_t c) {
    return static_cast<ScriptTag>(hb_unicode_script(funcs, static_cast<hb_codepoint_t>(c)));
}

// The end (exclusive) of the paragraph starting at start: after the first paragraph separator
// (CR LF counting as one), or the end of the text.
size_t FindParagraphEnd(const std::wstring& text, size_t start, const FriBidiCharType* types) {
    for (size_t i = start; i < text.size(); ++i) {
        if (types[i] != FRIBIDI_TYPE_BS) continue;
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') return i + 2;
        return i + 1;
    }
    return text.size();
}

FriBidiParType ToFriBidiParType(BidiDirection direction) {
    switch (direction) {
        case BidiDirection::RightToLeft: return FRIBIDI_PAR_RTL;
        case BidiDirection::Auto: return FRIBIDI_PAR_WLTR;
        case BidiDirection::AutoRightToLeft: return FRIBIDI_PAR_WRTL;
        default: return FRIBIDI_PAR_LTR;
    }
}

// Script of every character by UAX #24: each character's Script property from HarfBuzz; Common
// and Inherited characters take the script of the run they stand in, leading ones the first real
// script of the text, and a closing bracket the script its opening bracket resolved to.
std::vector<ScriptTag> ResolveScripts(const std::wstring& text) {
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    std::vector<ScriptTag> scripts(text.size(), 0);
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiCharType> types(text.size());
    if (!text.empty()) {
        fribidi_get_bidi_types(AsFriBidi(text), static_cast<FriBidiStrIndex>(text.size()), types.data());
        fribidi_get_bracket_types(AsFriBidi(text), static_cast<FriBidiStrIndex>(text.size()),
                                  types.data(), brackets.data());
    }

    struct OpenBracket {
        FriBidiBracketType id;
        size_t position;
    };
    std::vector<OpenBracket> open;
    ScriptTag current = kScriptCommon;  // Common until the first real script appears
    size_t leadingEnd = 0;              // characters before this one still wait for a script
    for (size_t i = 0; i < text.size(); ++i) {
        ScriptTag script = HbScript(funcs, text[i]);
        const FriBidiBracketType bracket = brackets[i];
        if (bracket != FRIBIDI_NO_BRACKET) {
            const FriBidiBracketType id = FRIBIDI_BRACKET_ID(bracket);
            if (FRIBIDI_IS_BRACKET_OPEN(bracket)) {
                // Nesting deeper than any real text is not tracked; such brackets stay neutral.
                if (open.size() < 64) open.push_back({id, i});
            } else {
                for (size_t k = open.size(); k-- > 0;) {
                    if (open[k].id != id) continue;
                    const ScriptTag opened = scripts[open[k].position];
                    if (!IsNeutralScript(opened)) script = opened;
                    open.resize(k);
                    break;
                }
            }
        }
        if (IsNeutralScript(script)) {
            scripts[i] = current;
            continue;
        }
        if (current == kScriptCommon) {
            // The first real script also covers the neutral characters before it.
            std::fill(scripts.begin() + static_cast<ptrdiff_t>(leadingEnd),
                      scripts.begin() + static_cast<ptrdiff_t>(i), script);
            leadingEnd = i;
        }
        current = script;
        scripts[i] = script;
    }
    return scripts;
}

// Runs of equal level over [start, end) of the levels in visual order given by map.
std::vector<BidiRun> VisualRuns(const std::vector<FriBidiStrIndex>& map,
                                const std::vector<FriBidiLevel>& levels, size_t lineStart,
                                const std::vector<ScriptTag>& scripts) {
    std::vector<BidiRun> runs;
    size_t v = 0;
    while (v < map.size()) {
        const size_t first = static_cast<size_t>(map[v]);
        const FriBidiLevel level = levels[first - lineStart];
        const bool rtl = (level & 1) != 0;
        size_t count = 1;
        while (v + count < map.size()) {
            const size_t next = static_cast<size_t>(map[v + count]);
            const size_t expected = rtl ? first - count : first + count;
            if (next != expected || levels[next - lineStart] != level) break;
            ++count;
        }
        const size_t logicalStart = rtl ? first - (count - 1) : first;
        runs.push_back({logicalStart, count, scripts[logicalStart], rtl});
        v += count;
    }
    return runs;
}

class FriBidiText final : public BidiText {
public:
    explicit FriBidiText(const std::vector<BidiTextPart>& parts) : text_(JoinParts(parts)) {
        const size_t n = text_.size();
        if (n == 0) return;
        const FriBidiStrIndex length = static_cast<FriBidiStrIndex>(n);

        std::vector<FriBidiParType> baseDirs(n, FRIBIDI_PAR_LTR);
        size_t at = 0;
        for (const BidiTextPart& part : parts) {
            std::fill_n(baseDirs.begin() + static_cast<ptrdiff_t>(at), part.text.size(),
                        ToFriBidiParType(part.direction));
            at += part.text.size();
        }

        types_.resize(n);
        fribidi_get_bidi_types(AsFriBidi(text_), length, types_.data());
        std::vector<FriBidiBracketType> brackets(n);
        fribidi_get_bracket_types(AsFriBidi(text_), length, types_.data(), brackets.data());

        levels_.resize(n);
        paragraphOf_.resize(n);
        size_t start = 0;
        while (start < n) {
            const size_t end = FindParagraphEnd(text_, start, types_.data());
            FriBidiParType dir = baseDirs[start];
            const FriBidiParType requested = dir;
            const FriBidiLevel max = fribidi_get_par_embedding_levels_ex(
                types_.data() + start, brackets.data() + start, static_cast<FriBidiStrIndex>(end - start),
                &dir, levels_.data() + start);
            if (max == 0) {
                // FriBidi could not allocate: keep the paragraph at its requested level.
                dir = requested == FRIBIDI_PAR_RTL || requested == FRIBIDI_PAR_WRTL ? FRIBIDI_PAR_RTL
                                                                                  : FRIBIDI_PAR_LTR;
                std::fill(levels_.begin() + static_cast<ptrdiff_t>(start),
                          levels_.begin() + static_cast<ptrdiff_t>(end),
                          static_cast<FriBidiLevel>(dir == FRIBIDI_PAR_RTL ? 1 : 0));
            }
            std::fill(paragraphOf_.begin() + static_cast<ptrdiff_t>(start),
                      paragraphOf_.begin() + static_cast<ptrdiff_t>(end), paragraphs_.size());
            paragraphs_.push_back({start, end - start, (FRIBIDI_DIR_TO_LEVEL(dir) & 1) != 0});
            start = end;
        }
        scripts_ = ResolveScripts(text_);
    }

    const std::wstring& GetText() const override { return text_; }
    uint64_t GetParagraphCount() const override { return paragraphs_.size(); }
    BidiParagraph GetParagraph(uint64_t index) const override { return paragraphs_[index]; }

    bool AllLevelsZero() const {
        return std::all_of(levels_.begin(), levels_.end(), [](FriBidiLevel l) { return l == 0; });
    }

    std::vector<BidiRun> GetParagraphRuns(uint64_t index) const override {
        const BidiParagraph& p = paragraphs_[index];
        std::vector<BidiRun> runs;
        const size_t end = p.offset + p.length;
        size_t i = p.offset;
        while (i < end) {
            const FriBidiLevel level = levels_[i];
            const ScriptTag script = scripts_[i];
            size_t j = i + 1;
            while (j < end && levels_[j] == level && scripts_[j] == script) ++j;
            runs.push_back({i, j - i, script, (level & 1) != 0});
            i = j;
        }
        return runs;
    }

    std::vector<BidiRun> GetLineRuns(uint64_t offset, uint64_t length) const override {
        if (offset >= text_.size()) return {};
        const BidiParagraph& p = paragraphs_[paragraphOf_[offset]];
        const uint64_t end = std::min(p.offset + p.length, offset + std::min(length, text_.size()));
        if (end <= offset) return {};
        const size_t count = static_cast<size_t>(end - offset);

        // The line's levels get the line-end rules (trailing whitespace to the paragraph level)
        // and are reordered; the paragraph's own levels stay as they are.
        std::vector<FriBidiLevel> levels(levels_.begin() + static_cast<ptrdiff_t>(offset),
                                         levels_.begin() + static_cast<ptrdiff_t>(end));
        std::vector<FriBidiStrIndex> map(count);
        for (size_t i = 0; i < count; ++i) map[i] = static_cast<FriBidiStrIndex>(offset + i);
        const FriBidiParType dir = p.rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (fribidi_reorder_line(0, types_.data() + offset, static_cast<FriBidiStrIndex>(count), 0, dir,
                                 levels.data(), nullptr, map.data()) == 0) {
            // Allocation failed inside FriBidi: one run per level in logical order.
            for (size_t i = 0; i < count; ++i) map[i] = static_cast<FriBidiStrIndex>(offset + i);
        }
        return VisualRuns(map, levels, offset, scripts_);
    }

private:
    std::wstring text_;
    std::vector<FriBidiCharType> types_;
    std::vector<FriBidiLevel> levels_;
    std::vector<BidiParagraph> paragraphs_;
    std::vector<uint64_t> paragraphOf_;
    std::vector<ScriptTag> scripts_;
};

bool IsLtrSeparator(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x85 || c == 0x2029; }

class LtrText final : public BidiText {
public:
    explicit LtrText(const std::vector<BidiTextPart>& parts) : text_(JoinParts(parts)) {
        const size_t n = text_.size();
        if (n == 0) return;
        paragraphOf_.resize(n);
        scripts_.resize(n);
        hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
        size_t start = 0;
        while (start < n) {
            size_t end = start;
            while (end < n && !IsLtrSeparator(text_[end])) ++end;
            if (end < n) {
                end += (text_[end] == L'\r' && end + 1 < n && text_[end + 1] == L'\n') ? 2 : 1;
            }
            for (size_t i = start; i < end; ++i) {
                paragraphOf_[i] = paragraphs_.size();
                scripts_[i] = HbScript(funcs, text_[i]);
            }
            paragraphs_.push_back({start, end - start, false});
            start = end;
        }

        // Neutral characters take the script before them; leading ones the first real script.
        ScriptTag carried = kScriptCommon;
        size_t firstReal = n;
        for (size_t i = 0; i < n; ++i) {
            if (IsNeutralScript(scripts_[i])) {
                scripts_[i] = carried;
            } else {
                carried = scripts_[i];
                if (firstReal == n) firstReal = i;
            }
        }
        if (firstReal != n && firstReal > 0) {
            std::fill_n(scripts_.begin(), firstReal, scripts_[firstReal]);
        }
    }

    const std::wstring& GetText() const override { return text_; }
    uint64_t GetParagraphCount() const override { return paragraphs_.size(); }
    BidiParagraph GetParagraph(uint64_t index) const override { return paragraphs_[index]; }

    std::vector<BidiRun> GetParagraphRuns(uint64_t index) const override {
        return GetLineRuns(paragraphs_[index].offset, paragraphs_[index].length);
    }

    std::vector<BidiRun> GetLineRuns(uint64_t offset, uint64_t length) const override {
        if (offset >= text_.size()) return {};
        const BidiParagraph& p = paragraphs_[paragraphOf_[offset]];
        const uint64_t end = std::min(p.offset + p.length, offset + std::min(length, text_.size()));
        std::vector<BidiRun> runs;
        uint64_t i = offset;
        while (i < end) {
            ScriptTag script = scripts_[i];
            uint64_t j = i + 1;
            for (; j < end; ++j) {
                const ScriptTag s = scripts_[j];
                if (s == script || IsNeutralScript(s)) continue;
                if (IsNeutralScript(script)) {
                    script = s;
                    continue;
                }
                break;
            }
            runs.push_back({i, j - i, script, false});
            i = j;
        }
        return runs;
    }

private:
    std::wstring text_;
    std::vector<BidiParagraph> paragraphs_;
    std::vector<uint64_t> paragraphOf_;
    std::vector<ScriptTag> scripts_;
};

// The bidi types of the text's first paragraph (separator included).
std::vector<FriBidiCharType> FirstParagraphTypes(const std::wstring& text) {
    std::vector<FriBidiCharType> types(text.size());
    fribidi_get_bidi_types(AsFriBidi(text), static_cast<FriBidiStrIndex>(text.size()), types.data());
    types.resize(FindParagraphEnd(text, 0, types.data()));
    return types;
}

}  // namespace

std::unique_ptr<BidiText> CreateBidiText(const std::vector<BidiTextPart>& parts, bool bidirectional) {
    if (bidirectional) return std::make_unique<FriBidiText>(parts);
    return std::make_unique<LtrText>(parts);
}

std::unique_ptr<BidiText> CreateBidiText(const std::wstring& text, BidiDirection direction,
                                         bool bidirectional) {
    return CreateBidiText(std::vector<BidiTextPart>{{text, direction}}, bidirectional);
}

DetectedDirection DetectTextDirection(const std::wstring& text) {
    if (text.empty()) return {};
    const std::vector<FriBidiCharType> types = FirstParagraphTypes(text);
    const FriBidiParType dir = fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
    if (dir == FRIBIDI_PAR_RTL) return {true, true};
    if (dir == FRIBIDI_PAR_LTR) return {true, false};
    return {};
}

bool IsLeftToRightOnly(const std::wstring& text) {
    return FriBidiText(std::vector<BidiTextPart>{{text, BidiDirection::Auto}}).AllLevelsZero();
}

}  // namespace lorimo
