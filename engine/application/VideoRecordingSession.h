#pragma once
// The recording session feeds the host's video recorder: every composited output frame goes into
// the recorder's video port while recording, and the microphone and the engine's sounds are mixed
// into its audio port. Stopped, recording and paused; a call out of turn only logs a warning.
// Main thread only; the recorder's audio port is called from the audio graph's mixer thread.

#include <cstdint>
#include <string>

#include "engine/application/AppWindow.h"
#include "engine/runtime/AudioGraph.h"
#include "engine/runtime/MediaFrame.h"

namespace lorimo::common {
class AudioManager;
}

namespace lorimo::nimbo {

// The host's recorder (not the engine's own movie recorder).
class IVideoRecorder {
public:
    virtual ~IVideoRecorder() = default;
    virtual VideoPort* GetVideoPort() = 0;
    virtual AudioPort* GetAudioPort() = 0;
    // Delivers the frames queued since the last call; once per engine frame, after drawing.
    virtual void FlushFrames() = 0;
    virtual void Reserved() {}
};

class IVideoRecordingSession {
public:
    virtual ~IVideoRecordingSession() = default;
    virtual void SetRecorder(IVideoRecorder* recorder) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Resume() = 0;
    virtual void Pause() = 0;
    virtual bool IsEnabled() = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsStopped() = 0;
    virtual void Resize(int32_t width, int32_t height) = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual AudioFormat GetAudioFormat() = 0;
    virtual void Setup(int32_t width, int32_t height, common::AudioManager* audioManager) = 0;
    virtual void Shutdown() = 0;
    // `time` in machine-clock ticks. The frame reaching the recorder is a texture frame over the
    // context's picture (a platform::GPUTexture, top row first), valid during the call only; the
    // content rectangle is not used.
    virtual void AddFrame(render::IRenderContext& context, const IntRect& contentRect, int64_t time) = 0;
};

class VideoRecordingSessionBase : public IVideoRecordingSession {
public:
    enum State : int32_t { kStopped = 0, kRecording = 1, kPaused = 2 };

    ~VideoRecordingSessionBase() override;

    void SetRecorder(IVideoRecorder* recorder) override;
    void Start() override;
    void Stop() override;
    void Resume() override;
    void Pause() override;
    bool IsEnabled() override { return state_ == kRecording; }
    bool IsPaused() override { return state_ == kPaused; }
    bool IsStopped() override { return state_ == kStopped; }
    void Resize(int32_t width, int32_t height) override;
    int32_t GetWidth() override { return width_; }
    int32_t GetHeight() override { return height_; }
    AudioFormat GetAudioFormat() override;
    void Setup(int32_t width, int32_t height, common::AudioManager* audioManager) override;
    void Shutdown() override;
    void AddFrame(render::IRenderContext& context, const IntRect& contentRect, int64_t time) override;

    // The input device recorded as the microphone (empty: the system's default).
    void SetMicrophoneDevice(std::string deviceId) { microphoneDevice_ = std::move(deviceId); }
    State GetState() const { return state_; }
    IVideoRecorder* GetRecorder() const { return recorder_; }
    platform::AudioNode* GetMixerNode() const { return mixer_; }
    platform::AudioNode* GetMicrophoneNode() const { return microphone_; }

protected:
    VideoRecordingSessionBase() = default;

private:
    platform::AudioGraph* Graph() const;
    void DestroyRecorderPort();

    IVideoRecorder* recorder_ = nullptr;
    State state_ = kStopped;
    int32_t width_ = 0;
    int32_t height_ = 0;
    common::AudioManager* audioManager_ = nullptr;
    platform::AudioNode* microphone_ = nullptr;
    platform::AudioNode* mixer_ = nullptr;
    platform::AudioNode* recorderPort_ = nullptr;
    std::string microphoneDevice_;
};

class VideoRecordingSession final : public VideoRecordingSessionBase {
public:
    VideoRecordingSession() = default;
    ~VideoRecordingSession() override = default;
};

}  // namespace lorimo::nimbo
