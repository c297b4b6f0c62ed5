#pragma once
// The application object the tests need for the main thread's event loop, and a bounded wait.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace lorimo::services::test {

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "app_services_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the main thread's events until the condition holds (true) or 20 s have passed (false).
inline bool ProcessEventsUntil(const std::function<bool()>& condition) {
    App();
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the main thread's pending events once, for work posted before the call.
inline void ProcessPostedEvents() {
    App();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace lorimo::services::test
