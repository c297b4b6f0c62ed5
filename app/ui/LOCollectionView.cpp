#include "app/ui/LOCollectionView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/ui/MousePassThrough.h"

namespace lorimo::ui {

LOCollectionView::LOCollectionView(QWidget* parent) : CollectionView(parent) {}

void LOCollectionView::setCanBecomeFirstResponser(bool can) {
    canBecomeFirstResponser_ = can;
    setFocusPolicy(can ? Qt::StrongFocus : Qt::NoFocus);
    if (!can && hasFocus()) clearFocus();
}

bool LOCollectionView::viewportEvent(QEvent* event) {
    // Pointer events on the bare background go to whatever lies behind the list.
    if (ignoreMouseEventsOnBaseView_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
         event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!indexPathForItemAtPoint(mouse->position()) && passMouseEventBehind(this, event)) return true;
    }
    return CollectionView::viewportEvent(event);
}

void LOCollectionView::wheelEvent(QWheelEvent* event) {
    if (isScrollingEnabled_) {
        CollectionView::wheelEvent(event);
        return;
    }
    // Dropped: neither this list nor an enclosing scroll area moves.
    event->accept();
}

void LOCollectionView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers independent =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (event->key() == Qt::Key_N && independent == Qt::AltModifier) {
        event->ignore();  // on to the parent
        return;
    }
    CollectionView::keyPressEvent(event);
}

void LOCollectionView::handleMousePress(QMouseEvent* event) {
    if (!multiSelectionBySingleClick_) {
        CollectionView::handleMousePress(event);
        return;
    }
    QMouseEvent toggling(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                         event->button(), event->buttons(), event->modifiers() | Qt::ControlModifier,
                         event->pointingDevice());
    CollectionView::handleMousePress(&toggling);
}

void LOCollectionView::resizeEvent(QResizeEvent* event) {
    CollectionView::resizeEvent(event);
    if (loDelegate_) loDelegate_->collectionViewFrameSizeDidChange(size());
}

void LOCollectionView::dragEnterEvent(QDragEnterEvent* event) {
    CollectionView::dragEnterEvent(event);
    if (!loDelegate_) return;
    loDelegate_->collectionViewDraggingEntered(*this, event);
    // The delegate decides on every move; a drag the list itself refuses stays with it so that
    // the moves keep coming.
    if (!event->isAccepted()) event->acceptProposedAction();
}

void LOCollectionView::dragMoveEvent(QDragMoveEvent* event) {
    Qt::DropAction action = proposedDropAction(event);
    if (loDelegate_) action = loDelegate_->collectionViewDraggingUpdated(*this, event, action);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void LOCollectionView::dragLeaveEvent(QDragLeaveEvent* event) {
    CollectionView::dragLeaveEvent(event);
    if (loDelegate_) {
        loDelegate_->collectionViewDraggingExited(*this, event);
        loDelegate_->collectionViewDraggingEnded(*this, nullptr);
    }
}

void LOCollectionView::dropEvent(QDropEvent* event) {
    bool done = performDrop(event);
    if (!done && loDelegate_) done = loDelegate_->collectionViewPerformDragOperation(*this, event);
    if (done)
        event->acceptProposedAction();
    else
        event->ignore();
    if (loDelegate_) loDelegate_->collectionViewDraggingEnded(*this, event);
}

void InputEventsCollectionView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (loDelegate) loDelegate->inputEventsCollectionViewDidPressReturn();
            event->accept();
            return;
        case Qt::Key_Escape:
            if (loDelegate) loDelegate->inputEventsCollectionViewDidPressEscape();
            event->accept();
            return;
        default: CollectionView::keyPressEvent(event);
    }
}

void InputEventsCollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    CollectionView::mouseDoubleClickEvent(event);
    if (const auto path = indexPathForItemAtPoint(event->position()); path && loDelegate)
        loDelegate->inputEventsCollectionViewDidDoubleClickItemAt(*path);
}

}  // namespace lorimo::ui
