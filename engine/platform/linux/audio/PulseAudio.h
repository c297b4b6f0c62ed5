#pragma once
// The sound server side of the audio graph: the microphone as a PulseAudio record stream, and
// the list of input devices. Without a reachable sound server both report nothing usable.

#include <string>
#include <vector>

#include "engine/platform/linux/audio/AudioNodes.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace lorimo::platform {

// A client connection to the sound server, served by a thread of its own.
class PulseConnection {
public:
    PulseConnection() = default;
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connects (never starting a server) within the time-out. False, with the reason, otherwise.
    bool Connect(const char* threadName, std::string& error);
    void Disconnect();

    pa_threaded_mainloop* Loop() const { return loop_; }
    pa_context* Context() const { return context_; }
    // With the loop locked: waits until `done` holds, at most the time-out; false on time-out.
    template <class F>
    bool Wait(F done) {
        BeginWait();
        bool ok = true;
        while (!done()) {
            if (TimedOut()) {
                ok = false;
                break;
            }
            WaitOnce();
        }
        EndWait();
        return ok;
    }
    std::string LastError() const;

    // Streams of this connection. With the loop locked: wake waiters on state changes, and wait
    // until the stream is ready (false when it failed or the time-out passed). CloseStream takes
    // the lock itself, disconnects and frees the stream and sets it to null.
    void WatchStream(pa_stream* stream);
    bool WaitUntilReady(pa_stream* stream);
    void CloseStream(pa_stream*& stream);

    static constexpr int kTimeoutMs = 3000;

private:
    void BeginWait();
    void WaitOnce();
    bool TimedOut() const { return timedOut_; }
    void EndWait();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    void* timer_ = nullptr;
    bool timedOut_ = false;
};

// Records float stereo at the graph's rate from one PulseAudio source and pushes it, de-interleaved,
// into the connected mixer input. Samples arrive on the connection's thread.
class PulseAudioCaptureDelegate final : public AudioCaptureDelegate {
public:
    explicit PulseAudioCaptureDelegate(const AudioFormat& format) : format_(format) {}
    ~PulseAudioCaptureDelegate() override;
    bool StartCapture(const std::string& deviceId) override;
    void StopCapture() override;
    bool IsCaptureOn() const override { return isCaptureOn_; }

private:
    static void OnRead(pa_stream* stream, size_t bytes, void* self);

    AudioFormat format_;
    bool isCaptureOn_ = false;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    std::vector<float> left_, right_;  // the connection's thread only
};

// Plays planar float samples at the graph's rate through the sound server's default output.
class PulseAudioPlayback final : public AudioPlayback {
public:
    explicit PulseAudioPlayback(const AudioFormat& format) : format_(format) {}
    ~PulseAudioPlayback() override;
    bool Open(std::string& error);
    size_t Write(const float* left, const float* right, size_t n) override;

private:
    void Close();

    AudioFormat format_;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    std::vector<float> interleaved_;
};

// The sound server's input devices (sources that are not monitors of an output), in its order.
AudioInputDeviceList ListPulseInputDevices();

}  // namespace lorimo::platform
