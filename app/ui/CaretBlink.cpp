#include "app/ui/CaretBlink.h"

#include <QApplication>
#include <QWidget>

namespace lorimo::ui {

CaretBlink::CaretBlink(QWidget* owner) : QObject(owner), owner_(owner) {
    connect(&timer_, &QTimer::timeout, this, [this] { set(!on_); });
}

void CaretBlink::start() { restart(); }

void CaretBlink::stop() {
    timer_.stop();
    set(false);
}

void CaretBlink::restart() {
    set(true);
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0) {
        timer_.start(flash / 2);
    } else {
        timer_.stop();  // a flash time of 0 means a steady caret
    }
}

void CaretBlink::set(bool on) {
    if (on_ == on) return;
    on_ = on;
    owner_->update();
}

}  // namespace lorimo::ui
