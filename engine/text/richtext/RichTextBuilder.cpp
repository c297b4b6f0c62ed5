#include <algorithm>
#include <bit>
#include <string>

#include "engine/text/richtext/RichText.h"
#include "foundation/Log.h"
#include "foundation/UnicodeUtil.h"

namespace lorimo {

namespace {

// Equal values hash equally: 0 and -0 both hash as 0.
size_t FloatBits(float v) { return v == 0.0f ? 0 : std::bit_cast<uint32_t>(v); }

size_t Combine(size_t seed, size_t v) { return seed ^ (v + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2)); }

bool IsParagraphBreak(wchar_t c) { return c == 0x0A || c == 0x0D || c == 0x85 || c == 0x2029; }

}  // namespace

size_t RichTextSpanStyleHash::operator()(const RichTextSpanStyle& s) const {
    size_t h = FontFaceIdHash()(s.face);
    h = Combine(h, s.color.value);
    h = Combine(h, static_cast<uint32_t>(s.scriptPosition));
    h = Combine(h, FloatBits(s.fontSize));
    h = Combine(h, FloatBits(s.letterSpacing));
    h = Combine(h, (s.underline ? 1u : 0u) | (s.strikethrough ? 2u : 0u));
    return h;
}

RichTextBuilder::RichTextBuilder() { styleIds_.max_load_factor(1.0f); }

int32_t RichTextBuilder::GetStyleId(const RichTextSpanStyle& style) {
    auto it = styleIds_.find(style);
    if (it != styleIds_.end()) return it->second;
    const int32_t id = static_cast<int32_t>(styles_.size());
    styleIds_.emplace(style, id);
    styles_.push_back(style);
    return id;
}

void RichTextBuilder::EndParagraph() {
    if (paragraphs_.empty()) return;
    if (currentStyle_ == -1) {
        LogMessage(LOG_ERROR, kLogChannel, "RichTextBuilder::EndParagraph: missing span in paragraph");
        failed_ = true;
    }
    charStyles_.push_back(currentStyle_);
    currentStyle_ = -1;
    ++charCount_;
}

void RichTextBuilder::AddParagraph(const RichTextParagraphStyle& paragraphStyle, const RichTextSpanStyle& spanStyle) {
    EndParagraph();
    RichTextSpanStyle labelStyle = spanStyle;
    labelStyle.scriptPosition = RichTextSpanStyle::kNormal;
    labelStyle.letterSpacing = 0;
    labelStyle.underline = false;
    Paragraph paragraph;
    paragraph.style = paragraphStyle;
    paragraph.labelStyle = GetStyleId(labelStyle);
    paragraphs_.push_back(std::move(paragraph));
}

void RichTextBuilder::AddSpan(const wchar_t* characters, size_t count, const RichTextSpanStyle& style) {
    if (paragraphs_.empty()) {
        LogMessage(LOG_ERROR, kLogChannel, "RichTextBuilder::AddSpan: missing paragraph");
        failed_ = true;
        return;
    }
    const int32_t id = GetStyleId(style);
    if (count > 0) paragraphs_.back().text.append(characters, count);
    currentStyle_ = id;
    charCount_ += count;
    charStyles_.insert(charStyles_.end(), count, id);
}

void RichTextBuilder::ForceStyle(int32_t first, int32_t end) {
    if (first == end || failed_) return;
    if (first < 0 || first > end || static_cast<uint64_t>(end) > charCount_) {
        LogMessage(LOG_ERROR, kLogChannel, "RichTextBuilder::ForceStyle: invalid range");
        failed_ = true;
        return;
    }
    int32_t previousOld = -2;
    int32_t previousNew = -1;
    for (int32_t i = first; i < end; ++i) {
        const int32_t s = charStyles_[static_cast<size_t>(i)];
        if (s != previousOld) {
            previousOld = s;
            if (s < 0) {
                previousNew = s;  // the ending of a paragraph that had no span: already failed
            } else {
                RichTextSpanStyle underlined = styles_[static_cast<size_t>(s)];
                underlined.underline = true;
                previousNew = GetStyleId(underlined);
            }
        }
        charStyles_[static_cast<size_t>(i)] = previousNew;
    }
    if (static_cast<uint64_t>(end) == charCount_ && currentStyle_ != -1) {
        RichTextSpanStyle underlined = styles_[static_cast<size_t>(currentStyle_)];
        underlined.underline = true;
        currentStyle_ = GetStyleId(underlined);
    }
}

