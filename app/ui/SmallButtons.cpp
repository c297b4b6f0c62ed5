#include "app/ui/SmallButtons.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace lorimo::ui {

// --- HyperlinkButton --------------------------------------------------------------------------

HyperlinkButton::HyperlinkButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    makeAttributedTitle();
}

void HyperlinkButton::setUnderlined(bool value) {
    underlined_ = value;
    makeAttributedTitle();
}

void HyperlinkButton::setLinkColor(std::optional<Color> color) {
    linkColor_ = color;
    makeAttributedTitle();
}

void HyperlinkButton::setShouldUnderlineOnHover(bool value) {
    shouldUnderlineOnHover_ = value;
    makeAttributedTitle();
}

void HyperlinkButton::setTitle(const QString& title) {
    setText(title);
    makeAttributedTitle();
}

void HyperlinkButton::makeAttributedTitle() {
    AttributedString title(text());
    QTextCharFormat format;
    format.setFont(font(), QTextCharFormat::FontPropertiesAll);
    title.apply(format);
    if (underlined_ || (shouldUnderlineOnHover_ && isHovered_)) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        title.apply(underline);
    }
    if (linkColor_) {
        AppearanceScope scope(this);
        title = title.withColor(linkColor_->resolved());
    }
    attributedTitle_ = title;
    updateGeometry();
    update();
}

void HyperlinkButton::updateTrackingAreas() {
    if (!isVisible()) return;
    isHovered_ = rect().contains(mapFromGlobal(QCursor::pos()));
    makeAttributedTitle();
}

QSize HyperlinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height());
}

void HyperlinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const QPointF at((width() - textWidth) / 2, (height() - QFontMetricsF(font()).height()) / 2);
    drawAttributedString(painter, attributedTitle_, at, textWidth + 1, font(), palette().color(QPalette::ButtonText));
}

void HyperlinkButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    isHovered_ = true;
    makeAttributedTitle();
}

void HyperlinkButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    isHovered_ = false;
    makeAttributedTitle();
}

void HyperlinkButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) makeAttributedTitle();
}

void HyperlinkButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    updateTrackingAreas();
}

void HyperlinkButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    updateTrackingAreas();
}

// --- CloseButton ------------------------------------------------------------------------------

CloseButton::CloseButton(QWidget* parent) : QAbstractButton(parent) { layerOpacity_ = opacity.first; }

QPainterPath CloseButton::maskPath() const {
    const qreal w = width(), h = height();
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(0, 0, w, h));
    path.addRect(QRectF(w / 2 - 1, 2, 2, h - 4));          // vertical bar
    path.addRect(QRectF(2, h / 2 - 1, w / 2 - 3, 2));      // left arm, 1 point short of the bar
    path.addRect(QRectF(w / 2 + 1, h / 2 - 1, w / 2 - 3, 2));  // right arm
    QTransform turn;
    turn.translate(w / 2, h / 2);
    turn.rotate(45);
    turn.translate(-w / 2, -h / 2);
    return turn.map(path);
}

void CloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(layerOpacity_);
    QPainterPath disc;
    disc.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    painter.setClipPath(disc);
    painter.fillPath(maskPath(), backgroundColor());
}

void CloseButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        layerOpacity_ = isEnabled() ? opacity.first : opacity.second;
        update();
    }
}

// --- LeftClickContextMenuButton ---------------------------------------------------------------

LeftClickContextMenuButton::LeftClickContextMenuButton(QWidget* parent) : QPushButton(parent) {}

QPoint LeftClickContextMenuButton::menuPosition(const QRect& frame, int menuWidth, MenuAlignment alignment,
                                                QPointF offset) {
    const qreal x = (alignment == MenuAlignment::right ? frame.x() + frame.width() - menuWidth : frame.x()) +
                    offset.x();
    const qreal y = frame.y() + frame.height() - offset.y();
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

QPoint LeftClickContextMenuButton::menuPosition(QMenu* menu) const {
    return menuPosition(geometry(), menu->sizeHint().width(), menuAlignment_, menuOffset_);
}

void LeftClickContextMenuButton::mousePressEvent(QMouseEvent* event) {
    if (!menu_ || !isEnabled()) {
        QPushButton::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!rect().contains(event->position().toPoint())) return;
    const QPoint local = menuPosition(menu_);
    menu_->popup(parentWidget() ? parentWidget()->mapToGlobal(local) : local);
}

// --- LOSlider ---------------------------------------------------------------------------------

LOSlider::LOSlider(QWidget* parent) : QSlider(parent) { connectTracking(); }

LOSlider::LOSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    connectTracking();
}

void LOSlider::connectTracking() {
    connect(this, &QSlider::sliderPressed, this, [this] { isTracking_ = true; });
    connect(this, &QSlider::sliderReleased, this, [this] { isTracking_ = false; });
}

// --- BackgroundTextFieldCell ------------------------------------------------------------------

BackgroundTextFieldCell::BackgroundTextFieldCell(QWidget* parent) : QLabel(parent) {}

QRectF BackgroundTextFieldCell::drawingRectForBounds(const QRectF& bounds) const {
    return bounds.translated(horizontalPadding, verticalPadding);
}

QSize BackgroundTextFieldCell::sizeHint() const {
    const QSize base = QLabel::sizeHint();
    return QSize(base.width() + int(std::lround(2 * horizontalPadding)),
                 base.height() + int(std::lround(2 * verticalPadding)));
}

void BackgroundTextFieldCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, drawingRectForBounds(QRectF(contentsRect())).toRect(), int(alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
}

}  // namespace lorimo::ui
