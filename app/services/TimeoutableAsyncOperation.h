#pragma once
// An asynchronous operation that cancels itself when it has not finished within its time-out. The
// timer is a single-shot QTimer on the thread that ran execute() (which needs a running event
// loop), holding the operation weakly; finishing or cancelling removes it, so an operation that
// finishes in time never times out, and one that times out is cancelled once.

#include <mutex>

#include "app/services/AsyncOperation.h"

class QTimer;

namespace lorimo::services {

class TimeoutableAsyncOperation : public AsyncOperation {
public:
    explicit TimeoutableAsyncOperation(double timeoutInterval) : timeoutInterval_(timeoutInterval) {}
    ~TimeoutableAsyncOperation() override;

    double timeoutInterval() const { return timeoutInterval_; }
    bool hasTimer() const;

protected:
    // Subclasses run this first, then start their own work.
    void execute() override;
    void didCancel() override;
    void didFinish() override;

private:
    void invalidateTimer();

    const double timeoutInterval_;
    mutable std::mutex timerMutex_;
    QTimer* timer_ = nullptr;  // deleted only through invalidateTimer
};

}  // namespace lorimo::services
