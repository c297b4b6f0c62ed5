#include "foundation/Anim.h"

#include <algorithm>
#include <cmath>

namespace lorimo::anim {

float Ease(const Interpolation& interpolation, float fraction) {
    switch (interpolation.index()) {
    case 0:
        return fraction < 1.0f ? 0.0f : 1.0f;
    case 2:
        if (const CubicBezierEasing* easing = std::get<2>(interpolation).easing)
            return static_cast<float>(easing->Evaluate(fraction));
        return fraction;
    default:
        return fraction;
    }
}

namespace detail {

size_t LocateKey(const std::vector<float>& times, bool loop, float time, float& fraction) {
    const float first = times.front();
    float local = time;
    if (loop) {
        const float span = times.back() - first;
        if (span > 0.0f) {
            const float r = std::fmod(time - first, span);
            local = r < 0.0f ? first + span + r : first + r;
        } else {
            local = first;
        }
    }
    const size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), local) - times.begin());
    if (k > 0 && k < times.size())
        fraction = (local - times[k - 1]) / (times[k] - times[k - 1]);
    return k;
}

}  // namespace detail

void AnimationClip::AddCurveEntry(CurveFunction function, float endTime) {
    duration_ = std::max(duration_, endTime);
    curves_.push_back(std::move(function));
}

void AnimationClip::AddEvent(float time, Callback callback) {
    if (!callback)
        return;
    auto at = std::upper_bound(events_.begin(), events_.end(), time,
                               [](float t, const Event& event) { return t < event.time; });
    events_.insert(at, Event{time, std::move(callback)});
}

void AnimationClip::Evaluate(float time) {
    for (CurveFunction& curve : curves_)
        curve(time);
}

uint32_t ClipPlayer::AddClip(AnimationClip clip) {
    ++lastId_;
    entries_.push_back(Entry{lastId_, std::move(clip), 0.0, false});
    return lastId_;
}

uint32_t ClipPlayer::AddClipAt(AnimationClip clip, double startTime) {
    ++lastId_;
    entries_.push_back(Entry{lastId_, std::move(clip), startTime, true});
    return lastId_;
}

void ClipPlayer::RemoveClip(uint32_t id) {
    removalMarks_.insert(id);
}

void ClipPlayer::ProcessRemovalMarks() {
    if (removalMarks_.empty())
        return;
    size_t live = entries_.size();
    for (size_t j = 0; j < live;) {
        if (IsMarked(entries_[j].id)) {
            std::swap(entries_[j], entries_[live - 1]);
            --live;
        } else {
            ++j;
        }
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(live), entries_.end());
    removalMarks_.clear();
}

bool ClipPlayer::Update(double now) {
    if (updating_)
        return false;  // called from one of this player's own callbacks
    if (lastUpdateTime_ < 0.0)
        lastUpdateTime_ = now;
    ProcessRemovalMarks();
    const bool any = !entries_.empty();

    updating_ = true;
    clearedDuringUpdate_ = false;
    std::vector<Entry> walking;
    walking.swap(entries_);
    walking_ = &walking;
    size_t live = walking.size();
    walkingLive_ = live;
    for (size_t j = 0; j < live && !clearedDuringUpdate_;) {
        Entry& entry = walking[j];
        // A clip marked by an earlier callback of this update (its owner may be gone) never runs again.
        if (IsMarked(entry.id)) {
            std::swap(walking[j], walking[live - 1]);
            walkingLive_ = --live;
            continue;
        }
        if (!entry.started) {
            entry.startTime = now;
            entry.started = true;
        }
        const float t = static_cast<float>(now - entry.startTime);
        const float previous = static_cast<float>(lastUpdateTime_ - entry.startTime);
        entry.clip.Evaluate(t);

        const auto& events = entry.clip.GetEvents();
        auto it = std::upper_bound(events.begin(), events.end(), previous,
                                   [](float p, const AnimationClip::Event& event) { return p < event.time; });
        for (; it != events.end() && it->time <= t && !clearedDuringUpdate_; ++it)
            it->callback();

        if (t >= entry.clip.GetDuration()) {
            std::swap(walking[j], walking[live - 1]);
            walkingLive_ = --live;
        } else {
            ++j;
        }
    }
    walking_ = nullptr;
    walkingLive_ = 0;

    if (clearedDuringUpdate_)
        walking.clear();
    else
        walking.erase(walking.begin() + static_cast<std::ptrdiff_t>(live), walking.end());
    // Clips added by callbacks follow the ones that keep playing.
    for (Entry& added : entries_)
        walking.push_back(std::move(added));
    entries_ = std::move(walking);
    lastUpdateTime_ = now;
    updating_ = false;
    return any;
}

size_t ClipPlayer::GetClipCount() {
    if (!updating_) {
        ProcessRemovalMarks();
        return entries_.size();
    }
    size_t count = 0;
    for (const Entry& entry : entries_)
        count += IsMarked(entry.id) ? 0 : 1;
    if (walking_ && !clearedDuringUpdate_) {
        for (size_t j = 0; j < walkingLive_; ++j)
            count += IsMarked((*walking_)[j].id) ? 0 : 1;
    }
    return count;
}

bool ClipPlayer::IsPlaying(uint32_t id) const {
    if (IsMarked(id))
        return false;
    for (const Entry& entry : entries_)
        if (entry.id == id)
            return true;
    if (walking_ && !clearedDuringUpdate_) {
        for (size_t j = 0; j < walkingLive_; ++j)
            if ((*walking_)[j].id == id)
                return true;
    }
    return false;
}

void ClipPlayer::Clear() {
    entries_.clear();
    removalMarks_.clear();
    if (updating_)
        clearedDuringUpdate_ = true;  // the running clips go when the walk ends
}

}  // namespace lorimo::anim
