#include "engine/platform/linux/audio/PulseAudio.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

#include "foundation/Log.h"

namespace lorimo::platform {
namespace {

constexpr const char* kClientName = "Lorimo Video";

void SignalLoop(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }

}  // namespace

PulseConnection::~PulseConnection() { Disconnect(); }

bool PulseConnection::Connect(const char* threadName, std::string& error) {
    Disconnect();
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        error = "cannot create the sound server connection";
        return false;
    }
    pa_threaded_mainloop_set_name(loop_, threadName);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kClientName);
    if (!context_) {
        error = "cannot create the sound server connection";
        Disconnect();
        return false;
    }
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }, loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
        error = LastError();
        Disconnect();
        return false;
    }
    pa_threaded_mainloop_lock(loop_);
    bool inTime = Wait([&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                                    pa_context_get_state(context_) == PA_CONTEXT_READY; });
    bool ready = pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (!ready) error = inTime ? LastError() : "the sound server does not answer";
    pa_threaded_mainloop_unlock(loop_);
    if (!ready) Disconnect();
    return ready;
}

void PulseConnection::Disconnect() {
    if (loop_) pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

std::string PulseConnection::LastError() const {
    return pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED);
}

void PulseConnection::BeginWait() {
    timedOut_ = false;
    auto expire = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* connection = static_cast<PulseConnection*>(self);
        connection->timedOut_ = true;
        SignalLoop(connection->loop_);
    };
    timer_ = pa_context_rttime_new(context_, pa_rtclock_now() + pa_usec_t(kTimeoutMs) * 1000, expire, this);
}

void PulseConnection::WaitOnce() { pa_threaded_mainloop_wait(loop_); }

void PulseConnection::EndWait() {
    if (timer_) pa_threaded_mainloop_get_api(loop_)->time_free(static_cast<pa_time_event*>(timer_));
    timer_ = nullptr;
}

void PulseConnection::WatchStream(pa_stream* stream) {
    pa_stream_set_state_callback(
        stream, [](pa_stream*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }, loop_);
}

bool PulseConnection::WaitUntilReady(pa_stream* stream) {
    Wait([&] {
        pa_stream_state_t state = pa_stream_get_state(stream);
        return !PA_STREAM_IS_GOOD(state) || state == PA_STREAM_READY;
    });
    return pa_stream_get_state(stream) == PA_STREAM_READY;
}

void PulseConnection::CloseStream(pa_stream*& stream) {
    if (!stream) return;
    pa_threaded_mainloop_lock(loop_);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    pa_threaded_mainloop_unlock(loop_);
}

// ---- capture ----

PulseAudioCaptureDelegate::~PulseAudioCaptureDelegate() { StopCapture(); }

bool PulseAudioCaptureDelegate::StartCapture(const std::string& deviceId) {
    StopCapture();
    std::string error;
    if (!connection_.Connect("LOVAudioInputQ", error)) {
        LogFormat(LOG_ERROR, "Failed to init capture device: \"%s\"", error.c_str());
        return false;
    }
    pa_threaded_mainloop* loop = connection_.Loop();
    pa_context* context = connection_.Context();
    pa_threaded_mainloop_lock(loop);

    // A device that the server does not know is no device: nothing to report.
    struct Lookup {
        pa_threaded_mainloop* loop;
        bool done = false, found = false;
        std::string name;
    } lookup{loop, false, false, {}};
    auto onSource = [](pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* l = static_cast<Lookup*>(data);
        if (eol) {
            l->done = true;
            SignalLoop(l->loop);
        } else if (info) {
            l->found = true;
            l->name = info->description ? info->description : info->name;
        }
    };
    pa_operation* op = deviceId.empty()
                           ? pa_context_get_source_info_by_name(context, "@DEFAULT_SOURCE@", onSource, &lookup)
                           : pa_context_get_source_info_by_name(context, deviceId.c_str(), onSource, &lookup);
    if (op) {
        connection_.Wait([&] { return lookup.done; });
        pa_operation_unref(op);
    }
    if (!lookup.found) {
        pa_threaded_mainloop_unlock(loop);
        connection_.Disconnect();
        return false;
    }

    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(format_.sampleRate), uint8_t(format_.numChannels)};
    stream_ = pa_stream_new(context, "Microphone", &spec, nullptr);
    bool ready = false;
    if (stream_) {
        connection_.WatchStream(stream_);
        pa_stream_set_read_callback(stream_, &OnRead, this);
        // Small fragments: the mixer takes 50 ms a period and should find them there in time.
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = uint32_t(format_.sampleRate / 100 * format_.numChannels * sizeof(float));
        ready = pa_stream_connect_record(stream_, deviceId.empty() ? nullptr : deviceId.c_str(), &attr,
                                         PA_STREAM_ADJUST_LATENCY) == 0 &&
                connection_.WaitUntilReady(stream_);
    }
    if (!ready) {
        std::string reason = connection_.LastError();
        pa_threaded_mainloop_unlock(loop);
        connection_.CloseStream(stream_);
        connection_.Disconnect();
        LogFormat(LOG_ERROR, "Failed to init capture device: \"%s\"", reason.c_str());
        return false;
    }
    pa_threaded_mainloop_unlock(loop);
    LogFormat(LOG_INFO, "Audio capture device selected: %s", lookup.name.c_str());
    isCaptureOn_ = true;
    return true;
}

