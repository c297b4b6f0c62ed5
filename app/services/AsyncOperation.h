#pragma once
// The base of every asynchronous unit of work the application queues. An operation counts as
// running from start() until its work calls finish(), on whatever thread the work completes.
// Subclasses start the work in execute(), stop it in didCancel() and clean up in didFinish().
//
// Observers of "isExecuting" and "isFinished" hear every write of a flag, before (prior true) and
// after (prior false), on the writing thread. The flags are atomic and no lock is held while a
// hook or an observer runs, so hooks may call finish() or cancel() again.
//
// An operation finishes once: a second finish(), a cancel() after the operation finished, or a
// start() of a cancelled (and so already finished) operation does nothing more.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace lorimo::services {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool isAsynchronous() const { return true; }
    bool isExecuting() const { return executing_.load(); }
    bool isFinished() const { return finished_.load(); }
    bool isCancelled() const { return cancelled_.load(); }
    // Each write tells the observers before and after, also when the value does not change.
    void setExecuting(bool executing);
    void setFinished(bool finished);

    // Runs execute() on the calling thread unless the operation is cancelled (then finish()).
    void start();
    // Cancels once: marks the operation cancelled, runs didCancel(), then finish().
    void cancel();
    // Clears "isExecuting", sets "isFinished", then runs didFinish(); any thread, also from inside
    // execute(). Returns after didFinish() has returned.
    void finish();

    using FlagObserver = std::function<void(const char* key, bool prior)>;
    uint64_t addObserver(FlagObserver observer);
    void removeObserver(uint64_t token);

protected:
    virtual void execute() {}
    virtual void didCancel() {}
    virtual void didFinish() {}

private:
    void announce(const char* key, bool prior);

    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finishing_{false};

    std::mutex observersMutex_;
    std::map<uint64_t, std::shared_ptr<const FlagObserver>> observers_;
    uint64_t nextObserver_ = 1;
};

}  // namespace lorimo::services
