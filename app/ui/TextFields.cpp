#include "app/ui/TextFields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QProxyStyle>

namespace lorimo::ui {
namespace {

// Qt's own caret is zero wide: the field draws the caret in its own colour.
class HiddenCaretStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Runs an editing action on the focus widget or the nearest ancestor that has it.
bool sendActionToFocusChain(QWidget* fallback, const char* slot) {
    QObject* responder = QApplication::focusWidget();
    if (!responder) responder = fallback;
    const QByteArray signature = QByteArray(slot) + "()";
    for (; responder; responder = responder->parent()) {
        if (responder->metaObject()->indexOfMethod(signature.constData()) < 0) continue;
        return QMetaObject::invokeMethod(responder, slot);
    }
    return false;
}

}  // namespace

// --- CustomTextFieldCell ----------------------------------------------------------------------

CustomTextFieldCell::CustomTextFieldCell(QWidget* parent) : QLineEdit(parent) {}

void CustomTextFieldCell::setLeftInset(qreal inset) {
    leftInset_ = inset;
    applyInsets();
}

void CustomTextFieldCell::setRightInset(qreal inset) {
    rightInset_ = inset;
    applyInsets();
}

void CustomTextFieldCell::setTopInset(qreal inset) {
    topInset_ = inset;
    applyInsets();
}

void CustomTextFieldCell::applyInsets() {
    setTextMargins(int(std::lround(leftInset_)), int(std::lround(topInset_)), int(std::lround(rightInset_)), 0);
}

QRectF CustomTextFieldCell::insetRect(const QRectF& rect) const {
    return QRectF(rect.x() + leftInset_, rect.y() + topInset_, rect.width() - leftInset_ - rightInset_,
                  rect.height() - topInset_);
}

void CustomTextFieldCell::setCornerRadius(std::optional<qreal> radius) {
    cornerRadius_ = radius;
    update();
}

QPainterPath CustomTextFieldCell::focusRingMask(const QRectF& frame) const {
    const qreal radius = cornerRadius_.value_or(5.0);
    QPainterPath path;
    path.addRoundedRect(frame.adjusted(1, 0, -1, 0), radius, radius);
    return path;
}

void CustomTextFieldCell::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AppearanceScope scope(this);
    const QColor ring = paletteColor(PaletteColor::keyboardFocusIndicator).resolved();
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(focusRingMask(QRectF(rect()).adjusted(1, 1, -1, -1)));
}

CustomSecureTextFieldCell::CustomSecureTextFieldCell(QWidget* parent) : CustomTextFieldCell(parent) {
    setEchoMode(QLineEdit::Password);
}

// --- CustomTextField --------------------------------------------------------------------------

CustomTextField::CustomTextField(QWidget* parent)
    : QLineEdit(parent), cursorColor_(Color::fromRGBA(0x000000D8)), caret_(this) {
    auto* style = new HiddenCaretStyle;
    style->setParent(this);
    setStyle(style);
    insertionPointColor_ = cursorColor_.resolved();
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (hasFocus()) caret_.restart();
    });
}

void CustomTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    AppearanceScope scope(this);
    insertionPointColor_ = cursorColor_.resolved();
    caret_.start();
}

void CustomTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    caret_.stop();
}

bool CustomTextField::performKeyEquivalent(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const char* action = nullptr;
    if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_X: action = "cut"; break;
        case Qt::Key_C: action = "copy"; break;
        case Qt::Key_V: action = "paste"; break;
        case Qt::Key_A: action = "selectAll"; break;
        default: break;
        }
    } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Z) {
        action = "redo";
    }
    return action && sendActionToFocusChain(this, action);
}

void CustomTextField::keyPressEvent(QKeyEvent* event) {
    if (performKeyEquivalent(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CustomTextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus() || !caret_.isOn() || isReadOnly()) return;
    QPainter painter(this);
    const QRect at = cursorRect();
    painter.fillRect(QRect(at.center().x(), at.top(), 1, at.height()), insertionPointColor_);
}

// --- PointingHandCursorTextField --------------------------------------------------------------

PointingHandCursorTextField::PointingHandCursorTextField(QWidget* parent) : QLineEdit(parent) {}

void PointingHandCursorTextField::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    if (window()->isActiveWindow()) setCursor(Qt::PointingHandCursor);
}

void PointingHandCursorTextField::mouseMoveEvent(QMouseEvent* event) {
    QLineEdit::mouseMoveEvent(event);
    if (window()->isActiveWindow()) setCursor(Qt::PointingHandCursor);
}

void PointingHandCursorTextField::leaveEvent(QEvent* event) {
    QLineEdit::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

// --- placeholder colour -----------------------------------------------------------------------

void setPlaceholderColor(QLineEdit* field, const std::optional<Color>& color) {
    if (!field || !color) return;
    AppearanceScope scope(field);
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, color->resolved());
    field->setPalette(palette);
}

}  // namespace lorimo::ui
