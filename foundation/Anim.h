#pragma once
// Key-frame animation: typed curves gathered into clips, played by a player against the caller's
// clock. A clip holds each curve together with the setter that writes its value somewhere, plus
// timed callbacks; the player starts clips, evaluates them once per update, fires their callbacks
// when their time has passed and drops them when they end.

#include <cfloat>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "foundation/Color.h"
#include "foundation/Easing.h"

namespace lorimo::anim {

// Eased fraction 0 until the segment's end, then 1.
struct DiscreteInterpolation {};
// Eased fraction equal to the fraction.
struct LinearInterpolation {};
// Eased by a timing curve that the caller keeps alive for as long as any curve uses it.
struct BezierInterpolation {
    const CubicBezierEasing* easing = nullptr;
};

using Interpolation = std::variant<DiscreteInterpolation, LinearInterpolation, BezierInterpolation>;

float Ease(const Interpolation& interpolation, float fraction);

template <class T>
struct DefaultPropertyTraits;

template <>
struct DefaultPropertyTraits<float> {
    static float Interpolate(float a, float b, float e) { return a + (b - a) * e; }
};
template <>
struct DefaultPropertyTraits<glm::vec2> {
    static glm::vec2 Interpolate(const glm::vec2& a, const glm::vec2& b, float e) { return a + (b - a) * e; }
};
template <>
struct DefaultPropertyTraits<glm::vec3> {
    static glm::vec3 Interpolate(const glm::vec3& a, const glm::vec3& b, float e) { return a + (b - a) * e; }
};
template <>
struct DefaultPropertyTraits<Color> {
    static Color Interpolate(const Color& a, const Color& b, float e) {
        const float k = 1.0f - e;
        return Color(a.r * k + b.r * e, a.g * k + b.g * e, a.b * k + b.b * e, a.a * k + b.a * e);
    }
};
template <>
struct DefaultPropertyTraits<glm::quat> {
    static glm::quat Interpolate(const glm::quat& a, const glm::quat& b, float e) { return glm::slerp(a, b, e); }
};

// Where a key goes: at an absolute time, or a time after the last key.
struct KeyTime {
    float time = 0.0f;
    bool relative = false;
    KeyTime(float t) : time(t) {}  // absolute
    KeyTime(float t, bool isRelative) : time(t), relative(isRelative) {}
    static KeyTime At(float t) { return KeyTime(t, false); }
    static KeyTime After(float dt) { return KeyTime(dt, true); }
};

template <class T, class Traits = DefaultPropertyTraits<T>>
class AnimationCurve {
public:
    using Value = T;

    // The first key.
    AnimationCurve& SetStartKey(T value, float time) {
        values_.push_back(std::move(value));
        times_.push_back(time);
        return *this;
    }
    // Appends a key; one that would go back in time is ignored. Equal times are accepted: the
    // later key governs from that time on.
    AnimationCurve& AddKey(T value, KeyTime keyTime, Interpolation interpolation = LinearInterpolation{}) {
        if (times_.empty())
            return SetStartKey(std::move(value), keyTime.time);
        const float t = keyTime.relative ? times_.back() + keyTime.time : keyTime.time;
        if (!(t >= times_.back()))
            return *this;
        values_.push_back(std::move(value));
        times_.push_back(t);
        interpolations_.push_back(interpolation);
        return *this;
    }

    T Evaluate(float time) const;

    size_t KeyCount() const { return times_.size(); }
    float FirstTime() const { return times_.empty() ? 0.0f : times_.front(); }
    float LastTime() const { return times_.empty() ? 0.0f : times_.back(); }

    bool loop = false;  // repeat over the span from the first to the last key time

private:
    std::vector<T> values_;
    std::vector<float> times_;
    std::vector<Interpolation> interpolations_;  // entry k eases the segment from key k to key k + 1
};

namespace detail {
// Local time and segment of a curve at `time`: index of the first key time above the local time,
// and the fraction through the segment that ends there.
size_t LocateKey(const std::vector<float>& times, bool loop, float time, float& fraction);
}  // namespace detail

template <class T, class Traits>
T AnimationCurve<T, Traits>::Evaluate(float time) const {
    if (values_.empty())
        return T{};
    float fraction = 0.0f;
    const size_t k = detail::LocateKey(times_, loop, time, fraction);
    if (k >= values_.size())
        return values_.back();
    if (k == 0)
        return values_.front();
    return Traits::Interpolate(values_[k - 1], values_[k], Ease(interpolations_[k - 1], fraction));
}

class AnimationClip {
public:
    using CurveFunction = std::function<void(float)>;
    using Callback = std::function<void()>;
    struct Event {
        float time;
        Callback callback;
    };