std::optional<RichText> RichTextBuilder::Build() {
    if (paragraphs_.empty()) {
        LogMessage(LOG_ERROR, kLogChannel, "RichTextBuilder::Build: missing paragraphs");
        failed_ = true;
        return std::nullopt;
    }
    EndParagraph();
    if (failed_) return std::nullopt;

    RichText result;
    std::vector<BidiTextPart> parts;
    parts.reserve(paragraphs_.size());
    result.paragraphs.reserve(paragraphs_.size());
    size_t offset = 0;
    for (Paragraph& p : paragraphs_) {
        for (wchar_t& c : p.text) {
            if (!IsParagraphBreak(c)) continue;
            LogFormat(LOG_WARN, "RichTextBuilder::Build: invalid character: U+%04X", static_cast<uint32_t>(c));
            c = 0xFFFD;
        }
        p.text.push_back(L'\n');
        const size_t length = p.text.size();
        parts.push_back(BidiTextPart{p.text, p.style.direction});

        const int32_t firstRun = static_cast<int32_t>(result.styleRuns.size());
        for (size_t i = offset; i < offset + length; ++i) {
            const int32_t id = charStyles_[i];
            if (i > offset && id == charStyles_[i - 1]) {
                result.styleRuns.back().end = static_cast<int32_t>(i + 1);
            } else {
                result.styleRuns.push_back({id, static_cast<int32_t>(i), static_cast<int32_t>(i + 1)});
            }
        }
        RichTextParagraph paragraph;
        paragraph.style = p.style;
        paragraph.labelStyle = p.labelStyle;
        paragraph.start = static_cast<int32_t>(offset);
        paragraph.end = static_cast<int32_t>(offset + length);
        paragraph.firstRun = firstRun;
        paragraph.endRun = static_cast<int32_t>(result.styleRuns.size());
        result.paragraphs.push_back(paragraph);
        offset += length;
    }

    result.charStyles.assign(charCount_, -1);
    for (const RichTextStyleRun& run : result.styleRuns) {
        std::fill(result.charStyles.begin() + run.start, result.charStyles.begin() + run.end, run.style);
    }
    result.text = CreateBidiText(parts, bidirectional_);

    std::vector<BidiTextPart> labelParts;
    int32_t labelOffset = 0;
    for (RichTextParagraph& paragraph : result.paragraphs) {
        std::wstring label = MakeListLabel(paragraph);
        if (label.empty()) continue;
        label.push_back(L'\n');
        const int32_t length = static_cast<int32_t>(label.size());
        paragraph.labelStart = labelOffset;
        paragraph.labelEnd = labelOffset + length;
        const bool rtl = result.text->GetParagraph(FindBidiParagraph(*result.text, paragraph.start)).rtl;
        labelParts.push_back(
            BidiTextPart{std::move(label), rtl ? BidiDirection::RightToLeft : BidiDirection::LeftToRight});
        labelOffset += length;
    }
    result.labels = CreateBidiText(labelParts, bidirectional_);
    result.styles = std::move(styles_);
    styles_.clear();
    styleIds_.clear();

    const std::wstring& text = result.text->GetText();
    result.lineBreaks = pairTableLineBreaks_ ? ComputePairTableLineBreaks(text.data(), text.size())
                                             : ComputeLineBreaks(text.data(), text.size());
    const uint64_t count = result.text->GetParagraphCount();
    for (uint64_t i = 0; i < count; ++i) {
        const BidiParagraph p = result.text->GetParagraph(i);
        if (p.length > 0) result.lineBreaks[p.offset + p.length - 1] = LineBreakKind::Required;
    }
    return result;
}

std::wstring MakeListLabel(const RichTextParagraph& paragraph) {
    const int32_t n = paragraph.style.listNumber;
    std::string label;
    switch (paragraph.style.listType) {
        case RichTextListType::Decimal:
            label = std::to_string(n) + ".";
            break;
        case RichTextListType::LowerAlpha: {
            if (n < 1) {
                label = "?.";
                break;
            }
            uint32_t v = static_cast<uint32_t>(n);
            while (v != 0) {
                v -= 1;
                label.push_back(static_cast<char>('a' + v % 26));
                v /= 26;
            }
            std::reverse(label.begin(), label.end());
            label += ".";
            break;
        }
        case RichTextListType::LowerRoman: {
            if (n < 1) {
                label = "?.";
                break;
            }
            // Roman numerals end at 3,999 (mmmcmxcix); beyond, a label would grow by one letter per
            // thousand, so larger numbers are written in decimal.
            if (n > 3999) {
                label = std::to_string(n) + ".";
                break;
            }
            static constexpr struct {
                int32_t value;
                const char* letters;
            } kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                             {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
            int32_t v = n;
            for (const auto& numeral : kNumerals) {
                while (v >= numeral.value) {
                    label += numeral.letters;
                    v -= numeral.value;
                }
            }
            label += ".";
            break;
        }
        default:
            return {};
    }
    return Utf8ToWide(label);
}

uint64_t FindBidiParagraph(const BidiText& text, uint64_t offset) {
    uint64_t low = 0;
    uint64_t high = text.GetParagraphCount();
    if (high == 0) return 0;
    // The last paragraph whose offset is at or before the position.
    while (high - low > 1) {
        const uint64_t mid = low + (high - low) / 2;
        if (text.GetParagraph(mid).offset <= offset) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return low;
}

}  // namespace lorimo
