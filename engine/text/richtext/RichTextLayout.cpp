// RichTextLayout::Create: shape, break into lines, order every line visually, measure, scale into
// the autofit box, align and justify, then collect decorations, carets, bullets, labels and bounds.

#include "engine/text/richtext/RichTextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/RichTextLineBreaker.h"

namespace lorimo {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct LayoutParagraph {
    RichTextParagraphStyle style;
    RichTextSpanStyle labelStyle;
    int32_t labelStart = 0;
    int32_t labelEnd = 0;  // without the label's closing line break
    bool rtl = false;
};

struct LayoutLine {
    RichTextLineRange range;
    double x = 0;
    double width = 0;
    double overhangWidth = 0;
    double contentWidth = 0;
    double spaceWidth = 0;
};

struct PendingDecoration {
    int32_t type = 0;  // 0 underline, 1 strikethrough
    int32_t line = -1;
    int32_t fontSlot = -1;
    float fontSize = 0;
    float baselineShift = 0;
    uint32_t color = 0;
    double left = 0;
    double right = 0;
};

struct DecorationTracker {
    int32_t line = 0;
    int32_t current = -1;
    int32_t type = 0;
};

// Fills a visual order for the range [start, start + length) of a bidi text: position cursor + k
// shows the logical character the visual runs put there. Runs stop at the end of a bidi
// paragraph, so the range is asked for again from where they stopped.
void FillVisualOrder(const BidiText& bidi, int32_t start, int32_t length, std::vector<int32_t>& order) {
    int32_t cursor = start;
    const int32_t end = start + length;
    while (cursor < end) {
        const std::vector<BidiRun> runs = bidi.GetLineRuns(static_cast<uint64_t>(cursor), static_cast<uint64_t>(end - cursor));
        int32_t covered = 0;
        for (const BidiRun& run : runs) {
            const int32_t o = static_cast<int32_t>(run.offset);
            const int32_t n = static_cast<int32_t>(run.length);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t position = run.rtl ? cursor + covered + n - 1 - k : cursor + covered + k;
                order[static_cast<size_t>(position)] = o + k;
            }
            covered += n;
        }
        if (covered <= 0) break;
        cursor += covered;
    }
}

class RichTextLayouter {
public:
    RichTextLayouter(FontManager& fonts, const RichText& richText, const ShapedRichText& shaped,
                     const RichTextLayoutOptions& options)
        : fonts_(fonts),
          richText_(richText),
          breaker_(richText, shaped, options),
          shaped_(shaped),
          options_(options),
          text_(richText.text->GetText()) {
        InitParagraphs();
    }

    RichTextLayout Run();

private:
    void InitParagraphs();
    void BreakLines(double wrapWidth);
    RichTextSize MeasureText() const;
    double GetAlignmentExtent() const;
    void ApplyScale(double scale);
    void AlignLines(double alignmentWidth);
    double JustifyLine(LayoutLine& line, double extra);
    void CollectDecorations();
    void AddDecoration(DecorationTracker& tracker, const ShapedChar& ch, bool includeSpacing, double x);
    void DistributeClusterAdvances();
    void BuildLayout(double alignmentWidth, double top, RichTextLayout& result);
    double MeasureLabel(int32_t start, int32_t end) const;

    const ShapedChar& Body(int32_t i) const { return shaped_.bodyChars[static_cast<size_t>(i)]; }

    FontManager& fonts_;
    const RichText& richText_;
    RichTextLineBreaker breaker_;
    ShapedRichText shaped_;
    RichTextLayoutOptions options_;
    const std::wstring& text_;
    std::vector<LayoutLine> lines_;
    std::vector<float> clusterShare_;
    std::vector<int32_t> bodyVisualOrder_;
    std::vector<int32_t> labelVisualOrder_;
    std::vector<LayoutParagraph> paragraphs_;
    std::vector<PendingDecoration> decorations_;
};

void RichTextLayouter::InitParagraphs() {
    paragraphs_.resize(richText_.paragraphs.size());
    for (size_t i = 0; i < paragraphs_.size(); ++i) {
        const RichTextParagraph& source = richText_.paragraphs[i];
        LayoutParagraph& p = paragraphs_[i];
        p.style = source.style;
        if (source.labelStyle >= 0 && static_cast<size_t>(source.labelStyle) < richText_.styles.size()) {
            p.labelStyle = richText_.styles[static_cast<size_t>(source.labelStyle)];
        }
        p.labelStart = source.labelStart;
        p.labelEnd = source.labelStart < source.labelEnd ? source.labelEnd - 1 : source.labelEnd;
        const BidiText& body = *richText_.text;
        p.rtl = body.GetParagraphCount() > 0 &&
                body.GetParagraph(FindBidiParagraph(body, static_cast<uint64_t>(source.start))).rtl;
    }
    labelVisualOrder_.assign(richText_.labels->GetText().size(), -1);
    for (const LayoutParagraph& p : paragraphs_) {
        if (p.labelStart != p.labelEnd) {
            FillVisualOrder(*richText_.labels, p.labelStart, p.labelEnd - p.labelStart, labelVisualOrder_);
        }
    }
}

