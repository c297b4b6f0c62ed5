#pragma once
// Records what the engine renders, with the sound of the audio graph, into an MPEG-4 movie. The
// owner hands the recorder one texture per rendered frame; the recorder paces them to a fixed
// frame rate, queues them in the platform's encoder, drops pictures when the encoder falls behind
// and leaves paused time out of the movie.
//
// Times: OnVideoFrame's seconds and the audio graph's frame stamps must come from the same steady
// clock (GetMachTime / GetMachTimebase), because pictures and sound are stamped from one origin,
// the first written picture.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/runtime/AudioGraph.h"
#include "engine/runtime/MediaFrame.h"
#include "foundation/Path.h"

namespace lorimo {

enum class VideoCodec : int32_t { H264 = 0, HEVC = 1 };

struct VideoRecordingSettings {
    int32_t frameRate = 30;
    int32_t maxPendingFrames = 30;
    int32_t videoBitrate = 20000000;
    int32_t audioBitrate = 64000;
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t codec = 0;  // VideoCodec
    std::string audioDeviceId;
    bool recordVideo = true;
    bool mixAudio = true;
    bool recordMicrophone = true;
    bool startPaused = false;
    bool muted = false;
};

enum VideoRecordingState : int32_t {
    VideoRecordingIdle = 0,
    VideoRecordingRecording = 1,
    VideoRecordingPaused = 2,
    VideoRecordingStopping = 3,  // waiting for the encoder's queue to empty
    VideoRecordingFailed = 4,
};

struct VideoRecordingError {
    int32_t code = 0;  // 0 none, 1 setting up, 2 video path, 3 audio path
    std::string message;
};

struct VideoRecordingStats {
    int32_t framesWritten = 0;
    double duration = 0;
    int32_t droppedFrames = 0;
    int32_t pendingFrames = 0;
    float averageFrameRate = 0;
};

class VideoRecorderListener {
public:
    virtual ~VideoRecorderListener() = default;
    virtual void OnStateChanged(int32_t state) = 0;
    virtual void OnError(const VideoRecordingError& error) = 0;
};

class IVideoRecorder {
public:
    virtual void Start(const Path& output, const VideoRecordingSettings& settings) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Mute() = 0;
    virtual void Unmute() = 0;
    virtual bool IsMuted() = 0;
    virtual platform::AudioInputDeviceList GetAudioInputDevices() = 0;
    virtual void SetAudioInputDevice(const std::string& deviceId) = 0;
    virtual int32_t GetState() = 0;
    virtual bool IsActive() = 0;
    virtual VideoRecordingStats GetStats() = 0;
    virtual VideoRecordingError GetError() = 0;
    virtual void SetListener(VideoRecorderListener* listener) = 0;
    virtual ~IVideoRecorder() = default;
};

// The platform's movie encoder. Errors go through the callback (on the thread that met them).
class VideoEncoder {
public:
    using ErrorCallback = std::function<void(VideoRecordingError)>;

    virtual ~VideoEncoder() = default;
    // `startTime` and every timestamp count `timescale` ticks a second.
    virtual void Start(const Path& output, int64_t startTime, int64_t timescale, const VideoRecordingSettings& settings,
                       const AudioFormat& audioFormat) = 0;
    // Writes what is queued and completes the file; false (after an error report) when the file
    // could not be completed.
    virtual bool Finish() = 0;
    // Hands queued pictures whose read-back has completed to the encoder, while it takes them.
    virtual void DrainPendingFrames() = 0;
    // Copies the texture now (on the graphics device) and queues the copy.
    virtual void AddVideoFrame(platform::GPUTexture* texture, int64_t timestamp) = 0;
    // Planar float sound in the format given to Start; the bytes are copied.
    virtual void AddAudioSamples(IMediaFrame* frame) = 0;
    virtual int32_t GetPendingFrameCount() = 0;

    void SetErrorCallback(ErrorCallback callback) { errorCallback_ = std::move(callback); }

protected:
    void ReportError(int32_t code, std::string message) {
        if (errorCallback_) errorCallback_(VideoRecordingError{code, std::move(message)});
    }

private:
    ErrorCallback errorCallback_;
};

// The platform installs its encoder; without one CreateVideoEncoder gives null.
void SetVideoEncoderFactory(std::function<std::unique_ptr<VideoEncoder>()> factory);
std::unique_ptr<VideoEncoder> CreateVideoEncoder();

class VideoRecorder final : public IVideoRecorder, private AudioPort {
public:
    // Takes the audio graph from the engine at Start (the engine's audio must be initialised for
    // sound); a test may give a graph of its own.
    VideoRecorder();
    explicit VideoRecorder(platform::AudioGraph* graph);
    ~VideoRecorder() override;

    void Start(const Path& output, const VideoRecordingSettings& settings) override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void Mute() override { muted_.store(true); }
    void Unmute() override { muted_.store(false); }
    bool IsMuted() override { return muted_.load(); }
    platform::AudioInputDeviceList GetAudioInputDevices() override;
    void SetAudioInputDevice(const std::string& deviceId) override;
    int32_t GetState() override { return state_.load(); }
    bool IsActive() override;
    VideoRecordingStats GetStats() override { return stats_; }
    VideoRecordingError GetError() override;
    void SetListener(VideoRecorderListener* listener) override { listener_ = listener; }

    // Once per rendered frame, with the frame's texture and the time in seconds on the steady clock.
    void OnVideoFrame(platform::GPUTexture* texture, double timeSeconds);
    void DrainEncoder();
    int32_t CountDueFrames(double timeSeconds);
    VideoRecordingSettings GetSettings() { return settings_; }
    platform::AudioNode* GetAudioMixerNode() { return settings_.mixAudio ? mixerNode_ : nullptr; }

private:
    int PortQuery() override { return 0; }
    void OnAudioFrame(IMediaFrame* frame) override;

    platform::AudioGraph* Graph();
    bool HasAudio() const { return settings_.mixAudio || settings_.recordMicrophone; }
    void SetState(int32_t state);
    void SetError(const VideoRecordingError& error);
    void TearDownAudioNodes();
    int32_t DueFrames(int64_t nowTicks) const;

    platform::AudioGraph* graph_ = nullptr;
    bool graphGiven_ = false;
    std::atomic<int32_t> state_{VideoRecordingIdle};
    int32_t notifiedState_ = VideoRecordingIdle;
    VideoRecorderListener* listener_ = nullptr;
    std::unique_ptr<VideoEncoder> encoder_;
    Path output_{PathLocation::DEFAULT};
    VideoRecordingSettings settings_;
    VideoRecordingStats stats_;
    std::mutex errorMutex_;  // the error is also written on the mixer thread
    VideoRecordingError error_;
    AudioFormat graphFormat_;  // the graph's, as the mixer delivers it
    AudioFormat audioFormat_;  // what the encoder writes
    // Ticks of GetMachTime. Start and paused ticks are read on the mixer thread.
    std::atomic<int64_t> startTicks_{0};
    std::atomic<int64_t> pausedTicks_{0};
    int64_t dueTicks_ = 0;
    int64_t lastVideoTimestamp_ = 0;
    int64_t firstAudioStamp_ = 0;  // mixer thread (reset by Start while no sound arrives)
    std::atomic<bool> muted_{false};
    platform::AudioNode* inputNode_ = nullptr;
    platform::AudioNode* mixerNode_ = nullptr;
    platform::AudioNode* outputNode_ = nullptr;
};

}  // namespace lorimo
