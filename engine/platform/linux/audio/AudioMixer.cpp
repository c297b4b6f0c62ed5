#include "engine/platform/linux/audio/AudioMixer.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/platform/linux/audio/AudioNodes.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::platform {

namespace {
// The mixer whose port this thread is calling, if any.
thread_local const AudioMixerNode* tDeliveringMixer = nullptr;
}  // namespace

// ---- queues ----

AudioSampleQueue::AudioSampleQueue(size_t capacity) : slots_(capacity + 1, 0.0f) {}

size_t AudioSampleQueue::FreeSpace() const {
    const size_t size = slots_.size();
    size_t w = write_.load(std::memory_order_relaxed);
    size_t r = read_.load(std::memory_order_acquire);
    return (r + size - w - 1) % size;
}

size_t AudioSampleQueue::Available() const {
    const size_t size = slots_.size();
    size_t w = write_.load(std::memory_order_acquire);
    size_t r = read_.load(std::memory_order_relaxed);
    return (w + size - r) % size;
}

size_t AudioSampleQueue::Push(const float* values, size_t n) {
    const size_t size = slots_.size();
    n = std::min(n, FreeSpace());
    size_t w = write_.load(std::memory_order_relaxed);
    size_t first = std::min(n, size - w);
    std::memcpy(&slots_[w], values, first * sizeof(float));
    std::memcpy(&slots_[0], values + first, (n - first) * sizeof(float));
    write_.store((w + n) % size, std::memory_order_release);
    return n;
}

size_t AudioSampleQueue::PopAdd(float* out, size_t n) {
    const size_t size = slots_.size();
    n = std::min(n, Available());
    size_t r = read_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i) {
        out[i] += slots_[r];
        if (++r == size) r = 0;
    }
    read_.store(r, std::memory_order_release);
    return n;
}

size_t AudioMixerInput::FreeSpace() const { return std::min(left.FreeSpace(), right.FreeSpace()); }
size_t AudioMixerInput::Available() const { return std::min(left.Available(), right.Available()); }

size_t AudioMixerInput::Push(const float* leftSamples, const float* rightSamples, size_t n) {
    n = std::min(n, FreeSpace());
    left.Push(leftSamples, n);
    right.Push(rightSamples, n);
    return n;
}

AudioMixerInput* AudioMixerInputSlot::Exchange(AudioMixerInput* input) {
    std::lock_guard<Spinlock> guard(lock_);
    AudioMixerInput* before = input_;
    input_ = input;
    return before;
}

size_t AudioMixerInputSlot::Push(const float* left, const float* right, size_t n) {
    std::lock_guard<Spinlock> guard(lock_);
    return input_ ? input_->Push(left, right, n) : 0;
}

// ---- mixer ----

size_t AudioMixerNode::InputCapacity(const AudioFormat& format) {
    static const size_t capacity = size_t(double(format.sampleRate) * 0.5);
    return capacity;
}

AudioMixerNode::AudioMixerNode(const AudioFormat* format)
    : AudioNodeImpl(AudioNodeType::Mixer),
      format_(format),
      prebufferThreshold_(uint64_t(float(format->sampleRate) * 0.11f)),
      periodTicks_(format->sampleRate > 0 ? GetMachTimebase() * format->samplesPerFrame / format->sampleRate : 0) {
    Start();
}

AudioMixerNode::~AudioMixerNode() {
    DisconnectAll();
    Stop();
}

void AudioMixerNode::Start() {
    std::lock_guard<Spinlock> guard(startLock_);
    if (running_.load()) return;
    if (thread_.joinable()) thread_.join();
    running_.store(true);
    thread_ = std::thread([this] { Run(); });
    pthread_t handle = thread_.native_handle();
    pthread_setname_np(handle, "lorimo-mixer");
    int policy = 0;
    sched_param param{};
    if (int err = pthread_getschedparam(handle, &policy, &param); err != 0) {
        LogFormat(LOG_ERROR, "AudioMixerNode::Start: Failed to get scheduling param of thread: %d", err);
        return;
    }
    // Real-time scheduling where the system grants it; an ordinary user is usually refused and
    // the mixer then runs at normal priority.
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (int err = pthread_setschedparam(handle, SCHED_FIFO, &param); err != 0)
        LogFormat(LOG_ERROR, "AudioMixerNode::Start: Failed to set scheduling param of thread: %d", err);
}

void AudioMixerNode::Stop() {
    std::lock_guard<Spinlock> guard(startLock_);
    running_.store(false);
    if (thread_.joinable()) thread_.join();
}

AudioMixerInput* AudioMixerNode::AddInput() {
    auto input = std::make_unique<AudioMixerInput>(InputCapacity(*format_));
    AudioMixerInput* raw = input.get();
    std::lock_guard<Spinlock> guard(inputLock_);
    inputs_.push_back(std::move(input));
    return raw;
}

bool AudioMixerNode::RemoveInput(AudioMixerInput* input) {
    std::unique_ptr<AudioMixerInput> removed;
    {
        std::lock_guard<Spinlock> guard(inputLock_);
        auto it = std::find_if(inputs_.begin(), inputs_.end(), [&](const auto& p) { return p.get() == input; });
        if (it == inputs_.end()) return false;
        removed = std::move(*it);
        inputs_.erase(it);
    }
    return true;
}

size_t AudioMixerNode::GetInputCount() {
    std::lock_guard<Spinlock> guard(inputLock_);
    return inputs_.size();
}

AudioOutputNodeImpl* AudioMixerNode::GetOutput() {
    std::lock_guard<std::mutex> guard(outputMutex_);
    return output_;
}