void RichTextLayouter::BreakLines(double wrapWidth) {
    const std::vector<RichTextLineRange> ranges = breaker_.BreakLines(wrapWidth);
    bodyVisualOrder_.assign(text_.size(), -1);
    for (const RichTextLineRange& r : ranges) {
        if (r.start != r.end) FillVisualOrder(*richText_.text, r.start, r.end - r.start, bodyVisualOrder_);
    }
    lines_.assign(ranges.size(), LayoutLine{});
    for (size_t j = 0; j < ranges.size(); ++j) {
        LayoutLine& line = lines_[j];
        line.range = ranges[j];
        const RichTextLineRange& r = line.range;
        double pending = 0;
        double pendingContent = 0;
        double pendingSpace = 0;
        for (int32_t p = r.start; p < r.end; ++p) {
            const int32_t c = bodyVisualOrder_[static_cast<size_t>(p)];
            if (c < 0) continue;
            const ShapedChar& ch = Body(c);
            const double a = ch.advance;
            const double s = ch.letterSpacing;
            line.width += pending + a;
            pending = s;
            if (c < r.contentEnd) {
                line.contentWidth += pendingContent + a;
                if (c < r.lastWordStart) {
                    line.overhangWidth = line.contentWidth;
                } else if (!IsSpace(text_[static_cast<size_t>(c)])) {
                    line.overhangWidth += a + s;
                }
                pendingContent = s;
            }
            if (c < r.spaceEnd) {
                line.spaceWidth += pendingSpace + a;
                pendingSpace = s;
            }
        }
    }
}

double RichTextLayouter::GetAlignmentExtent() const {
    double extent = -1;
    for (const LayoutLine& line : lines_) {
        extent = std::max(extent, double(paragraphs_[static_cast<size_t>(line.range.paragraph)].style.indent) + line.spaceWidth);
    }
    return extent;
}

RichTextSize RichTextLayouter::MeasureText() const {
    RichTextSize size;
    for (size_t j = 0; j < lines_.size(); ++j) {
        const LayoutLine& line = lines_[j];
        const RichTextLineRange& r = line.range;
        size.width = std::max(size.width, double(paragraphs_[static_cast<size_t>(r.paragraph)].style.indent) + line.contentWidth);
        float h = r.ascent - r.descent;
        if (j + 1 < lines_.size()) {
            h = r.ascent - r.descent + r.lineGap + r.extraSpacing;
        } else if (options_.extraLineGap) {
            h = r.ascent - r.descent + r.lineGap;
        }
        size.height += h;
    }
    return size;
}

void RichTextLayouter::ApplyScale(double scale) {
    if (scale == 1.0) return;
    auto scaleF = [scale](float& v) { v = static_cast<float>(double(v) * scale); };
    auto scaleText = [&](std::vector<ShapedGlyph>& glyphs, std::vector<ShapedChar>& chars) {
        for (ShapedGlyph& g : glyphs) {
            scaleF(g.x);
            scaleF(g.y);
        }
        for (ShapedChar& ch : chars) {
            scaleF(ch.fontSize);
            scaleF(ch.advance);
            scaleF(ch.letterSpacing);
            scaleF(ch.inkLeft);
            scaleF(ch.inkRight);
            scaleF(ch.baselineShift);
        }
    };
    scaleText(shaped_.bodyGlyphs, shaped_.bodyChars);
    scaleText(shaped_.labelGlyphs, shaped_.labelChars);
    for (LayoutLine& line : lines_) {
        line.x *= scale;
        line.width *= scale;
        line.overhangWidth *= scale;
        line.contentWidth *= scale;
        line.spaceWidth *= scale;
        scaleF(line.range.ascent);
        scaleF(line.range.descent);
        scaleF(line.range.lineGap);
        scaleF(line.range.extraSpacing);
    }
    for (LayoutParagraph& p : paragraphs_) {
        scaleF(p.style.indent);
        scaleF(p.labelStyle.fontSize);
    }
}

