#include "app/ui/SelectableTextField.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace lorimo::ui {
namespace {

// The Qt arc angle (degrees, counter-clockwise on screen) of a point seen from a centre.
qreal angleOf(QPointF centre, QPointF point) {
    return qRadiansToDegrees(std::atan2(-(point.y() - centre.y()), point.x() - centre.x()));
}

// The concave fillet in the corner `near` of a square of side r whose opposite corner is `far`: the
// square less the quarter circle of radius r around `far`.
void addFillet(QPainterPath& path, QPointF near, QPointF far, qreal r) {
    const QPointF a1(far.x(), near.y());
    const QPointF a2(near.x(), far.y());
    const QRectF circle(far.x() - r, far.y() - r, 2 * r, 2 * r);
    const qreal start = angleOf(far, a1);
    qreal sweep = angleOf(far, a2) - start;
    while (sweep > 180) sweep -= 360;
    while (sweep <= -180) sweep += 360;
    path.moveTo(near);
    path.lineTo(a1);
    path.arcTo(circle, start, sweep);
    path.closeSubpath();
}

// A box whose top and bottom corners are rounded with r or square.
void addBox(QPainterPath& path, const QRectF& box, qreal r, bool roundTop, bool roundBottom) {
    const qreal rt = roundTop ? r : 0, rb = roundBottom ? r : 0;
    const qreal l = box.left(), t = box.top(), rr = box.right(), b = box.bottom();
    path.moveTo(l + rt, t);
    path.lineTo(rr - rt, t);
    if (rt > 0) path.arcTo(QRectF(rr - 2 * rt, t, 2 * rt, 2 * rt), 90, -90);
    path.lineTo(rr, b - rb);
    if (rb > 0) path.arcTo(QRectF(rr - 2 * rb, b - 2 * rb, 2 * rb, 2 * rb), 0, -90);
    path.lineTo(l + rb, b);
    if (rb > 0) path.arcTo(QRectF(l, b - 2 * rb, 2 * rb, 2 * rb), 270, -90);
    path.lineTo(l, t + rt);
    if (rt > 0) path.arcTo(QRectF(l, t, 2 * rt, 2 * rt), 180, -90);
    path.closeSubpath();
}

}  // namespace

SelectableTextField::SelectableTextField(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
}

void SelectableTextField::setTextColor(const Color& color) {
    textColor_ = color;
    update();
}

void SelectableTextField::setTruncatesLastVisibleLine(bool truncates) {
    truncatesLastVisibleLine_ = truncates;
    update();
}

void SelectableTextField::setStringValue(const QString& value) {
    setText(value);
    update();
}

AttributedString SelectableTextField::attributedStringValue() const {
    AppearanceScope scope(this);
    QTextCharFormat format;
    format.setFont(font());
    AttributedString string(text(), format);
    return string.withColor((isSelected ? selectionTextColor : textColor_).resolved());
}

SelectableTextField::Layout SelectableTextField::layOut(const QRectF& textRect) const {
    Layout result;
    const AttributedString string = attributedStringValue();
    result.layout = std::make_unique<QTextLayout>(string.string, font());
    result.layout->setFormats(QList<QTextLayout::FormatRange>(string.attributes.begin(), string.attributes.end()));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    result.layout->setTextOption(option);
    result.layout->beginLayout();
    qreal y = 0;
    bool moreText = false;
    for (QTextLine line = result.layout->createLine(); line.isValid(); line = result.layout->createLine()) {
        line.setLineWidth(std::max<qreal>(0, textRect.width()));
        line.setPosition(QPointF(0, y));
        // Only lines that fit the rectangle whole are shown.
        if (y + line.height() > textRect.height() + 0.01) {
            moreText = true;
            break;
        }
        ++result.visibleLines;
        y += line.height() + lineSpacing;
    }
    result.layout->endLayout();
    if (truncatesLastVisibleLine_ && moreText && result.visibleLines > 0) {
        const QTextLine last = result.layout->lineAt(result.visibleLines - 1);
        const QString rest = string.string.mid(last.textStart());
        const QString elided = QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, textRect.width());
        if (!elided.isEmpty()) {
            result.truncated = std::make_unique<QTextLayout>(elided, font());
            QTextCharFormat first = string.formatAt(0);
            result.truncated->setFormats({QTextLayout::FormatRange{0, int(elided.size()), first}});
            result.truncated->beginLayout();
            QTextLine line = result.truncated->createLine();
            line.setNumColumns(int(elided.size()));
            result.truncated->endLayout();
        }
    }
    return result;
}

