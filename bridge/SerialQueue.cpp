#include "bridge/SerialQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/runtime/EngineScheduler.h"
#include "foundation/Log.h"

namespace lorimo::bridge {

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
    std::thread::id threadId;
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    std::shared_ptr<State> state = state_;
    thread_ = std::thread([state, name = label_.substr(0, 15)] {
        pthread_setname_np(pthread_self(), name.c_str());
        std::unique_lock<std::mutex> lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
            if (state->work.empty()) return;
            std::function<void()> next = std::move(state->work.front());
            state->work.pop_front();
            lock.unlock();
            next();
            next = nullptr;
            lock.lock();
        }
    });
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->threadId = thread_.get_id();
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        state_->stopping = true;
        state_->wake.notify_all();
    }
    // Runs what is queued first. On the queue's own thread (its last owner let go from queued
    // work) the loop ends once that work returns; the thread keeps the state alive meanwhile.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

bool SerialQueue::isCurrent() const {
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->threadId == std::this_thread::get_id();
}

void SerialQueue::async(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->work.push_back(std::move(work));
    state_->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work) {
    if (!work) return;
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    async([&] {
        work();
        std::lock_guard<std::mutex> guard(doneMutex);
        done = true;
        doneWake.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneWake.wait(lock, [&] { return done; });
}

void PostToMainThread(std::function<void()> work) {
    IEngineScheduler* scheduler = GetEngineScheduler();
    if (!scheduler) {
        LogMessage(LOG_ERROR, "bridge", "PostToMainThread: no engine scheduler runs; the work is dropped");
        return;
    }
    scheduler->PostOperation(MakeLambdaOperation(std::move(work)), 0);
}

}  // namespace lorimo::bridge
