#pragma once

// Guards state shared between threads: reads run synchronously and concurrently with each other;
// a write is queued and returns at once, then runs alone, after every read and write asked for
// before it and before every one asked for after it. A read therefore sees every write its own
// thread asked for earlier.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace lorimo::shell {

class ReaderWriterLock {
public:
    explicit ReaderWriterLock(std::string label);
    // Waits for the queued writes to finish.
    ~ReaderWriterLock();
    ReaderWriterLock(const ReaderWriterLock&) = delete;
    ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

    template <typename Block>
    auto read(Block&& block) -> std::invoke_result_t<Block> {
        const uint64_t ticket = beginRead();
        struct End {
            ReaderWriterLock* lock;
            uint64_t ticket;
            ~End() { lock->endRead(ticket); }
        } end{this, ticket};
        return block();
    }
    void write(std::function<void()> block);

    const std::string& label() const { return label_; }

private:
    uint64_t beginRead();
    void endRead(uint64_t ticket);
    void runWrites();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> writes_;
    uint64_t submittedWrites_ = 0;
    uint64_t finishedWrites_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    // Readers under way, by the number of writes asked for before they began.
    std::map<uint64_t, int> readers_;
    std::thread writer_;
};

}  // namespace lorimo::shell
