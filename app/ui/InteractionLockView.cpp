#include "app/ui/InteractionLockView.h"

#include <QMouseEvent>

namespace lorimo::ui {

void InteractionLockView::mousePressEvent(QMouseEvent* event) {
    if (isUserInteractionEnabled_)
        QWidget::mousePressEvent(event);  // not taken: it goes on to the parent
    else
        event->accept();
}

void InteractionLockView::mouseReleaseEvent(QMouseEvent* event) {
    if (isUserInteractionEnabled_)
        QWidget::mouseReleaseEvent(event);
    else
        event->accept();
}

}  // namespace lorimo::ui
