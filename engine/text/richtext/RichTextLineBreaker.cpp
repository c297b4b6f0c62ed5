#include "engine/text/richtext/RichTextLineBreaker.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/RichTextLayout.h"
#include "engine/text/richtext/ShapedRichText.h"

namespace lorimo {

RichTextLineBreaker::RichTextLineBreaker(const RichText& richText, const ShapedRichText& shaped,
                                         const RichTextLayoutOptions& options)
    : richText_(richText),
      text_(richText.text->GetText()),
      shaped_(shaped),
      overhangBug_(options.overhangBug),
      extraLineGap_(options.extraLineGap),
      autofitSplitsWords_(options.autofitSplitsWords) {
    BuildPieces();
}

float RichTextLineBreaker::Advance(int32_t i) const { return shaped_.bodyChars[static_cast<size_t>(i)].advance; }
float RichTextLineBreaker::Spacing(int32_t i) const {
    return shaped_.bodyChars[static_cast<size_t>(i)].letterSpacing;
}

void RichTextLineBreaker::BuildPieces() {
    const int32_t length = static_cast<int32_t>(text_.size());
    std::vector<int32_t> paragraphOf(static_cast<size_t>(length), -1);
    for (size_t p = 0; p < richText_.paragraphs.size(); ++p) {
        const RichTextParagraph& paragraph = richText_.paragraphs[p];
        for (int32_t i = std::max(paragraph.start, 0); i < std::min(paragraph.end, length); ++i) {
            paragraphOf[static_cast<size_t>(i)] = static_cast<int32_t>(p);
        }
    }
    int32_t s = 0;
    for (int32_t i = 0; i < length; ++i) {
        const LineBreakKind kind = richText_.lineBreaks[static_cast<size_t>(i)];
        if (kind == LineBreakKind::None || !shaped_.bodyChars[static_cast<size_t>(i)].boundaryAfter) continue;
        int32_t wordEnd = s;
        int32_t spaceEnd = s;
        for (int32_t k = s; k <= i; ++k) {
            const wchar_t c = text_[static_cast<size_t>(k)];
            if (!IsLineBreakChar(c)) {
                spaceEnd = k + 1;
                if (!IsSpace(c)) wordEnd = k + 1;
            }
        }
        const int32_t paragraph = paragraphOf[static_cast<size_t>(i)];
        AddPiece(RichTextLinePieceKind::Word, s, wordEnd, paragraph, wordEnd == i + 1 ? kind : LineBreakKind::None);
        AddPiece(RichTextLinePieceKind::Spaces, wordEnd, spaceEnd, paragraph,
                 spaceEnd == i + 1 ? kind : LineBreakKind::None);
        AddPiece(RichTextLinePieceKind::Newline, spaceEnd, i + 1, paragraph, kind);
        s = i + 1;
    }
}

void RichTextLineBreaker::AddPiece(RichTextLinePieceKind kind, int32_t start, int32_t end, int32_t paragraph,
                                   LineBreakKind breakKind) {
    if (start >= end) return;
    RichTextLinePiece piece = StartPiece(kind, start);
    piece.paragraph = paragraph;
    piece.breakKind = breakKind;
    ExtendPiece(piece, end);
    pieces_.push_back(piece);
}

RichTextLinePiece RichTextLineBreaker::StartPiece(RichTextLinePieceKind kind, int32_t start) const {
    RichTextLinePiece piece;
    piece.kind = kind;
    piece.start = start;
    piece.end = start + 1;
    piece.advance = Advance(start);
    piece.trailingSpacing = Spacing(start);
    piece.extent = piece.width = Advance(start);
    if (overhangBug_ && kind == RichTextLinePieceKind::Word && IsSpace(text_[static_cast<size_t>(start)])) {
        piece.extent = piece.width = 0;
    }
    return piece;
}

void RichTextLineBreaker::ExtendPiece(RichTextLinePiece& piece, int32_t n) const {
    const int32_t e = piece.end;
    if (n == e) return;
    double pen = piece.advance + Spacing(e - 1);
    double extent = piece.extent;
    for (int32_t k = e; k <= n - 2; ++k) {
        pen += Advance(k);
        extent = std::max(extent, pen);
        pen += Spacing(k);
    }
    pen += Advance(n - 1);
    if (overhangBug_ && piece.kind == RichTextLinePieceKind::Word) {
        // Spaces inside the word move the pen but reach no further right.
        double w = piece.width;
        extent = piece.extent;
        if (!IsSpace(text_[static_cast<size_t>(e - 1)])) w += Spacing(e - 1);
        for (int32_t k = e; k <= n - 2; ++k) {
            if (IsSpace(text_[static_cast<size_t>(k)])) continue;
            w += Advance(k);
            extent = std::max(extent, w);
            w += Spacing(k);
        }
        if (!IsSpace(text_[static_cast<size_t>(n - 1)])) {
            w += Advance(n - 1);
            extent = std::max(extent, w);
        }
        piece.width = w;
    } else {
        piece.width = pen;
        extent = std::max(extent, pen);
    }
    piece.extent = extent;
    piece.advance = pen;
    piece.trailingSpacing = Spacing(n - 1);
    piece.end = n;
}

int32_t RichTextLineBreaker::ClusterEnd(int32_t position, int32_t pieceEnd) const {
    for (int32_t i = position; i < pieceEnd; ++i) {
        if (shaped_.bodyChars[static_cast<size_t>(i)].boundaryAfter) return i + 1;
    }
    return pieceEnd;
}

std::vector<RichTextLineRange> RichTextLineBreaker::BreakLines(double maxWidth) const {
    const double W = maxWidth;
    int32_t lineIndex = 0;
    int32_t piecesOnLine = 0;
    double indent = 0;
    double x = 0;
    std::vector<RichTextLinePiece> placed;
    placed.reserve(pieces_.size());

    auto startNewLine = [&] {
        piecesOnLine = 0;
        ++lineIndex;
        x = indent;
    };
    auto place = [&](RichTextLinePiece piece) {
        ++piecesOnLine;
        x += piece.advance + piece.trailingSpacing;
        piece.line = lineIndex;
        const bool required = piece.breakKind == LineBreakKind::Required;
        placed.push_back(piece);
        if (required) startNewLine();
    };
    auto fits = [&](const RichTextLinePiece& piece) { return W >= x + piece.extent; };

    size_t next = 0;
    for (size_t k = 0; k < richText_.paragraphs.size(); ++k) {
        indent = x = richText_.paragraphs[k].style.indent;
        while (next < pieces_.size() && pieces_[next].paragraph == static_cast<int32_t>(k)) {
            const RichTextLinePiece& piece = pieces_[next];
            if (piece.kind != RichTextLinePieceKind::Word || fits(piece)) {
                place(piece);
                ++next;
            } else if (piecesOnLine == 0) {
                // Split between clusters: each part takes at least one cluster.
                int32_t s = piece.start;
                while (true) {
                    RichTextLinePiece part = StartPiece(piece.kind, s);
                    part.breakKind = piece.breakKind;
                    part.paragraph = piece.paragraph;
                    ExtendPiece(part, ClusterEnd(s, piece.end));
                    while (part.end < piece.end) {
                        RichTextLinePiece longer = part;
                        ExtendPiece(longer, ClusterEnd(part.end, piece.end));
                        if (!fits(longer)) break;
                        part = longer;
                    }
                    const bool finished = part.end >= piece.end;
                    if (!finished) part.breakKind = LineBreakKind::None;
                    place(part);
                    if (finished) break;
                    startNewLine();
                    s = part.end;
                }
                ++next;
            } else {
                startNewLine();
            }
        }
    }

    std::vector<RichTextLineRange> lines;
    int32_t currentLine = -1;
    for (const RichTextLinePiece& piece : placed) {
        if (piece.line != currentLine || lines.empty()) {
            currentLine = piece.line;
            RichTextLineRange line;
            line.breakKind = piece.breakKind;
            line.paragraph = piece.paragraph;
            line.start = line.lastWordStart = piece.start;
            line.contentEnd = piece.kind == RichTextLinePieceKind::Word ? piece.end : piece.start;
            line.spaceEnd = piece.kind == RichTextLinePieceKind::Newline ? piece.start : piece.end;
            line.end = piece.end;
            lines.push_back(line);
            continue;
        }
        RichTextLineRange& line = lines.back();
        line.end = piece.end;
        line.breakKind = piece.breakKind;
        if (piece.kind == RichTextLinePieceKind::Word) {
            line.lastWordStart = piece.start;
            line.contentEnd = line.spaceEnd = piece.end;
        } else if (piece.kind == RichTextLinePieceKind::Spaces) {
            line.spaceEnd = piece.end;
        }
    }

    for (RichTextLineRange& line : lines) {
        for (int32_t k = line.start; k < line.end; ++k) {
            const ShapedChar& ch = shaped_.bodyChars[static_cast<size_t>(k)];
            // A character without a font has no metrics to contribute.
            if (ch.fontSlot < 0) continue;
            const FontMetrics& m = shaped_.fonts[static_cast<size_t>(ch.fontSlot)].metrics;
            if (m.unitsPerEm <= 0) continue;
            const float size = richText_.styles[static_cast<size_t>(richText_.charStyles[static_cast<size_t>(k)])].fontSize;
            const float s = size / static_cast<float>(m.unitsPerEm);
            line.ascent = std::max(line.ascent, static_cast<float>(m.ascender) * s);
            line.descent = std::min(line.descent, static_cast<float>(m.descender) * s);
            line.lineGap = std::max(line.lineGap, static_cast<float>(m.lineGap) * s);
        }
        const float lineSpacing = line.paragraph >= 0
                                      ? richText_.paragraphs[static_cast<size_t>(line.paragraph)].style.lineSpacing
                                      : 0.0f;
        line.extraSpacing = lineSpacing * (line.ascent - line.descent + line.lineGap);
    }
    return lines;
}

RichTextSize RichTextLineBreaker::Measure(const std::vector<RichTextLineRange>& lines) const {
    RichTextSize size;
    for (size_t j = 0; j < lines.size(); ++j) {
        const RichTextLineRange& line = lines[j];
        double content = 0;
        for (int32_t k = line.start; k <= line.contentEnd - 2; ++k) content += double(Advance(k)) + double(Spacing(k));
        if (line.start < line.contentEnd) content += Advance(line.contentEnd - 1);
        const double indent = line.paragraph >= 0 ? richText_.paragraphs[static_cast<size_t>(line.paragraph)].style.indent
                                                  : 0.0;
        size.width = std::max(size.width, indent + content);
        if (j + 1 < lines.size()) {
            size.height += double(line.ascent) - double(line.descent) + double(line.lineGap) + double(line.extraSpacing);
        } else {
            size.height += double(line.ascent) - double(line.descent);
            if (extraLineGap_) size.height += line.lineGap;
        }
    }
    return size;
}

RichTextSize RichTextLineBreaker::MeasureBelow(double width) const {
    return MeasureAt(std::nextafter(width, 0.0));
}

double RichTextLineBreaker::WidestWord() const {
    double widest = 0;
    for (const RichTextLinePiece& piece : pieces_) {
        if (piece.kind != RichTextLinePieceKind::Word || piece.paragraph < 0) continue;
        widest = std::max(widest, richText_.paragraphs[static_cast<size_t>(piece.paragraph)].style.indent + piece.extent);
    }
    return widest;
}

double RichTextLineBreaker::FindAutofitWidth(double boxWidth, double boxHeight, double maxScale) const {
    auto scaleOf = [&](const RichTextSize& size) {
        const double r =
            (size.width == 0 || size.height == 0) ? 1.0 : std::min(boxWidth / size.width, boxHeight / size.height);
        return std::min(maxScale, r);
    };
    RichTextSize best = MeasureAt(std::numeric_limits<double>::infinity());
    RichTextSize below = MeasureBelow(best.width);
    const double lowerBound = autofitSplitsWords_ ? MeasureAt(0).width : WidestWord();
    double low = lowerBound;
    while (below.width > low) {
        if (scaleOf(best) >= scaleOf(below)) return best.width;
        const double mid = (best.width + low) / 2;
        // Once the interval cannot be halved any more, the search is over.
        if (!(mid > low && mid < best.width)) break;
        const RichTextSize k = MeasureAt(mid);
        const RichTextSize e = MeasureBelow(k.width);
        // A wrap can measure wider than its width (clusters or, under overhangBug, inner spaces
        // sticking out); such a layout is no narrower candidate, and taking it again and again
        // would never end the search.
        if (scaleOf(k) < scaleOf(e) && k.width < best.width) {
            best = k;
            below = e;
        } else {
            low = mid;
        }
    }
    if (below.width >= lowerBound && scaleOf(below) > scaleOf(best)) best = below;
    return std::max(best.width, lowerBound);
}

}  // namespace lorimo
