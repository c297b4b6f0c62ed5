#include "app/shell/platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QThread>

#include "foundation/Log.h"

namespace lorimo::shell {

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue queue;
    return queue;
}

bool DispatchQueue::isCurrent() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void DispatchQueue::asyncUnlessCurrent(std::function<void()> work) {
    if (!work) return;
    if (isCurrent()) {
        work();
        return;
    }
    async(std::move(work));
}

void DispatchQueue::async(std::function<void()> work) {
    if (!work) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        LogFormat(LOG_ERROR, "DispatchQueue: no application event loop; work for the main queue is dropped");
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace lorimo::shell
