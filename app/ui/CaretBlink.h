#pragma once

// The blinking of an insertion point that a text widget draws itself (in its own colour or shape):
// on while the widget has focus, blinking at the desktop's cursor flash rate, and on again at once
// whenever the insertion point moves.

#include <QObject>
#include <QTimer>

class QWidget;

namespace lorimo::ui {

class CaretBlink : public QObject {
public:
    explicit CaretBlink(QWidget* owner);

    bool isOn() const { return on_; }
    // Focus came: show the caret and start blinking.
    void start();
    // Focus went: hide it.
    void stop();
    // The caret moved: show it at once and count the blink from now.
    void restart();

private:
    void set(bool on);
    QWidget* owner_;
    QTimer timer_;
    bool on_ = false;
};

}  // namespace lorimo::ui
