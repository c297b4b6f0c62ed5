#pragma once

// The title label of selectable list items (document tiles, screen and window tiles). It lays its
// text out itself, centred and with extra line spacing, and when selected paints one rounded
// highlight that hugs each line, joined smoothly from line to line, with the text in a contrasting
// colour. The owner sets isSelected and asks for a repaint.

#include <QLabel>
#include <QPainterPath>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "app/ui/Color.h"
#include "app/ui/TextHelpers.h"

namespace lorimo::ui {

class SelectableTextField : public QLabel {
    Q_OBJECT

public:
    explicit SelectableTextField(QWidget* parent = nullptr);

    qreal inset = 4;
    qreal defaultRadius = 4;
    qreal lineSpacing = 2;
    Color selectionColorLight = Color::fromRGBA(0x0075DBFF);
    Color selectionColorDark = Color::fromRGBA(0x0062CCFF);
    Color selectionTextColor = Color::white();
    bool isSelected = false;

    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    // The last line that fits ends in "…" when more text follows it.
    bool truncatesLastVisibleLine() const { return truncatesLastVisibleLine_; }
    void setTruncatesLastVisibleLine(bool truncates);

    QString stringValue() const { return text(); }
    void setStringValue(const QString& value);
    // The text as drawn: coloured with selectionTextColor when selected, else textColor (the extra
    // line spacing is applied by the layout).
    AttributedString attributedStringValue() const;

    // One box per laid-out line of the text rectangle, centred in the bounds, stacked from the top.
    std::vector<QRectF> lineRects(const QRectF& textRect) const;
    QRectF textRect() const { return QRectF(rect()).adjusted(inset, inset, -inset, -inset); }
    // The highlight shape over line boxes: rounded outer corners, lines within 2 × radius of each
    // other's width share a straight edge, clearly narrower lines meet wider ones in concave fillets.
    static QPainterPath highlightPath(std::vector<QRectF> boxes, qreal boundsWidth, qreal radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        std::unique_ptr<QTextLayout> layout;
        int visibleLines = 0;
        std::unique_ptr<QTextLayout> truncated;  // the last visible line, cut short with "…"
    };
    Layout layOut(const QRectF& textRect) const;

    Color textColor_ = Color::controlText();
    bool truncatesLastVisibleLine_ = false;
};

}  // namespace lorimo::ui
