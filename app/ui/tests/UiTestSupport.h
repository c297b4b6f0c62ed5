#pragma once

// Shared set-up of the widget tests: one offscreen application with a fixed font, so text metrics
// are the same on every machine, and helpers that render widgets and send synthetic input.

#include <QApplication>
#include <QEnterEvent>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "app/ui/Appearance.h"

namespace lorimo::ui::testing {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QApplication::setFont(QFont("DejaVu Sans"));
        return a;
    }();
    return *instance;
}

// Puts the application back into the light appearance when a test ends.
struct AppearanceReset {
    AppearanceReset() { app(); setApplicationAppearance(Appearance::light); }
    ~AppearanceReset() { setApplicationAppearance(Appearance::light); }
};

// The widget and its children drawn onto a transparent image (no window background).
inline QImage render(QWidget& widget) {
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline void press(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {}, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, modifiers);
    QApplication::sendEvent(&widget, &event);
}
inline void release(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = {}) {
    press(widget, at, button, modifiers, QEvent::MouseButtonRelease);
}
inline void click(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = {}) {
    press(widget, at, Qt::LeftButton, modifiers);
    release(widget, at, Qt::LeftButton, modifiers);
}
inline void enter(QWidget& widget) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&widget, &event);
}
inline void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// An image of one colour, for button and icon tests.
inline QImage solidImage(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

}  // namespace lorimo::ui::testing
