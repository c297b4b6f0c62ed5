#include "app/services/TimeoutableAsyncOperation.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace lorimo::services {

TimeoutableAsyncOperation::~TimeoutableAsyncOperation() { invalidateTimer(); }

bool TimeoutableAsyncOperation::hasTimer() const {
    std::lock_guard lock(timerMutex_);
    return timer_ != nullptr;
}

void TimeoutableAsyncOperation::execute() {
    invalidateTimer();
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    const double ms = std::clamp(std::ceil(timeoutInterval_ * 1000.0), 0.0, 2147483647.0);
    timer->setInterval(static_cast<int>(ms));
    std::weak_ptr<AsyncOperation> weak = weak_from_this();
    QObject::connect(timer, &QTimer::timeout, timer, [weak] {
        if (const std::shared_ptr<AsyncOperation> operation = weak.lock())
            if (!operation->isCancelled()) operation->cancel();
    });
    {
        std::lock_guard lock(timerMutex_);
        timer_ = timer;
    }
    timer->start();
}

void TimeoutableAsyncOperation::didCancel() { invalidateTimer(); }

void TimeoutableAsyncOperation::didFinish() { invalidateTimer(); }

void TimeoutableAsyncOperation::invalidateTimer() {
    QTimer* timer = nullptr;
    {
        std::lock_guard lock(timerMutex_);
        std::swap(timer, timer_);
    }
    if (!timer) return;
    // The timer belongs to the thread that started it: stopped there, deleted by its event loop
    // (also safe while its own timeout is being delivered).
    if (timer->thread() == QThread::currentThread()) {
        timer->stop();
        timer->deleteLater();
    } else {
        QMetaObject::invokeMethod(timer, [timer] {
            timer->stop();
            timer->deleteLater();
        }, Qt::QueuedConnection);
    }
}

}  // namespace lorimo::services
