#include "app/ui/MousePassThrough.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace lorimo::ui {
namespace {

QHash<const QWidget*, QPointer<QWidget>>& grabs() {
    static QHash<const QWidget*, QPointer<QWidget>> map;
    return map;
}

QWidget* widgetBehind(QWidget* self, QPointF inWindow) {
    QWidget* top = self->window();
    const bool wasTransparent = self->testAttribute(Qt::WA_TransparentForMouseEvents);
    self->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* target = top->childAt(inWindow.toPoint());
    self->setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
    if (!target && top != self) target = top;
    return target;
}

}  // namespace

bool passMouseEventBehind(QWidget* self, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!mouse && type != QEvent::Wheel) return false;

    auto* pointer = static_cast<QSinglePointEvent*>(event);
    QWidget* top = self->window();
    const QPointF inWindow = self->mapTo(top, pointer->position());

    QWidget* target = nullptr;
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
        target = grabs().value(self);
        if (!target) target = widgetBehind(self, inWindow);
    } else {
        target = widgetBehind(self, inWindow);
    }
    if (type == QEvent::MouseButtonPress) grabs().insert(self, target);
    if (type == QEvent::MouseButtonRelease) grabs().remove(self);

    if (!target) return true;
    const QPointF local = target->mapFrom(top, inWindow);
    if (mouse) {
        auto* m = static_cast<QMouseEvent*>(event);
        QMouseEvent copy(type, local, m->scenePosition(), m->globalPosition(), m->button(), m->buttons(),
                         m->modifiers(), m->pointingDevice());
        QApplication::sendEvent(target, &copy);
        event->setAccepted(copy.isAccepted());
    } else {
        auto* w = static_cast<QWheelEvent*>(event);
        QWheelEvent copy(local, w->globalPosition(), w->pixelDelta(), w->angleDelta(), w->buttons(),
                         w->modifiers(), w->phase(), w->inverted());
        QApplication::sendEvent(target, &copy);
        event->setAccepted(copy.isAccepted());
    }
    return true;
}

bool passWheelEventToAncestors(QWidget* self, QWheelEvent* event) {
    for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
        // A scroll area gets the event through its viewport, which is an ancestor already offered.
        if (!qobject_cast<QAbstractScrollArea*>(w)) {
            const QPointF at = self->mapTo(w, event->position());
            QWheelEvent copy(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                             event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                             event->source());
            copy.setAccepted(false);
            QApplication::sendEvent(w, &copy);
            if (copy.isAccepted()) {
                event->accept();
                return true;
            }
        }
        if (w->isWindow()) break;
    }
    event->ignore();
    return false;
}

}  // namespace lorimo::ui