bool AudioMixerNode::Mix(float* out) {
    std::lock_guard<Spinlock> guard(inputLock_);
    return MixLocked(out);
}

bool AudioMixerNode::MixLocked(float* out) {
    std::memset(out, 0, size_t(format_->bytesPerFrame));
    if (inputs_.empty()) return true;
    const size_t period = size_t(format_->samplesPerFrame);
    bool produced = false;
    for (auto& input : inputs_) {
        size_t available = input->Available();
        size_t count = std::min(period, available);
        size_t offset = 0;
        if (!input->started) {
            if (available < prebufferThreshold_) continue;
            input->started = true;
            // The first period of a fresh input ends flush with the period's end.
            offset = period - count;
        }
        if (available > 0) produced = true;
        input->left.PopAdd(out + offset, count);
        input->right.PopAdd(out + period + offset, count);
    }
    return produced;
}

bool AudioMixerNode::Attach(AudioNodeImpl* downstream) {
    if (downstream->GetType() != AudioNodeType::Output) return false;
    std::lock_guard<std::mutex> guard(outputMutex_);
    output_ = static_cast<AudioOutputNodeImpl*>(downstream);
    return true;
}

void AudioMixerNode::Detach(AudioNodeImpl* downstream) {
    if (downstream->GetType() != AudioNodeType::Output) return;
    // Only the output that is connected: taking away another output node must not silence this one.
    std::unique_lock<std::mutex> lock(outputMutex_);
    if (output_ != downstream) return;
    output_ = nullptr;
    // From the port's own callback (the mixing thread) the delivery in progress is this call: the
    // mixer delivers nothing more once it returns. From anywhere else, wait for it to end.
    if (tDeliveringMixer == this) return;
    delivered_.wait(lock, [this] { return !delivering_; });
}

void AudioMixerNode::Run() {
    IMediaFrame* frame = CreateMemoryBufferMediaFrame(format_->bytesPerFrame);
    // Paced on the monotonic clock against an absolute schedule, so the period does not drift.
    const double start = GetMonotonicTimeMs();
    const double periodMs = double(format_->samplesPerFrame) / (double(format_->sampleRate) / 1000.0);
    int64_t ts = -1;
    int64_t n = 0;
    while (running_.load()) {
        double target = start + double(n) * periodMs;
        bool stopped = false;
        while (GetMonotonicTimeMs() < target) {
            timespec nap{0, 100000};
            nanosleep(&nap, nullptr);
            if (!running_.load()) {
                stopped = true;
                break;
            }
        }
        if (stopped) break;
        // A mixer that fell a whole period or more behind (a stalled machine) goes on with the
        // current period instead of running the missed ones back to back; the timestamps keep to
        // the clock.
        int64_t current = int64_t(std::floor((GetMonotonicTimeMs() - start) / periodMs));
        if (current > n) {
            if (ts >= 0) ts += (current - n) * periodTicks_;
            n = current;
        }
        AudioPort* port = nullptr;
        {
            std::lock_guard<std::mutex> outputGuard(outputMutex_);
            if (output_) {
                bool produced;
                {
                    auto* out = static_cast<float*>(frame->Lock());
                    std::lock_guard<Spinlock> guard(inputLock_);
                    produced = MixLocked(out);
                }
                frame->Unlock();
                if (produced || ts >= 0) {
                    if (ts < 0) ts = int64_t(GetMachTime()) - periodTicks_;
                    frame->SetTimestamp(ts);
                    port = output_->GetPort();
                    ts += periodTicks_;
                    delivering_ = port != nullptr;
                }
            }
        }
        if (port) {
            tDeliveringMixer = this;
            port->OnAudioFrame(frame);
            tDeliveringMixer = nullptr;
            {
                std::lock_guard<std::mutex> outputGuard(outputMutex_);
                delivering_ = false;
            }
            delivered_.notify_all();
        }
        ++n;
    }
    frame->Release();
}

// ---- producers ----

AudioInputDeviceNode::~AudioInputDeviceNode() {
    DisconnectAll();
    if (delegate_) delegate_->StopCapture();
}

bool AudioInputDeviceNode::Attach(AudioNodeImpl* downstream) {
    if (downstream->GetType() != AudioNodeType::Mixer) return false;
    AudioMixerInput* input = static_cast<AudioMixerNode*>(downstream)->AddInput();
    delegate_->SetOutputConnection(input);
    return true;
}

void AudioInputDeviceNode::Detach(AudioNodeImpl* downstream) {
    if (downstream->GetType() != AudioNodeType::Mixer) return;
    AudioMixerInput* input = delegate_->SetOutputConnection(nullptr);
    if (!static_cast<AudioMixerNode*>(downstream)->RemoveInput(input))
        LogFormat(LOG_WARN, "AudioInputDeviceNode::Disconnect: downstream node wasn't connected");
}

bool AudioDecoderNode::Attach(AudioNodeImpl* downstream) {
    switch (downstream->GetType()) {
    case AudioNodeType::Mixer:
        tap_->Exchange(static_cast<AudioMixerNode*>(downstream)->AddInput());
        return true;
    case AudioNodeType::OutputDevice:
        if (setMuted_) setMuted_(false);
        return true;
    default:
        return false;
    }
}

void AudioDecoderNode::Detach(AudioNodeImpl* downstream) {
    switch (downstream->GetType()) {
    case AudioNodeType::Mixer:
        static_cast<AudioMixerNode*>(downstream)->RemoveInput(tap_->Exchange(nullptr));
        break;
    case AudioNodeType::OutputDevice:
        if (setMuted_) setMuted_(true);
        break;
    default:
        break;
    }
}

}  // namespace lorimo::platform
