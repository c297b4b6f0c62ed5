#pragma once
// A serial queue: work runs in order on one thread of its own, named by the queue's label.
// Destroying the queue runs what is still queued, then stops the thread.

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace lorimo::bridge {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    // Whether the caller runs on this queue.
    bool isCurrent() const;
    // Queues the work and returns at once.
    void async(std::function<void()> work);
    // Runs the work on the queue and returns when it is done; on the queue itself it runs at once.
    void sync(const std::function<void()>& work);

private:
    struct State;
    std::string label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Runs the work later on the main thread (through the engine scheduler, at the most urgent
// priority, in posting order). Dropped with an ERROR line when no engine scheduler runs.
void PostToMainThread(std::function<void()> work);

}  // namespace lorimo::bridge
