#include "app/services/MainThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include "foundation/Log.h"

namespace lorimo::services {

namespace {

void Post(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        LogMessage(LOG_WARN, kLogChannel, "services: no application object; work for the main thread is dropped");
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace

void PostToMainThread(std::weak_ptr<const void> owner, std::function<void()> work) {
    Post([owner = std::move(owner), work = std::move(work)] {
        if (const std::shared_ptr<const void> alive = owner.lock()) work();
    });
}

void PostToMainThread(QObject* owner, std::function<void()> work) {
    Post([owner = QPointer<QObject>(owner), work = std::move(work)] {
        if (owner) work();
    });
}

bool IsMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace lorimo::services
