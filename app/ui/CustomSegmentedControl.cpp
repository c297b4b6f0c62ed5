#include "app/ui/CustomSegmentedControl.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace lorimo::ui {
namespace {

// The image scaled to cover the square (aspect fill, centred), used as an alpha mask over the tint.
QImage tinted(const QImage& mask, QSizeF size, const QColor& color) {
    QImage out(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(color);
    if (mask.isNull()) return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const QSizeF source = mask.size();
    const qreal scale = std::max(size.width() / source.width(), size.height() / source.height());
    const QSizeF drawn = source * scale;
    painter.drawImage(QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn),
                      mask);
    return out;
}

}  // namespace

CustomSegmentedControl::CustomSegmentedControl(QWidget* parent)
    : QWidget(parent),
      imageColor_(*Color::named("Colors/Kasto/Core/iconMain")),
      backgroundColor_(*Color::named("Colors/Kasto/Core/backgroundWeak")),
      disabledColor_(*Color::named("Colors/Kasto/Core/iconMedium")),
      selectionBackgroundColor_(*Color::named("Colors/Kasto/Core/backgroundStrong")),
      appearance_(this) {}

// --- segments -----------------------------------------------------------------------------------

void CustomSegmentedControl::setSegmentCount(int count) {
    segments_.resize(std::size_t(std::max(0, count)));
    if (selectedSegment_ >= count) selectedSegment_ = -1;
}

QImage CustomSegmentedControl::image(int segment) const {
    return segment >= 0 && segment < segmentCount() ? segments_[std::size_t(segment)].image : QImage();
}

void CustomSegmentedControl::setImage(const QImage& image, int segment) {
    if (segment < 0 || segment >= segmentCount()) return;
    segments_[std::size_t(segment)].image = image;
    if (std::size_t(segment) < imageLayers_.size()) imageLayers_[std::size_t(segment)].mask = image;
    update();
}

bool CustomSegmentedControl::isSegmentEnabled(int segment) const {
    return segment >= 0 && segment < segmentCount() && segments_[std::size_t(segment)].enabled;
}

void CustomSegmentedControl::setSegmentEnabled(bool enabled, int segment) {
    if (segment >= 0 && segment < segmentCount()) segments_[std::size_t(segment)].enabled = enabled;
}

void CustomSegmentedControl::setSelectedSegment(int segment) {
    selectedSegment_ = segment >= 0 && segment < segmentCount() ? segment : -1;
    updateSelection();
}

// --- metrics ------------------------------------------------------------------------------------

qreal CustomSegmentedControl::segmentWidth() const {
    const int n = segmentCount();
    if (n == 0) return 0;
    return std::floor((width() - 2 * selectionBorderInset - (n - 1) * separatorWidth) / n);
}

QRectF CustomSegmentedControl::selectionRect(int index) const {
    const qreal w = segmentWidth();
    const qreal x = 2 + index * (w + 1);
    const qreal right = index == segmentCount() - 1 ? std::floor(width() - 2.0) : index * (w + 1) + w + 2;
    return QRectF(x, 2, right - x, height() - 4);
}

int CustomSegmentedControl::segmentAt(QPointF point) const {
    const qreal w = segmentWidth();
    for (int i = 0; i < segmentCount(); ++i) {
        const qreal x = 2 + i * (w + 1);
        if (point.x() >= x && point.x() < x + w && point.y() >= 0 && point.y() < height()) return i;
    }
    return -1;
}

// --- layers -------------------------------------------------------------------------------------

void CustomSegmentedControl::awakeFromNib() {
    {
        AppearanceScope scope(this);
        setUpLayers();
        applyFills();
    }
    // Border and selection resolve under the control's own appearance too, so a control in a window
    // of another appearance than the application's shows its own variant from the start.
    AppearanceScope scope(this);
    applyBorder();
    updateImageColors();
    updateSelection();
}

void CustomSegmentedControl::setUpLayers() {
    const qreal w = segmentWidth();
    const qreal h = height();
    for (int i = 0; i < segmentCount(); ++i) {
        segments_[std::size_t(i)].width = w;
        if (i >= 1 && i != selectedSegment_ && i != selectedSegment_ + 1) {
            separatorLayers_.push_back(
                {QRectF(i * (w + 1) + 1, (h - separatorHeight) * 0.5, separatorWidth, separatorHeight),
                 separatorColor_.resolved()});
        }
    }
    controlLayer_.cornerRadius = cornerRadius_;
    selectionLayer_.cornerRadius = selectionCornerRadius_;
    selectionLayerAdded_ = true;
    for (int i = 0; i < segmentCount(); ++i) {
        const qreal centre = (2 + i * (w + 1)) + w * 0.5;
        imageLayers_.push_back({QRectF(centre - 12, h * 0.5 - 12, 24, 24), QColor(), segments_[std::size_t(i)].image});
    }
    update();
}

void CustomSegmentedControl::applyFills() {
    selectionLayer_.fill = selectionBackgroundColor_.resolved();
    controlLayer_.background = backgroundColor_.resolved();
    update();
}

void CustomSegmentedControl::applyBorder() {
    if (borderColor_) controlLayer_.borderColor = borderColor_->resolved();
    update();
}

void CustomSegmentedControl::updateImageColors() {
    for (std::size_t i = 0; i < imageLayers_.size(); ++i) {
        const int index = int(i);
        if (index == selectedSegment_ && selectionColor_)
            imageLayers_[i].fill = selectionColor_->resolved();
        else if (disabledSegments_.contains(index))
            imageLayers_[i].fill = disabledColor_.resolved();
        else
            imageLayers_[i].fill = imageColor_.resolved();
    }
    update();
}

