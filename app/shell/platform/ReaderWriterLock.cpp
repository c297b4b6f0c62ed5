#include "app/shell/platform/ReaderWriterLock.h"

namespace lorimo::shell {

ReaderWriterLock::ReaderWriterLock(std::string label) : label_(std::move(label)) {
    writer_ = std::thread([this] { runWrites(); });
}

ReaderWriterLock::~ReaderWriterLock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

uint64_t ReaderWriterLock::beginRead() {
    std::unique_lock lock(mutex_);
    const uint64_t ticket = submittedWrites_;
    // Every write asked for before this read has run, and none asked for later is running.
    changed_.wait(lock, [&] { return finishedWrites_ >= ticket && !writing_; });
    ++readers_[ticket];
    return ticket;
}

void ReaderWriterLock::endRead(uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        auto it = readers_.find(ticket);
        if (it != readers_.end() && --it->second == 0) readers_.erase(it);
    }
    changed_.notify_all();
}

void ReaderWriterLock::write(std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        writes_.push_back(std::move(block));
        ++submittedWrites_;
    }
    changed_.notify_all();
}

void ReaderWriterLock::runWrites() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !writes_.empty() || stopping_; });
        if (writes_.empty()) return;  // stopping, and nothing left to write
        // Write number n (counted from 1) waits for the readers that began before it was asked for.
        const uint64_t number = finishedWrites_ + 1;
        changed_.wait(lock, [&] { return readers_.empty() || readers_.begin()->first >= number; });
        auto block = std::move(writes_.front());
        writes_.pop_front();
        writing_ = true;
        lock.unlock();
        if (block) block();
        lock.lock();
        writing_ = false;
        ++finishedWrites_;
        changed_.notify_all();
    }
}

}  // namespace lorimo::shell