void PulseAudioCaptureDelegate::StopCapture() {
    connection_.CloseStream(stream_);
    connection_.Disconnect();
    isCaptureOn_ = false;
}

void PulseAudioCaptureDelegate::OnRead(pa_stream* stream, size_t, void* data) {
    auto* self = static_cast<PulseAudioCaptureDelegate*>(data);
    const void* bytes = nullptr;
    size_t length = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) return;
        // A hole (no bytes) is dropped like a buffer without a data block.
        if (bytes) {
            const size_t channels = size_t(self->format_.numChannels);
            const size_t frames = length / (sizeof(float) * channels);
            if (self->left_.size() < frames) {
                self->left_.resize(frames);
                self->right_.resize(frames);
            }
            const auto* in = static_cast<const float*>(bytes);
            for (size_t i = 0; i < frames; ++i) {
                self->left_[i] = in[i * channels];
                self->right_[i] = in[i * channels + (channels > 1 ? 1 : 0)];
            }
            self->slot_.Push(self->left_.data(), self->right_.data(), frames);
        }
        pa_stream_drop(stream);
    }
}

// ---- playback ----

std::unique_ptr<AudioPlayback> AudioOutputDeviceNode::OpenPlayback(std::string& error) {
    auto playback = std::make_unique<PulseAudioPlayback>(*format_);
    if (!playback->Open(error)) return nullptr;
    return playback;
}

PulseAudioPlayback::~PulseAudioPlayback() { Close(); }

bool PulseAudioPlayback::Open(std::string& error) {
    Close();
    if (!connection_.Connect("lorimo-playback", error)) return false;
    pa_threaded_mainloop* loop = connection_.Loop();
    pa_threaded_mainloop_lock(loop);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(format_.sampleRate), uint8_t(format_.numChannels)};
    stream_ = pa_stream_new(connection_.Context(), "Playback", &spec, nullptr);
    bool ready = false;
    if (stream_) {
        connection_.WatchStream(stream_);
        ready = pa_stream_connect_playback(stream_, nullptr, nullptr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0 &&
                connection_.WaitUntilReady(stream_);
    }
    if (!ready) error = connection_.LastError();
    pa_threaded_mainloop_unlock(loop);
    if (!ready) Close();
    return ready;
}

void PulseAudioPlayback::Close() {
    connection_.CloseStream(stream_);
    connection_.Disconnect();
}

size_t PulseAudioPlayback::Write(const float* left, const float* right, size_t n) {
    if (!stream_) return 0;
    const size_t channels = size_t(format_.numChannels);
    pa_threaded_mainloop_lock(connection_.Loop());
    size_t writable = pa_stream_writable_size(stream_);
    n = std::min(n, writable == size_t(-1) ? 0 : writable / (sizeof(float) * channels));
    if (interleaved_.size() < n * channels) interleaved_.resize(n * channels);
    for (size_t i = 0; i < n; ++i) {
        interleaved_[i * channels] = left[i];
        if (channels > 1) interleaved_[i * channels + 1] = right[i];
    }
    if (n > 0 && pa_stream_write(stream_, interleaved_.data(), n * channels * sizeof(float), nullptr, 0,
                                 PA_SEEK_RELATIVE) < 0)
        n = 0;
    pa_threaded_mainloop_unlock(connection_.Loop());
    return n;
}

AudioInputDeviceList ListPulseInputDevices() {
    AudioInputDeviceList devices;
    PulseConnection connection;
    std::string error;
    if (!connection.Connect("lorimo-pa-list", error)) return devices;
    struct List {
        pa_threaded_mainloop* loop;
        AudioInputDeviceList* devices;
        bool done = false;
    } list{connection.Loop(), &devices};
    pa_threaded_mainloop_lock(connection.Loop());
    pa_operation* op = pa_context_get_source_info_list(
        connection.Context(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* l = static_cast<List*>(data);
            if (eol) {
                l->done = true;
                SignalLoop(l->loop);
            } else if (info && info->monitor_of_sink == PA_INVALID_INDEX) {
                l->devices->emplace_back(info->name, info->description ? info->description : info->name);
            }
        },
        &list);
    if (op) {
        connection.Wait([&] { return list.done; });
        pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(connection.Loop());
    return devices;
}

}  // namespace lorimo::platform
