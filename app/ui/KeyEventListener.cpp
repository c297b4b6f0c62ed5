#include "app/ui/KeyEventListener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace lorimo::ui {

KeyEventListener::KeyEventListener(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void KeyEventListener::handle(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        delegates_.invoke([event](KeyEventListenerDelegate& d) { d.keyPageUpPressedDownWithEvent(event); });
        break;
    case Qt::Key_PageDown:
        delegates_.invoke([event](KeyEventListenerDelegate& d) { d.keyPageDownPressedDownWithEvent(event); });
        break;
    default:
        break;
    }
}

bool KeyEventListener::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key press the focus widget leaves goes on to its parents and passes here again.
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool passedOn = event == lastEvent_ && widget && lastReceiver_ &&
                              qobject_cast<QWidget*>(lastReceiver_) &&
                              qobject_cast<QWidget*>(lastReceiver_)->parentWidget() == widget;
        lastEvent_ = event;
        lastReceiver_ = watched;
        if (!passedOn) handle(static_cast<QKeyEvent*>(event));
    }
    return false;  // the event always continues to its receiver
}

KeyEventListenerViewController::KeyEventListenerViewController(QWidget* view, QObject* parent)
    : ViewController(view, parent) {
    if (view) view->installEventFilter(this);
}

bool KeyEventListenerViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageUp) {
            keyPageUpPressedDownWithEvent(key);
            return true;
        }
        if (key->key() == Qt::Key_PageDown) {
            keyPageDownPressedDownWithEvent(key);
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

}  // namespace lorimo::ui
