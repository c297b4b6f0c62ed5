#include "app/ui/PulsingView.h"

#include <QPainter>

namespace lorimo::ui {

PulsingView::PulsingView(QWidget* parent) : QWidget(parent), appearance_(this) {}

void PulsingView::layoutPulses() {
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (const auto& layer : pulsingLayers) layer->position = centre;
    update();
}

void PulsingView::applyPulseColors() {
    AppearanceScope scope(this);
    for (auto& [layer, descriptor] : layerDescriptorMap)
        layer->backgroundColor = descriptor.color ? std::optional<QColor>(descriptor.color->resolved()) : std::nullopt;
    update();
}

bool PulsingView::event(QEvent* event) {
    if (appearance_.changed(this, event)) applyPulseColors();
    return QWidget::event(event);
}

void PulsingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPulses();
}

void PulsingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto& layer : pulsingLayers) {
        if (!layer->backgroundColor) continue;
        const QSizeF size = layer->bounds * layer->scale;
        painter.setOpacity(layer->opacity);
        painter.setBrush(*layer->backgroundColor);
        painter.drawEllipse(layer->position, size.width() / 2, size.height() / 2);
    }
}

TitleLoadingView::TitleLoadingView(QWidget* parent) : QWidget(parent), appearance_(this) {}

void TitleLoadingView::passAppearanceDown() {
    // A view is in a window when it is part of one, or is itself a window on screen.
    const bool inWindow = !isWindow() || isVisible();
    const Appearance appearance = inWindow ? effectiveAppearance(window()) : currentAppearance();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) setOwnAppearance(child, appearance);
}

bool TitleLoadingView::event(QEvent* event) {
    if (appearance_.changed(this, event)) passAppearanceDown();
    return QWidget::event(event);
}

}  // namespace lorimo::ui
