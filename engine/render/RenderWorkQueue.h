#pragma once
// Small pieces of main-thread work that render models ask for while a frame is drawn. At the end
// of every frame the queue polls the work already started and starts queued work until its time
// budget is used; work that does not fit is dropped and its owner asks again in a later frame.

#include <cstdint>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace lorimo::render {

class IWorkItem {
public:
    virtual void Start(uint64_t argument) = 0;
    // True when the work is finished.
    virtual bool Poll(uint64_t argument) = 0;

protected:
    ~IWorkItem() = default;
};

class RenderWorkQueue {
public:
    using Clock = double (*)();
    static constexpr double kBudgetMs = 1.0;

    // The budget runs on the monotonic clock unless a test hands in its own.
    explicit RenderWorkQueue(Clock clock = nullptr);

    void Add(IWorkItem* item, uint64_t argument);
    // Drops the item's active and pending entries (an item about to be destroyed).
    void Remove(IWorkItem* item);
    // Empties the active list.
    void Clear();
    void Process();

    size_t GetPendingCount() const { return pending_.size(); }
    const std::vector<std::pair<IWorkItem*, uint64_t>>& GetActive() const { return active_; }

private:
    Clock clock_;
    std::deque<std::pair<IWorkItem*, uint64_t>> pending_;
    std::vector<std::pair<IWorkItem*, uint64_t>> active_;
};

}  // namespace lorimo::render