std::vector<QRectF> SelectableTextField::lineRects(const QRectF& textRect) const {
    const Layout layout = layOut(textRect);
    std::vector<QRectF> boxes;
    qreal y = 0;
    for (int i = 0; i < layout.visibleLines; ++i) {
        const bool truncatedLine = layout.truncated && i == layout.visibleLines - 1;
        const QTextLine line = truncatedLine ? layout.truncated->lineAt(0) : layout.layout->lineAt(i);
        const qreal w = std::ceil(line.naturalTextWidth());
        const qreal h = std::ceil(line.height());
        boxes.emplace_back((textRect.width() - w) / 2, y, w + 2 * inset, h + lineSpacing);
        y += h + lineSpacing;
    }
    return boxes;
}

QPainterPath SelectableTextField::highlightPath(std::vector<QRectF> boxes, qreal boundsWidth, qreal r) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    auto recentre = [&](QRectF& box, qreal width) {
        box.setWidth(width);
        box.moveLeft((boundsWidth - width) / 2);
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QRectF box = boxes[i];
        bool roundTop = true;
        if (i > 0) {
            const QRectF& above = boxes[i - 1];  // already adjusted
            const qreal difference = box.width() - above.width();
            if (std::abs(difference) <= 2 * r) {
                recentre(box, std::max(box.width(), above.width()));
                roundTop = false;
            } else if (difference > 0) {
                // Wider: its corners stick out; the narrower box above flares out to meet it.
                addFillet(path, QPointF(above.left(), box.top()), QPointF(above.left() - r, box.top() - r), r);
                addFillet(path, QPointF(above.right(), box.top()), QPointF(above.right() + r, box.top() - r), r);
            } else {
                roundTop = false;
                addFillet(path, QPointF(box.left(), box.top()), QPointF(box.left() - r, box.top() + r), r);
                addFillet(path, QPointF(box.right(), box.top()), QPointF(box.right() + r, box.top() + r), r);
            }
        }
        bool roundBottom = true;
        if (i + 1 < boxes.size()) {
            const QRectF& below = boxes[i + 1];  // as measured
            const qreal difference = box.width() - below.width();
            if (std::abs(difference) <= 2 * r) {
                recentre(box, std::max(box.width(), below.width()));
                roundBottom = false;
            } else {
                roundBottom = difference > 0;
            }
        }
        addBox(path, box, r, roundTop, roundBottom);
        boxes[i] = box;
    }
    return path;
}

QSize SelectableTextField::sizeHint() const {
    const QSize base = QLabel::sizeHint();
    const int grow = int(std::lround(2 * inset));
    return QSize(base.width() + grow, base.height() + grow);
}

void SelectableTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF textRect = this->textRect();
    if (isSelected) {
        AppearanceScope scope(this);
        const QColor fill = (isDarkAppearance(this) ? selectionColorDark : selectionColorLight).resolved();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(highlightPath(lineRects(textRect), width(), defaultRadius), fill);
        painter.restore();
    }
    const Layout layout = layOut(textRect);
    AppearanceScope scope(this);
    painter.setPen((isSelected ? selectionTextColor : textColor_).resolved());
    for (int i = 0; i < layout.visibleLines; ++i) {
        const QTextLine line = layout.layout->lineAt(i);
        if (layout.truncated && i == layout.visibleLines - 1) {
            // The shortened line stays centred where the whole line would have been.
            const QTextLine cut = layout.truncated->lineAt(0);
            const QPointF at(textRect.x() + (textRect.width() - cut.naturalTextWidth()) / 2,
                             textRect.y() + line.y());
            cut.draw(&painter, at - QPointF(cut.x(), cut.y()));
        } else {
            line.draw(&painter, textRect.topLeft());
        }
    }
}

}  // namespace lorimo::ui