void CustomSegmentedControl::updateSelection() {
    if (selectedSegment_ < 0) return;
    if (selectionBorderColor_) selectionLayer_.borderColor = selectionBorderColor_->resolved();
    if (selectionShadowColor_) selectionLayer_.shadowColor = selectionShadowColor_->resolved();
    selectionLayer_.frame = selectionRect(selectedSegment_);
    update();
}

// --- properties ---------------------------------------------------------------------------------

void CustomSegmentedControl::setImageColor(const Color& color) {
    imageColor_ = color;
    AppearanceScope scope(this);
    updateImageColors();
}

void CustomSegmentedControl::setDisabledColor(const Color& color) {
    disabledColor_ = color;
    AppearanceScope scope(this);
    updateImageColors();
}

void CustomSegmentedControl::setSelectionColor(std::optional<Color> color) {
    selectionColor_ = std::move(color);
    AppearanceScope scope(this);
    updateImageColors();
}

void CustomSegmentedControl::setBackgroundColor(const Color& color) {
    backgroundColor_ = color;
    AppearanceScope scope(this);
    applyFills();
}

void CustomSegmentedControl::setBorderColor(std::optional<Color> color) {
    borderColor_ = std::move(color);
    AppearanceScope scope(this);
    applyBorder();
}

void CustomSegmentedControl::setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    controlLayer_.cornerRadius = radius;
    update();
}

void CustomSegmentedControl::setSelectionCornerRadius(qreal radius) {
    selectionCornerRadius_ = radius;
    selectionLayer_.cornerRadius = radius;
    update();
}

void CustomSegmentedControl::setSelectionBackgroundColor(const Color& color) {
    selectionBackgroundColor_ = color;
    AppearanceScope scope(this);
    updateSelection();
}

void CustomSegmentedControl::setSelectionBorderColor(std::optional<Color> color) {
    selectionBorderColor_ = std::move(color);
    AppearanceScope scope(this);
    updateSelection();
}

void CustomSegmentedControl::setSelectionShadowColor(std::optional<Color> color) {
    selectionShadowColor_ = std::move(color);
    AppearanceScope scope(this);
    updateSelection();
}

void CustomSegmentedControl::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    AppearanceScope scope(this);
    for (FilledLayer& separator : separatorLayers_) separator.fill = color.resolved();
    update();
}

// --- tool tips ----------------------------------------------------------------------------------

int CustomSegmentedControl::addToolTipRect(const QRectF& rect, int segment) {
    const int tag = nextToolTipTag_++;
    toolTipRects_.insert(tag, rect);
    toolTipRectSegments_.insert(tag, segment);
    return tag;
}

void CustomSegmentedControl::setToolTip(const std::optional<QString>& text, int segment) {
    const auto old = toolTipOwners_.constFind(segment);
    if (old != toolTipOwners_.constEnd() && old->tag) {
        toolTipRects_.remove(*old->tag);
        toolTipRectSegments_.remove(*old->tag);
    }
    if (!text) {
        toolTipOwners_.remove(segment);
        return;
    }
    ToolTipOwner owner{*text, std::nullopt};
    owner.tag = addToolTipRect(selectionRect(segment), segment);
    toolTipOwners_.insert(segment, owner);
}

// --- events -------------------------------------------------------------------------------------

void CustomSegmentedControl::sendAction() {
    emit clicked();
    updateSelection();
}

bool CustomSegmentedControl::event(QEvent* event) {
    if (appearance_.changed(this, event)) {
        AppearanceScope scope(this);
        applyFills();
        applyBorder();
        updateImageColors();
        updateSelection();
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (auto it = toolTipRects_.constBegin(); it != toolTipRects_.constEnd(); ++it) {
            if (!it.value().contains(help->pos())) continue;
            const int segment = toolTipRectSegments_.value(it.key());
            QToolTip::showText(help->globalPos(), toolTipOwners_.value(segment).toolTipText, this,
                               it.value().toRect());
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void CustomSegmentedControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isHidden()) updateSelection();
}

void CustomSegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressedSegment_ = segmentAt(event->position());
}

void CustomSegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int segment = segmentAt(event->position());
    const bool chosen = segment >= 0 && segment == pressedSegment_ && isSegmentEnabled(segment);
    pressedSegment_ = -1;
    if (!chosen) return;
    selectedSegment_ = segment;
    sendAction();
}

void CustomSegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath background;
    background.addRoundedRect(bounds, controlLayer_.cornerRadius, controlLayer_.cornerRadius);
    painter.fillPath(background, controlLayer_.background);
    if (controlLayer_.borderColor) {
        painter.setPen(QPen(*controlLayer_.borderColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), controlLayer_.cornerRadius,
                                controlLayer_.cornerRadius);
    }
    for (const FilledLayer& separator : separatorLayers_) painter.fillRect(separator.frame, separator.fill);
    if (selectionLayerAdded_ && selectedSegment_ >= 0) {
        const qreal r = selectionLayer_.cornerRadius;
        if (selectionLayer_.shadowColor) {
            QPainterPath shadow;
            shadow.addRoundedRect(selectionLayer_.frame.adjusted(-1, -1, 1, 1), r + 1, r + 1);
            QColor soft = *selectionLayer_.shadowColor;
            soft.setAlphaF(soft.alphaF() * 0.5f);
            painter.fillPath(shadow, soft);
        }
        QPainterPath plate;
        plate.addRoundedRect(selectionLayer_.frame, r, r);
        painter.fillPath(plate, selectionLayer_.fill);
        if (selectionLayer_.borderColor) {
            painter.setPen(QPen(*selectionLayer_.borderColor, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(selectionLayer_.frame.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        }
    }
    for (const ImageLayer& layer : imageLayers_)
        painter.drawImage(layer.frame.topLeft(), tinted(layer.mask, layer.frame.size(), layer.fill));
}

}  // namespace lorimo::ui
