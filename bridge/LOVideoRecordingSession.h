#pragma once
// Recording through the bridge: the application's recorder starts, pauses, resumes and stops the
// engine's recording session and receives every composited frame as a BGRA pixel buffer that it
// supplies itself, and the mixed sound as 50 ms sample buffers.
//
// Frames: the engine hands each composited frame to the recorder's video port as a texture; the
// recorder copies it on the graphics device and reads it back behind a fence (one read-back of
// 1920 x 1080 per frame, not zero-copy), and the buffers reach the delegate once per frame tick,
// after rendering, only when their copy has completed. Sound arrives on the audio mixer's thread.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/application/VideoRecordingSession.h"
#include "engine/platform/linux/gl/TextureReadBack.h"
#include "engine/runtime/MediaFrame.h"

namespace lorimo::platform {
class PixelBuffer;
}

namespace lorimo::bridge {

// A time as value / timescale seconds.
struct LOTime {
    int64_t value = 0;
    int32_t timescale = 0;
    bool operator==(const LOTime&) const = default;
};

// One buffer of mixed sound: 32-bit float samples, planar (all of channel 0, then channel 1),
// as the audio graph's mixer delivers them.
struct LOAudioSampleBuffer {
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
    int32_t frameCount = 0;  // samples per channel
    std::vector<float> samples;
    LOTime presentationTime;  // host-clock ticks
};

// The recorder's side of the hand-over (the application's recorder, and the session wrapper).
class LOHostFrameCaptureDelegate {
public:
    virtual ~LOHostFrameCaptureDelegate() = default;
    // A new BGRA pixel buffer of 1920 x 1080 with one reference for the caller, or null.
    virtual platform::PixelBuffer* allocateVideoFrame() = 0;
    // One composited frame (main thread); retain the buffer to keep it.
    virtual void onCaptureVideoFrame(platform::PixelBuffer* buffer, uint64_t timeStamp) = 0;
    // One buffer of mixed sound (the audio mixer's thread).
    virtual void onCaptureAudioFrame(const std::shared_ptr<const LOAudioSampleBuffer>& buffer) = 0;
};

// Main thread.
class LOVideoRecordingSessionProtocol {
public:
    virtual ~LOVideoRecordingSessionProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isEnabled() = 0;
    virtual bool isPaused() = 0;
    virtual bool isStopped() = 0;
    // Sizes outside 32-bit integers are refused.
    virtual void setSize(int64_t width, int64_t height) = 0;
    // The host clock now, in the timescale of the frames' and sound's timestamps.
    virtual LOTime sourceTime() = 0;
    virtual int32_t timescale() = 0;
    virtual std::shared_ptr<LOHostFrameCaptureDelegate> delegate() = 0;
    virtual void setDelegate(std::weak_ptr<LOHostFrameCaptureDelegate> delegate) = 0;
};

class LOVideoRecordingSession;

// The engine's host recorder: its ports take frames and sound, FlushFrames hands them over.
class LOVideoRecorderImpl final : public nimbo::IVideoRecorder {
public:
    static constexpr int32_t kWidth = 1920;
    static constexpr int32_t kHeight = 1080;
    // How long a flush waits for a frame's copy before leaving it for the next flush.
    static constexpr uint64_t kCopyWaitNs = 1'000'000'000;

    LOVideoRecorderImpl(std::weak_ptr<LOVideoRecordingSession> session, int32_t width, int32_t height,
                        const AudioFormat& audioFormat);
    ~LOVideoRecorderImpl() override;

    VideoPort* GetVideoPort() override { return &videoPort_; }
    AudioPort* GetAudioPort() override { return &audioPort_; }
    void FlushFrames() override;

    // Whether the sound format can be delivered (planar 32-bit float with consistent sizes).
    bool HasAudioFormat() const { return audioFormatValid_; }
    size_t GetQueuedFrameCount() const { return frames_.size(); }

private:
    class VideoRecorderPort final : public VideoPort {
    public:
        VideoRecorderPort(LOVideoRecorderImpl& recorder, int32_t width, int32_t height);
        int PortQuery() override { return 0; }
        void OnVideoFrame(IMediaFrame* frame) override { recorder_.OnVideoFrame(frame); }

    private:
        LOVideoRecorderImpl& recorder_;
    };
    class AudioRecorderPort final : public AudioPort {
    public:
        AudioRecorderPort(LOVideoRecorderImpl& recorder, const AudioFormat& format);
        int PortQuery() override { return 0; }
        void OnAudioFrame(IMediaFrame* frame) override { recorder_.OnAudioFrame(frame); }

    private:
        LOVideoRecorderImpl& recorder_;
    };

    void OnVideoFrame(IMediaFrame* frame);
    void OnAudioFrame(IMediaFrame* frame);

    VideoRecorderPort videoPort_;
    AudioRecorderPort audioPort_;
    std::weak_ptr<LOVideoRecordingSession> session_;
    // Main thread: (timestamp, pixel buffer) in arrival order, one pending read-back each.
    std::deque<std::pair<uint64_t, platform::PixelBuffer*>> frames_;
    platform::TextureReadBack readBack_;
    const AudioFormat audioFormat_;
    const bool audioFormatValid_;
};

class LOVideoRecordingSession final : public LOVideoRecordingSessionProtocol,
                                      public LOHostFrameCaptureDelegate,
                                      public std::enable_shared_from_this<LOVideoRecordingSession> {
public:
    // initWithVideoRecordingSession:. Gives the engine session a recorder for 1920 x 1080.
    static std::shared_ptr<LOVideoRecordingSession> create(nimbo::IVideoRecordingSession* session);
    ~LOVideoRecordingSession() override;

    void start() override;
    void stop() override;
    void pause() override;
    void resume() override;
    bool isEnabled() override;
    bool isPaused() override;
    bool isStopped() override;
    void setSize(int64_t width, int64_t height) override;
    LOTime sourceTime() override;
    int32_t timescale() override;
    std::shared_ptr<LOHostFrameCaptureDelegate> delegate() override;
    void setDelegate(std::weak_ptr<LOHostFrameCaptureDelegate> delegate) override;

    // Forwarded to the delegate (nothing, or null, without one).
    platform::PixelBuffer* allocateVideoFrame() override;
    void onCaptureVideoFrame(platform::PixelBuffer* buffer, uint64_t timeStamp) override;
    void onCaptureAudioFrame(const std::shared_ptr<const LOAudioSampleBuffer>& buffer) override;

    // Clears the delegate, takes the recorder away from the engine session, then frees it; every
    // query answers false afterwards and every command does nothing.
    void reset();
    LOVideoRecorderImpl* recorder() const { return videoRecorder_.get(); }

private:
    explicit LOVideoRecordingSession(nimbo::IVideoRecordingSession* session) : videoRecordingSession_(session) {}

    nimbo::IVideoRecordingSession* videoRecordingSession_;
    std::unique_ptr<LOVideoRecorderImpl> videoRecorder_;
    // Read on the audio thread too.
    std::mutex delegateMutex_;
    std::weak_ptr<LOHostFrameCaptureDelegate> delegate_;
};

// The engine's graphics context that application code shares textures with (the screen capture
// and web-content streams make their textures in a context shared with it).
struct LOEngineGLContext {
    void* display = nullptr;  // EGLDisplay
    void* context = nullptr;  // EGLContext; null while the device is not initialised
};
LOEngineGLContext LOEngineMetalDevice();

}  // namespace lorimo::bridge
