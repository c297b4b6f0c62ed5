#pragma once

// Tells its delegates when Page Up or Page Down is pressed anywhere in the application, without
// taking the key from the widget that has the focus. KeyEventListenerViewController handles the
// same two keys in its own view.

#include <QObject>

#include <memory>

#include "app/ui/MulticastDelegate.h"
#include "app/ui/ViewController.h"

class QKeyEvent;

namespace lorimo::ui {

class KeyEventListenerDelegate {
public:
    virtual ~KeyEventListenerDelegate() = default;
    virtual void keyPageUpPressedDownWithEvent(QKeyEvent* event) = 0;
    virtual void keyPageDownPressedDownWithEvent(QKeyEvent* event) = 0;
};

class KeyEventListenerProtocol {
public:
    virtual ~KeyEventListenerProtocol() = default;
    virtual MulticastDelegate<KeyEventListenerDelegate>& multicastDelegate() = 0;
};

class KeyEventListener : public QObject, public KeyEventListenerProtocol {
    Q_OBJECT

public:
    // Watches every key press of the application from now on, for as long as it exists.
    explicit KeyEventListener(QObject* parent = nullptr);

    MulticastDelegate<KeyEventListenerDelegate>& multicastDelegate() override { return delegates_; }
    void handle(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MulticastDelegate<KeyEventListenerDelegate> delegates_;
    // The key press last seen and the widget it was at, so that one press passed from a widget to
    // its parents is reported once.
    const QEvent* lastEvent_ = nullptr;
    QObject* lastReceiver_ = nullptr;
};

// A view controller whose view takes Page Up and Page Down for itself (when no child used them);
// subclasses override the two handlers.
class KeyEventListenerViewController : public ViewController {
    Q_OBJECT

public:
    explicit KeyEventListenerViewController(QWidget* view, QObject* parent = nullptr);

    virtual void keyPageUpPressedDownWithEvent(QKeyEvent*) {}
    virtual void keyPageDownPressedDownWithEvent(QKeyEvent*) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lorimo::ui