// Returns the width the line was stretched by.
double RichTextLayouter::JustifyLine(LayoutLine& line, double extra) {
    const RichTextLineRange& r = line.range;
    if (!(extra > 0) || r.breakKind == LineBreakKind::Required) return 0;
    int32_t spaces = 0;
    for (int32_t c = r.start; c < r.contentEnd; ++c) spaces += IsSpace(text_[static_cast<size_t>(c)]) ? 1 : 0;
    if (spaces == 0) return 0;
    const double each = extra / spaces;
    for (int32_t c = r.start; c < r.contentEnd; ++c) {
        if (!IsSpace(text_[static_cast<size_t>(c)])) continue;
        ShapedChar& ch = shaped_.bodyChars[static_cast<size_t>(c)];
        ch.advance = static_cast<float>(double(ch.advance) + each);
    }
    line.width += extra;
    line.contentWidth += extra;
    line.spaceWidth += extra;
    return extra;
}

void RichTextLayouter::AlignLines(double W) {
    for (LayoutLine& line : lines_) {
        const LayoutParagraph& p = paragraphs_[static_cast<size_t>(line.range.paragraph)];
        const double indent = p.style.indent;
        const double start = p.rtl ? 0.0 : indent;
        const double available = p.rtl ? W - indent : W;
        const double w = options_.overhangBug ? line.overhangWidth : line.contentWidth;
        switch (p.style.alignment) {
            case RichTextParagraphStyle::kLeft:
                line.x = start;
                break;
            case RichTextParagraphStyle::kCenter:
                line.x = (start + available - w) * 0.5;
                break;
            case RichTextParagraphStyle::kRight:
                line.x = available - w;
                break;
            case RichTextParagraphStyle::kJustify: {
                const double stretch = JustifyLine(line, available - start - line.contentWidth);
                // A stretched right-to-left line fills start .. available like a left-to-right one.
                line.x = p.rtl ? available - (w + stretch) : start;
                break;
            }
            default:
                break;
        }
        if (p.rtl) line.x -= line.width - line.contentWidth;
    }
}

void RichTextLayouter::AddDecoration(DecorationTracker& tracker, const ShapedChar& ch, bool includeSpacing, double x) {
    double right = x + ch.advance;
    if (includeSpacing) right += ch.letterSpacing;
    if (tracker.current >= 0) {
        PendingDecoration& d = decorations_[static_cast<size_t>(tracker.current)];
        if (d.fontSlot == ch.fontSlot && d.fontSize == ch.fontSize && d.baselineShift == ch.baselineShift &&
            d.color == ch.color && d.right == x) {
            d.right = right;
            return;
        }
    }
    decorations_.push_back(
        PendingDecoration{tracker.type, tracker.line, ch.fontSlot, ch.fontSize, ch.baselineShift, ch.color, x, right});
    tracker.current = static_cast<int32_t>(decorations_.size() - 1);
}

void RichTextLayouter::CollectDecorations() {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LayoutLine& line = lines_[i];
        const RichTextLineRange& r = line.range;
        DecorationTracker underline{static_cast<int32_t>(i), -1, 0};
        DecorationTracker strikethrough{static_cast<int32_t>(i), -1, 1};
        const bool rtl = paragraphs_[static_cast<size_t>(r.paragraph)].rtl;
        const int32_t last = (rtl ? r.end : r.contentEnd) - 1;
        double pen = line.x;
        for (int32_t p = r.start; p < r.end; ++p) {
            const int32_t c = bodyVisualOrder_[static_cast<size_t>(p)];
            if (c < 0) continue;
            const ShapedChar& ch = Body(c);
            if (c < r.contentEnd) {
                const bool includeSpacing = p < last;
                if (ch.underline) AddDecoration(underline, ch, includeSpacing, pen);
                if (ch.strikethrough) AddDecoration(strikethrough, ch, includeSpacing, pen);
            }
            pen += double(ch.advance) + double(ch.letterSpacing);
        }
    }
}

void RichTextLayouter::DistributeClusterAdvances() {
    const size_t count = shaped_.bodyChars.size();
    clusterShare_.assign(count, 0.0f);
    size_t c = 0;
    while (c < count) {
        size_t last = c;
        while (last + 1 < count && !shaped_.bodyChars[last].boundaryAfter) ++last;
        float sum = 0;
        for (size_t k = c; k <= last; ++k) sum += shaped_.bodyChars[k].advance;
        const float share = sum / static_cast<float>(last - c + 1);
        for (size_t k = c; k <= last; ++k) clusterShare_[k] = share;
        c = last + 1;
    }
}

double RichTextLayouter::MeasureLabel(int32_t start, int32_t end) const {
    double width = 0;
    for (int32_t c = start; c < end; ++c) width += shaped_.labelChars[static_cast<size_t>(c)].advance;
    return width;
}

