#include "engine/render/RenderWorkQueue.h"

#include <algorithm>

#include "foundation/Clock.h"

namespace lorimo::render {

RenderWorkQueue::RenderWorkQueue(Clock clock) : clock_(clock ? clock : &GetMonotonicTimeMs) {}

void RenderWorkQueue::Add(IWorkItem* item, uint64_t argument) { pending_.emplace_back(item, argument); }

void RenderWorkQueue::Remove(IWorkItem* item) {
    for (size_t i = 0; i < active_.size();) {
        if (active_[i].first == item) {
            active_[i] = active_.back();
            active_.pop_back();
        } else {
            ++i;
        }
    }
    // A destroyed item must never be started later.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [item](const auto& e) { return e.first == item; }),
                   pending_.end());
}

void RenderWorkQueue::Clear() { active_.clear(); }

void RenderWorkQueue::Process() {
    const double start = clock_();
    for (size_t i = 0; i < active_.size();) {
        if (active_[i].first->Poll(active_[i].second)) {
            active_[i] = active_.back();
            active_.pop_back();
        } else {
            ++i;
        }
    }
    while (!pending_.empty()) {
        const auto entry = pending_.front();
        pending_.pop_front();  // before Start, which may remove the item's entries
        entry.first->Start(entry.second);
        if (std::find(active_.begin(), active_.end(), entry) == active_.end()) active_.push_back(entry);
        if (clock_() - start > kBudgetMs) {
            pending_.clear();
            break;
        }
    }
}

}  // namespace lorimo::render
