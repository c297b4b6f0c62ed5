#include "app/ui/TextHelpers.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace lorimo::ui {

QList<qsizetype> graphemeBoundaries(const QString& text) {
    QList<qsizetype> boundaries{0};
    if (text.isEmpty()) return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) boundaries.append(finder.position());
    if (boundaries.last() != text.size()) boundaries.append(text.size());
    return boundaries;
}

qsizetype graphemeCount(const QString& text) { return graphemeBoundaries(text).size() - 1; }

AttributedString::AttributedString(QString text, const QTextCharFormat& format) : string(std::move(text)) {
    if (!format.properties().isEmpty()) apply(format);
}

void AttributedString::apply(const QTextCharFormat& format, qsizetype start, qsizetype length) {
    if (length < 0) length = string.size() - start;
    if (length <= 0) return;
    // Split existing ranges at the range's ends, then merge the format into the pieces inside it,
    // and cover the gaps with the format alone.
    const qsizetype end = start + length;
    QList<QTextLayout::FormatRange> result;
    for (const QTextLayout::FormatRange& range : attributes) {
        const qsizetype rs = range.start, re = range.start + range.length;
        auto piece = [&](qsizetype s, qsizetype e, bool inside) {
            if (e <= s) return;
            QTextLayout::FormatRange part{int(s), int(e - s), range.format};
            if (inside) part.format.merge(format);
            result.append(part);
        };
        piece(rs, std::min(re, start), false);
        piece(std::max(rs, start), std::min(re, end), true);
        piece(std::max(rs, end), re, false);
    }
    qsizetype cursor = start;
    QList<QTextLayout::FormatRange> covered;
    for (const auto& r : result)
        if (r.start < end && r.start + r.length > start) covered.append(r);
    std::sort(covered.begin(), covered.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (const auto& r : covered) {
        if (r.start > cursor) result.append({int(cursor), int(r.start - cursor), format});
        cursor = std::max<qsizetype>(cursor, r.start + r.length);
    }
    if (cursor < end) result.append({int(cursor), int(end - cursor), format});
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    attributes = result;
}

AttributedString AttributedString::withColor(const QColor& color) const {
    AttributedString copy = *this;
    QTextCharFormat format;
    format.setForeground(color);
    copy.apply(format);
    return copy;
}

void AttributedString::append(const AttributedString& other) {
    const int offset = int(string.size());
    string += other.string;
    for (QTextLayout::FormatRange range : other.attributes) {
        range.start += offset;
        attributes.append(range);
    }
}

QTextCharFormat AttributedString::formatAt(qsizetype index) const {
    QTextCharFormat format;
    for (const auto& range : attributes)
        if (index >= range.start && index < range.start + range.length) format.merge(range.format);
    return format;
}

QString AttributedString::toHtml() const {
    // Cut the text where any attribute starts or ends, and write each piece with its merged format.
    QList<qsizetype> cuts{0, string.size()};
    for (const auto& range : attributes) cuts << range.start << range.start + range.length;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QString html;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const qsizetype s = cuts[i], e = cuts[i + 1];
        if (s >= string.size() || e <= s) continue;
        const QTextCharFormat format = formatAt(s);
        QString style;
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            style += QStringLiteral("color:%1;").arg(format.foreground().color().name(QColor::HexArgb));
        if (format.hasProperty(QTextFormat::FontPointSize))
            style += QStringLiteral("font-size:%1pt;").arg(format.fontPointSize());
        if (format.hasProperty(QTextFormat::FontFamilies) && !format.fontFamilies().toStringList().isEmpty())
            style += QStringLiteral("font-family:'%1';").arg(format.fontFamilies().toStringList().first());
        if (format.fontUnderline()) style += QStringLiteral("text-decoration:underline;");
        QString piece = string.mid(s, e - s).toHtmlEscaped();
        if (!style.isEmpty()) piece = QStringLiteral("<span style=\"%1\">%2</span>").arg(style, piece);
        if (format.isAnchor() && !format.anchorHref().isEmpty())
            piece = QStringLiteral("<a href=\"%1\">%2</a>").arg(format.anchorHref().toHtmlEscaped(), piece);
        html += piece;
    }
    return html;
}

void drawAttributedString(QPainter& painter, const AttributedString& text, QPointF topLeft, qreal width,
                          const QFont& font, const QColor& color) {
    QTextLayout layout(text.string, font);
    layout.setFormats(QList<QTextLayout::FormatRange>(text.attributes.begin(), text.attributes.end()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, topLeft);
    painter.restore();
}

}  // namespace lorimo::ui