void RichTextLayouter::BuildLayout(double W, double top, RichTextLayout& result) {
    result.carets.assign(text_.size(), RichTextCaret{});
    double y = top;
    for (size_t j = 0; j < lines_.size(); ++j) {
        const LayoutLine& line = lines_[j];
        const RichTextLineRange& r = line.range;
        double pen = line.x;
        double previous = line.x;
        for (int32_t p = r.start; p < r.end; ++p) {
            const int32_t c = bodyVisualOrder_[static_cast<size_t>(p)];
            if (c < 0) continue;
            const ShapedChar& ch = Body(c);
            const bool closes = ch.rightToLeft ? ch.boundaryBefore : ch.boundaryAfter;
            if (c < r.contentEnd && !IsSpace(text_[static_cast<size_t>(c)]) && ch.firstGlyph != -1) {
                result.inkBounds.ExtendX(pen + ch.inkLeft);
                result.inkBounds.ExtendX(pen + ch.inkRight);
            }
            RichTextCaret& caret = result.carets[static_cast<size_t>(c)];
            caret = RichTextCaret{pen, previous, previous + clusterShare_[static_cast<size_t>(c)], ch.rightToLeft};
            pen += double(ch.advance) + double(ch.letterSpacing);
            if (closes) caret.right = pen;
            previous = caret.right;
        }
        const LayoutParagraph& paragraph = paragraphs_[static_cast<size_t>(r.paragraph)];
        const double indent = paragraph.style.indent;
        RichTextLine out;
        out.paragraph = r.paragraph;
        out.start = r.start;
        out.contentEnd = r.contentEnd;
        out.spaceEnd = r.spaceEnd;
        out.end = r.end;
        out.x = line.x;
        out.baseline = y + r.ascent;
        if (paragraph.rtl) {
            out.paragraphEdge = line.x + line.width + indent;
            out.startEdge = line.x + line.width;
            out.contentEdge = line.x + line.width - line.contentWidth;
            out.spaceEdge = line.x + line.width - line.spaceWidth;
            out.endEdge = line.x;
        } else {
            out.paragraphEdge = line.x - indent;
            out.startEdge = line.x;
            out.contentEdge = line.x + line.contentWidth;
            out.spaceEdge = line.x + line.spaceWidth;
            out.endEdge = line.x + line.spaceWidth;
        }
        out.ascent = r.ascent;
        out.descent = r.descent;
        out.lineGap = r.lineGap;
        out.extraSpacing = r.extraSpacing;
        result.lines.push_back(out);

        float h = r.ascent - r.descent;
        if (options_.extraLineGap) h += r.lineGap;
        result.layoutBounds.ExtendY(y);
        result.layoutBounds.ExtendY(y + h);
        result.inkBounds.ExtendY(y);
        result.inkBounds.ExtendY(y + h);
        y += r.ascent - r.descent + r.lineGap + r.extraSpacing;
    }

    result.paragraphs.reserve(paragraphs_.size());
    for (const LayoutParagraph& p : paragraphs_) result.paragraphs.push_back(RichTextParagraphLayout{0, 0, -1, -1, p.rtl});
    for (size_t j = 0; j < result.lines.size(); ++j) {
        const int32_t p = result.lines[j].paragraph;
        if (j == 0 || p != result.lines[j - 1].paragraph) result.paragraphs[static_cast<size_t>(p)].firstLine = static_cast<int32_t>(j);
        result.paragraphs[static_cast<size_t>(p)].endLine = static_cast<int32_t>(j + 1);
    }

    for (const PendingDecoration& d : decorations_) {
        if (d.fontSlot < 0) continue;
        const FontMetrics& m = shaped_.fonts[static_cast<size_t>(d.fontSlot)].metrics;
        const float k = m.unitsPerEm > 0 ? d.fontSize / static_cast<float>(m.unitsPerEm) : 0.0f;
        const double y0 = result.lines[static_cast<size_t>(d.line)].baseline + d.baselineShift;
        double topY = 0;
        double bottom = 0;
        if (d.type == 0) {
            topY = y0 - double(float(m.underlinePosition) * k);
            bottom = topY + double(float(m.underlineThickness) * k);
        } else {
            topY = y0 - double(float(m.strikeoutPosition) * k);
            bottom = topY + double(float(m.strikeoutSize) * k);
        }
        result.decorations.push_back(RichTextDecoration{d.line, d.color, d.left, d.right, topY, bottom});
    }

    const Box2d bulletBox = fonts_.GetBuiltinGlyphBounds(0);
    for (size_t i = 0; i < paragraphs_.size(); ++i) {
        const LayoutParagraph& p = paragraphs_[i];
        RichTextParagraphLayout& layout = result.paragraphs[i];
        const bool hasLine = layout.firstLine < layout.endLine;
        if (p.style.listType == RichTextListType::Bullet && hasLine) {
            const RichTextLine& line = result.lines[static_cast<size_t>(layout.firstLine)];
            const float size = p.labelStyle.fontSize;
            const double x = line.startEdge + (p.rtl ? 0.5 * size : -0.5 * size);
            layout.bullet = static_cast<int32_t>(result.bullets.size());
            result.bullets.push_back(
                RichTextBullet{FontManager::GetBuiltinGlyph(0), p.labelStyle.color.value, size, x, line.baseline});
            if (!bulletBox.IsEmpty()) {
                result.inkBounds.ExtendX(x + bulletBox.minX * size);
                result.inkBounds.ExtendX(x + bulletBox.maxX * size);
            }
        }
        if (p.labelStart != p.labelEnd && hasLine) {
            const RichTextLine& line = result.lines[static_cast<size_t>(layout.firstLine)];
            const double gap = double(p.labelStyle.fontSize) * 0.3125;
            const double labelWidth = MeasureLabel(p.labelStart, p.labelEnd);
            const double x = p.rtl ? line.startEdge + gap : line.startEdge - gap - labelWidth;
            layout.label = static_cast<int32_t>(result.labels.size());
            result.labels.push_back(RichTextLabelPlacement{static_cast<int32_t>(i), p.labelStart, p.labelEnd, x, line.baseline});
            double pen = x;
            for (int32_t position = p.labelStart; position < p.labelEnd; ++position) {
                const int32_t c = labelVisualOrder_[static_cast<size_t>(position)];
                if (c < 0) continue;
                const ShapedChar& ch = shaped_.labelChars[static_cast<size_t>(c)];
                if (ch.firstGlyph != -1) {
                    result.inkBounds.ExtendX(pen + ch.inkLeft);
                    result.inkBounds.ExtendX(pen + ch.inkRight);
                }
                pen += ch.advance;
            }
        }
    }

    if (result.inkBounds.minX > result.inkBounds.maxX) result.inkBounds.ExtendX(0);
    result.layoutBounds.ExtendX(0);
    result.layoutBounds.ExtendX(W);
    result.bounds = result.layoutBounds;

    result.bodyVisualOrder = std::move(bodyVisualOrder_);
    result.labelVisualOrder = std::move(labelVisualOrder_);
    result.shaped = std::move(shaped_);
    result.text = text_;
}

