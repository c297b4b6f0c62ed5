#pragma once
// The mixer of the audio graph and the queues that feed it. Producers (a microphone's capture
// thread, a video's audio tap) push planar samples into a mixer input; the mixer's thread wakes
// every period, sums what every input holds into one frame and hands it to its output node.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/runtime/AudioGraph.h"
#include "foundation/Spinlock.h"

namespace lorimo::platform {

class AudioOutputNodeImpl;

// One channel: a single-producer single-consumer ring of floats. The producer alone moves the
// write index and the consumer alone the read index, so neither side takes a lock.
class AudioSampleQueue {
public:
    explicit AudioSampleQueue(size_t capacity);
    AudioSampleQueue(const AudioSampleQueue&) = delete;
    AudioSampleQueue& operator=(const AudioSampleQueue&) = delete;

    size_t Capacity() const { return slots_.size() - 1; }
    size_t FreeSpace() const;  // producer side
    size_t Available() const;  // consumer side
    // Stores min(n, free space) values; the rest are dropped. Returns how many were stored.
    size_t Push(const float* values, size_t n);
    // Pops up to n values and adds them onto `out`; returns how many were popped.
    size_t PopAdd(float* out, size_t n);

private:
    std::vector<float> slots_;  // capacity + 1: one slot stays empty to tell full from empty
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};

class AudioMixerInput {
public:
    explicit AudioMixerInput(size_t capacity) : left(capacity), right(capacity) {}

    size_t FreeSpace() const;
    size_t Available() const;
    // Producer: stores the first min(n, free space) samples of each channel.
    size_t Push(const float* leftSamples, const float* rightSamples, size_t n);

    AudioSampleQueue left;
    AudioSampleQueue right;
    bool started = false;  // mixing thread only
};

// A producer's hold on the mixer input it feeds. The producer's thread pushes under the slot's
// lock; connecting and disconnecting exchange the input under the same lock, so a producer never
// writes into an input that has been taken back.
class AudioMixerInputSlot {
public:
    // Sets the input (or null) and returns the one set before.
    AudioMixerInput* Exchange(AudioMixerInput* input);
    // Pushes into the connected input; returns the samples stored per channel (0 unconnected).
    size_t Push(const float* left, const float* right, size_t n);
    // Runs f(input) under the lock; input is null when nothing is connected.
    template <class F>
    void WithInput(F&& f) {
        std::lock_guard<Spinlock> guard(lock_);
        f(input_);
    }

private:
    Spinlock lock_;
    AudioMixerInput* input_ = nullptr;
};

class AudioMixerNode final : public AudioNodeImpl {
public:
    // The format must outlive the mixer (it is the graph's). The thread starts at once.
    explicit AudioMixerNode(const AudioFormat* format);
    ~AudioMixerNode() override;

    void Start();
    void Stop();
    bool IsRunning() const { return running_.load(); }

    AudioMixerInput* AddInput();
    bool RemoveInput(AudioMixerInput* input);
    size_t GetInputCount();

    // Sums one period of every input into `out` (bytesPerFrame bytes, planar). True when some input
    // produced sound, or when there are no inputs. The mixing thread calls it each period while an
    // output is connected.
    bool Mix(float* out);

    uint64_t GetPrebufferThreshold() const { return prebufferThreshold_; }
    int64_t GetPeriodTicks() const { return periodTicks_; }
    AudioOutputNodeImpl* GetOutput();

    // Samples a channel of an input holds at most: half a second of the format that was current
    // when the first input of the process was made; it stays fixed after that.
    static size_t InputCapacity(const AudioFormat& format);

protected:
    bool Attach(AudioNodeImpl* downstream) override;
    void Detach(AudioNodeImpl* downstream) override;

private:
    void Run();
    bool MixLocked(float* out);

    const AudioFormat* format_;
    uint64_t prebufferThreshold_;
    int64_t periodTicks_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    Spinlock startLock_;
    Spinlock inputLock_;  // the input list; held by the mixing thread while it mixes
    std::vector<std::unique_ptr<AudioMixerInput>> inputs_;
    // The output. The port is called outside the mutex, so that its callback may disconnect the
    // mixer; disconnecting from any other thread waits for a delivery in progress, so the port
    // can go once Detach has returned.
    std::mutex outputMutex_;
    std::condition_variable delivered_;
    AudioOutputNodeImpl* output_ = nullptr;
    bool delivering_ = false;
};

}  // namespace lorimo::platform
