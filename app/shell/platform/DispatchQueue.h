#pragma once

// The main queue: work for the main (GUI) thread. Services that report from other threads move
// their results here with asyncUnlessCurrent, which runs the work in place when the caller is
// already on the main thread, so results delivered there are handled at once, and posts it to the
// main thread's event loop otherwise.

#include <functional>

namespace lorimo::shell {

class DispatchQueue {
public:
    // The queue of the thread that runs the application's event loop.
    static DispatchQueue& main();

    // Whether the caller runs on this queue.
    bool isCurrent() const;
    // Runs the work before returning when the caller is on this queue; otherwise queues it and
    // returns at once. The work must not rely on either mode.
    void asyncUnlessCurrent(std::function<void()> work);
    // Always queues the work, to run in a later turn of the event loop.
    void async(std::function<void()> work);

private:
    DispatchQueue() = default;
};

}  // namespace lorimo::shell