RichTextLayout RichTextLayouter::Run() {
    double wrapWidth = kInfinity;
    if (options_.width) {
        wrapWidth = *options_.width;
    } else if (options_.autofit) {
        wrapWidth = breaker_.FindAutofitWidth(options_.autofit->width, options_.autofit->height, 1.0);
    }
    BreakLines(wrapWidth);
    const RichTextSize size = MeasureText();

    double scale = 1;
    double alignmentWidth = 0;
    double top = 0;
    if (options_.autofit) {
        const RichTextAutofit& box = *options_.autofit;
        if (size.width != 0) scale = std::min(box.width / size.width, 1.0);
        if (size.height != 0) scale = std::min(box.height / size.height, scale);
        alignmentWidth = box.width;
        const double freeHeight = box.height - size.height * scale;
        const double factor = box.verticalAlignment == RichTextAutofit::kBottom   ? 1.0
                              : box.verticalAlignment == RichTextAutofit::kMiddle ? 0.5
                                                                                  : 0.0;
        top = factor * std::max(freeHeight, 0.0);
    } else if (options_.width) {
        alignmentWidth = *options_.width;
    } else {
        alignmentWidth = GetAlignmentExtent();
    }
    ApplyScale(scale);
    AlignLines(alignmentWidth);
    CollectDecorations();
    DistributeClusterAdvances();

    RichTextLayout result;
    BuildLayout(alignmentWidth, top, result);
    if (options_.autofit) result.bounds = Box2d(0, 0, options_.autofit->width, options_.autofit->height);
    result.naturalWidth = size.width;
    result.scale = scale;
    return result;
}

}  // namespace

RichTextLayout RichTextLayout::Create(FontManager& fonts, const RichText& richText, const RichTextLayoutOptions& options) {
    // A rich text that no successful build made has nothing to lay out.
    if (!richText.text || !richText.labels) return RichTextLayout{};
    const ShapedRichText shaped = ShapeRichText(fonts, richText);
    RichTextLayouter layouter(fonts, richText, shaped, options);
    return layouter.Run();
}

}  // namespace lorimo
