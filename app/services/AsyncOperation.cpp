#include "app/services/AsyncOperation.h"

#include <vector>

namespace lorimo::services {

void AsyncOperation::announce(const char* key, bool prior) {
    std::vector<std::shared_ptr<const FlagObserver>> observers;
    {
        std::lock_guard lock(observersMutex_);
        for (const auto& [token, observer] : observers_) observers.push_back(observer);
    }
    for (const auto& observer : observers) (*observer)(key, prior);
}

void AsyncOperation::setExecuting(bool executing) {
    announce("isExecuting", true);
    executing_.store(executing);
    announce("isExecuting", false);
}

void AsyncOperation::setFinished(bool finished) {
    announce("isFinished", true);
    finished_.store(finished);
    announce("isFinished", false);
}

void AsyncOperation::start() {
    if (isCancelled()) {
        finish();
        return;
    }
    if (started_.exchange(true)) return;
    execute();
}

void AsyncOperation::cancel() {
    // A finished operation stays as it finished; a cancelled one is cancelled once.
    if (finishing_.load() || cancelled_.exchange(true)) return;
    didCancel();
    finish();
}

void AsyncOperation::finish() {
    if (finishing_.exchange(true)) return;
    setExecuting(false);
    setFinished(true);
    didFinish();
}

uint64_t AsyncOperation::addObserver(FlagObserver observer) {
    std::lock_guard lock(observersMutex_);
    const uint64_t token = nextObserver_++;
    observers_[token] = std::make_shared<const FlagObserver>(std::move(observer));
    return token;
}

void AsyncOperation::removeObserver(uint64_t token) {
    std::lock_guard lock(observersMutex_);
    observers_.erase(token);
}

}  // namespace lorimo::services
