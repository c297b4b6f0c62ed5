#pragma once

// Text measured as the user sees it: user-perceived characters (grapheme clusters), so an emoji made
// of several code points or a letter with combining marks counts as one character.

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

namespace lorimo::ui {

// The number of grapheme clusters of a text.
qsizetype graphemeCount(const QString& text);
// The cluster boundaries of a text in code units, from 0 to its length, both included.
QList<qsizetype> graphemeBoundaries(const QString& text);

// A text with character attributes over ranges of it (colour, font, underline, link), the widget
// layer's counterpart of an attributed string.
struct AttributedString {
    QString string;
    QList<QTextLayout::FormatRange> attributes;

    AttributedString() = default;
    explicit AttributedString(QString text, const QTextCharFormat& format = {});

    // Merges a format over a range (the whole text without one).
    void apply(const QTextCharFormat& format, qsizetype start = 0, qsizetype length = -1);
    AttributedString withColor(const QColor& color) const;
    void append(const AttributedString& other);
    // The merged format at a code unit.
    QTextCharFormat formatAt(qsizetype index) const;
    // Rich text for a label: links become anchors, colours and fonts become styles.
    QString toHtml() const;
};

}  // namespace lorimo::ui

class QPainter;

namespace lorimo::ui {

// Lays an attributed string out in a width (wrapping at words) with a base font and colour under its
// own attributes, and draws it with its top-left corner at `topLeft`.
void drawAttributedString(QPainter& painter, const AttributedString& text, QPointF topLeft, qreal width,
                          const QFont& font, const QColor& color);

}  // namespace lorimo::ui
