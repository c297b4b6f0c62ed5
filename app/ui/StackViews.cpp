#include "app/ui/StackViews.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace lorimo::ui {

QSizeF IconStackView::intrinsicContentSize() const {
    if (icons.isEmpty()) return QSizeF(0, 0);
    const qreal extra = (icons.size() - 1) * offset;
    return direction == Direction::horizontal ? QSizeF(iconSize.width() + extra, iconSize.height())
                                              : QSizeF(iconSize.width(), extra + iconSize.height());
}

BestFittingItemStackView::BestFittingItemStackView(QWidget* parent) : QWidget(parent) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

void BestFittingItemStackView::addArrangedSubview(QWidget* view) {
    arranged_.append(view);
    layout_->addWidget(view);
    chooseVisibleSubview();
}

void BestFittingItemStackView::removeArrangedSubview(QWidget* view) {
    arranged_.removeAll(view);
    layout_->removeWidget(view);
    chooseVisibleSubview();
}

void BestFittingItemStackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) chooseVisibleSubview();
}

void BestFittingItemStackView::chooseVisibleSubview() {
    for (QWidget* view : arranged_) view->hide();
    const bool horizontal = fittingOrientation_ == Qt::Horizontal;
    const int room = horizontal ? width() : height();
    QWidget* best = nullptr;
    int bestSize = 0;
    for (QWidget* view : arranged_) {
        const int size = horizontal ? view->sizeHint().width() : view->sizeHint().height();
        if (size > room) continue;
        if (!best || size > bestSize) {
            best = view;
            bestSize = size;
        }
    }
    if (best) best->show();
}

}  // namespace lorimo::ui
