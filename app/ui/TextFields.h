#pragma once

// The single-line text inputs: fields that draw and edit their text inside adjustable insets and
// draw a rounded focus ring (plain and secure), a field whose caret has its own colour and that
// answers the standard editing shortcuts itself, a field that shows the pointing hand under the
// pointer, and the placeholder colour of any field.

#include <QLineEdit>
#include <QPainterPath>

#include <optional>

#include "app/ui/CaretBlink.h"
#include "app/ui/Color.h"

namespace lorimo::ui {

class CustomTextFieldCell : public QLineEdit {
    Q_OBJECT

public:
    explicit CustomTextFieldCell(QWidget* parent = nullptr);

    // Distances of the text from the left, right and top edges (there is no bottom inset).
    qreal leftInset() const { return leftInset_; }
    void setLeftInset(qreal inset);
    qreal rightInset() const { return rightInset_; }
    void setRightInset(qreal inset);
    qreal topInset() const { return topInset_; }
    void setTopInset(qreal inset);

    // A rectangle less the insets; the text is drawn, edited and selected in that of the bounds.
    QRectF insetRect(const QRectF& rect) const;
    QRectF titleRectForBounds(const QRectF& bounds) const { return insetRect(bounds); }

    // The corner radius of the field's rounded look; none: the focus ring uses 5.
    std::optional<qreal> cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(std::optional<qreal> radius);
    // The focus ring's shape: the frame less one point left and right, with rounded corners.
    QPainterPath focusRingMask(const QRectF& frame) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyInsets();
    qreal leftInset_ = 0;
    qreal rightInset_ = 0;
    qreal topInset_ = 0;
    std::optional<qreal> cornerRadius_;
};

class CustomSecureTextFieldCell : public CustomTextFieldCell {
    Q_OBJECT

public:
    explicit CustomSecureTextFieldCell(QWidget* parent = nullptr);
};

class CustomTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit CustomTextField(QWidget* parent = nullptr);

    // Takes effect the next time the field gets the focus.
    Color cursorColor() const { return cursorColor_; }
    void setCursorColor(const Color& color) { cursorColor_ = color; }
    // The caret's colour now.
    QColor insertionPointColor() const { return insertionPointColor_; }
    bool isCaretOn() const { return caret_.isOn(); }

    // Ctrl+X, C, V, A and Shift+Ctrl+Z go as cut, copy, paste, select-all and redo to the focus
    // widget or the nearest of its ancestors that can do them; true when one did.
    bool performKeyEquivalent(QKeyEvent* event);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Color cursorColor_;
    QColor insertionPointColor_;
    CaretBlink caret_;
};

// Shows the pointing hand while the pointer is over the field in the active window.
class PointingHandCursorTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit PointingHandCursorTextField(QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// Gives the field's placeholder this colour, keeping its text and font; nothing without a colour.
void setPlaceholderColor(QLineEdit* field, const std::optional<Color>& color);

}  // namespace lorimo::ui