    AnimationClip() = default;
    AnimationClip(AnimationClip&&) = default;
    AnimationClip& operator=(AnimationClip&&) = default;
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    // Adds a curve whose value goes to `setter` on every evaluation. A looping curve never ends.
    template <class T, class Traits, class Setter>
        requires std::invocable<Setter&, T>
    void AddCurve(AnimationCurve<T, Traits> curve, Setter setter) {
        const float end = curve.loop ? FLT_MAX : curve.LastTime();
        AddCurveEntry(
            [curve = std::move(curve), setter = std::move(setter)](float t) mutable { setter(curve.Evaluate(t)); }, end);
    }
    // Adds a curve whose value is assigned to `*target`.
    template <class T, class Traits>
    void AddCurve(AnimationCurve<T, Traits> curve, T* target) {
        AddCurve(std::move(curve), [target](const T& value) { *target = value; });
    }
    void AddCurveEntry(CurveFunction function, float endTime);

    // Adds a callback after every event of the same or an earlier time; an empty one is ignored.
    void AddEvent(float time, Callback callback);
    void AddEvent(std::pair<float, Callback> event) { AddEvent(event.first, std::move(event.second)); }
    // An event at the duration the clip has now.
    void AddEventAtEnd(Callback callback) { AddEvent(duration_, std::move(callback)); }

    float GetDuration() const { return duration_; }
    const std::vector<Event>& GetEvents() const { return events_; }
    // Calls every curve function in the order of addition.
    void Evaluate(float time);

private:
    std::vector<CurveFunction> curves_;
    std::vector<Event> events_;
    float duration_ = 0.0f;
};

// Runs clips against the caller's clock (a double in the clips' time unit).
//
// Setters and callbacks run inside Update and may call back into the player: RemoveClip marks a
// clip, which then neither runs again nor counts; AddClip queues a clip that starts at the
// following update; Clear drops every clip once the running callback has returned; a nested
// Update does nothing.
class ClipPlayer {
public:
    ClipPlayer() = default;
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;
    // Owners hold their player by value and may move it, but never from inside its own Update.
    ClipPlayer(ClipPlayer&&) = default;
    ClipPlayer& operator=(ClipPlayer&&) = default;

    // Returns the clip's id (ids start at 1 and are never reused). It starts at the next Update.
    uint32_t AddClip(AnimationClip clip);
    // As AddClip, with a given start time.
    uint32_t AddClipAt(AnimationClip clip, double startTime);
    // Marks the clip for removal; an unknown id is harmless.
    void RemoveClip(uint32_t id);
    // Advances every clip to `now`. True when at least one clip was held after the marked
    // removals, before finished clips were dropped.
    bool Update(double now);
    size_t GetClipCount();
    bool IsPlaying(uint32_t id) const;
    // Drops every clip and every mark; ids keep growing.
    void Clear();

    double GetLastUpdateTime() const { return lastUpdateTime_; }

private:
    struct Entry {
        uint32_t id;
        AnimationClip clip;
        double startTime;
        bool started;
    };

    void ProcessRemovalMarks();
    bool IsMarked(uint32_t id) const { return removalMarks_.count(id) != 0; }

    uint32_t lastId_ = 0;
    std::vector<Entry> entries_;
    std::unordered_set<uint32_t> removalMarks_;
    double lastUpdateTime_ = -1.0;

    // While Update walks the clips they live in a vector of their own, so that callbacks that add
    // or clear clips never move or destroy the clip that is running.
    bool updating_ = false;
    bool clearedDuringUpdate_ = false;
    std::vector<Entry>* walking_ = nullptr;
    size_t walkingLive_ = 0;
};

}  // namespace lorimo::anim
