#include "engine/runtime/VideoRecorder.h"

#include <algorithm>
#include <cstring>

#include "engine/runtime/Engine.h"
#include "foundation/Clock.h"

namespace lorimo {
namespace {

std::function<std::unique_ptr<VideoEncoder>()>& EncoderFactory() {
    static std::function<std::unique_ptr<VideoEncoder>()> factory;
    return factory;
}

constexpr int32_t kMaxAudioRate = 48000;

}  // namespace

void SetVideoEncoderFactory(std::function<std::unique_ptr<VideoEncoder>()> factory) {
    EncoderFactory() = std::move(factory);
}

std::unique_ptr<VideoEncoder> CreateVideoEncoder() {
    return EncoderFactory() ? EncoderFactory()() : nullptr;
}

VideoRecorder::VideoRecorder() : encoder_(CreateVideoEncoder()) {
    if (!encoder_) {
        state_.store(VideoRecordingFailed);
        notifiedState_ = VideoRecordingFailed;
        return;
    }
    encoder_->SetErrorCallback([this](VideoRecordingError error) { SetError(error); });
}

VideoRecorder::VideoRecorder(platform::AudioGraph* graph) : VideoRecorder() {
    graph_ = graph;
    graphGiven_ = true;
}

VideoRecorder::~VideoRecorder() {
    const int32_t state = state_.load();
    if (state == VideoRecordingRecording && HasAudio() && mixerNode_ && outputNode_)
        Graph()->Disconnect(mixerNode_, outputNode_);
    if (state == VideoRecordingRecording || state == VideoRecordingPaused || state == VideoRecordingStopping) {
        encoder_->Finish();
        SetState(VideoRecordingIdle);
        TearDownAudioNodes();
    }
    if (graph_ && mixerNode_) graph_->DestroyNode(mixerNode_);
    mixerNode_ = nullptr;
    encoder_.reset();
}

platform::AudioGraph* VideoRecorder::Graph() {
    if (!graphGiven_) graph_ = GetEngine().GetAudioGraph();
    return graph_;
}

void VideoRecorder::SetState(int32_t state) {
    state_.store(state);
    if (state == notifiedState_) return;
    notifiedState_ = state;
    if (listener_) listener_->OnStateChanged(state);
}

void VideoRecorder::SetError(const VideoRecordingError& error) {
    {
        std::lock_guard<std::mutex> guard(errorMutex_);
        error_ = error;
    }
    if (listener_) listener_->OnError(error);
}

VideoRecordingError VideoRecorder::GetError() {
    std::lock_guard<std::mutex> guard(errorMutex_);
    return error_;
}

bool VideoRecorder::IsActive() {
    const int32_t state = state_.load();
    return state == VideoRecordingRecording || state == VideoRecordingPaused || state == VideoRecordingStopping;
}

void VideoRecorder::Start(const Path& output, const VideoRecordingSettings& settings) {
    const int32_t state = state_.load();
    if (state != VideoRecordingIdle && state != VideoRecordingFailed) return;
    if (!encoder_) {
        SetError({1, "current platform not supported"});
        SetState(VideoRecordingFailed);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(errorMutex_);
        error_ = {};
    }
    output_ = output;
    settings_ = settings;
    stats_ = {};
    startTicks_.store(0);
    pausedTicks_.store(0);
    dueTicks_ = 0;
    lastVideoTimestamp_ = 0;
    firstAudioStamp_ = 0;
    muted_.store(settings.muted);

    bool valid = true;
    if (settings.width < 1) {
        SetError({1, "width must be > 0"});
        valid = false;
    }
    if (settings.height < 1) {
        SetError({1, "height must be > 0"});
        valid = false;
    }
    if (!valid) {
        SetState(VideoRecordingFailed);
        return;
    }

    platform::AudioGraph* graph = Graph();
    graphFormat_ = graph ? graph->GetFormat() : AudioFormat{};
    audioFormat_ = graphFormat_;
    if (audioFormat_.sampleRate > kMaxAudioRate) {
        const float f = float(audioFormat_.sampleRate) / float(kMaxAudioRate);
        audioFormat_.sampleRate = kMaxAudioRate;
        audioFormat_.samplesPerFrame = int32_t(float(audioFormat_.samplesPerFrame) / f);
        audioFormat_.bytesPerFrame = int32_t(float(audioFormat_.bytesPerFrame) / f);
    }

    // A recording that takes no sound gets a movie without a sound track.
    encoder_->Start(output_, 0, GetMachTimebase(), settings_, HasAudio() ? audioFormat_ : AudioFormat{});
    if (GetError().code != 0) {
        SetState(VideoRecordingFailed);
        return;
    }
    SetState(settings.startPaused ? VideoRecordingPaused : VideoRecordingRecording);

    if (HasAudio() && graph) {
        outputNode_ = graph->CreateOutputNode(this);
        if (!mixerNode_) mixerNode_ = graph->CreateMixerNode();
        if (settings_.recordMicrophone) {
            inputNode_ = graph->CreateInputDeviceNode(settings_.audioDeviceId);
            if (inputNode_ && mixerNode_) graph->Connect(inputNode_, mixerNode_);
        }
        if (!settings_.startPaused && mixerNode_ && outputNode_) graph->Connect(mixerNode_, outputNode_);
    }
}

void VideoRecorder::Stop() {
    const int32_t state = state_.load();
    if (state != VideoRecordingRecording && state != VideoRecordingPaused) return;
    if (state == VideoRecordingRecording && HasAudio() && mixerNode_ && outputNode_)
        Graph()->Disconnect(mixerNode_, outputNode_);
    SetState(VideoRecordingStopping);
}

void VideoRecorder::Pause() {
    if (state_.load() != VideoRecordingRecording) return;
    SetState(VideoRecordingPaused);
    if (HasAudio() && mixerNode_ && outputNode_) Graph()->Disconnect(mixerNode_, outputNode_);
}

void VideoRecorder::Resume() {
    if (state_.load() != VideoRecordingPaused) return;
    SetState(VideoRecordingRecording);
    if (HasAudio() && mixerNode_ && outputNode_) Graph()->Connect(mixerNode_, outputNode_);
}

platform::AudioInputDeviceList VideoRecorder::GetAudioInputDevices() {
    platform::AudioGraph* graph = Graph();
    return graph ? graph->ListInputDevices() : platform::AudioInputDeviceList{};
}

void VideoRecorder::SetAudioInputDevice(const std::string& deviceId) {
    if (!settings_.recordMicrophone || deviceId == settings_.audioDeviceId) return;
    settings_.audioDeviceId = deviceId;
    platform::AudioGraph* graph = Graph();
    if (!graph) return;
    if (inputNode_) {
        if (mixerNode_) graph->Disconnect(inputNode_, mixerNode_);
        graph->DestroyNode(inputNode_);
    }
    inputNode_ = graph->CreateInputDeviceNode(deviceId);
    if (inputNode_ && mixerNode_) graph->Connect(inputNode_, mixerNode_);
}

void VideoRecorder::TearDownAudioNodes() {
    platform::AudioGraph* graph = Graph();
    if (!HasAudio() || !graph) return;
    if (settings_.recordMicrophone && inputNode_) {
        if (mixerNode_) graph->Disconnect(inputNode_, mixerNode_);
        graph->DestroyNode(inputNode_);
    }
    inputNode_ = nullptr;
    if (outputNode_) graph->DestroyNode(outputNode_);
    outputNode_ = nullptr;
    if (!settings_.mixAudio && mixerNode_) {
        graph->DestroyNode(mixerNode_);
        mixerNode_ = nullptr;
    }
}

void VideoRecorder::DrainEncoder() {
    const int32_t state = state_.load();
    if (encoder_ && state != VideoRecordingIdle && state != VideoRecordingFailed) encoder_->DrainPendingFrames();
}

int32_t VideoRecorder::DueFrames(int64_t nowTicks) const {
    const int32_t state = state_.load();
    if (state == VideoRecordingIdle || state == VideoRecordingFailed) return 0;
    const int64_t start = startTicks_.load();
    if (start == 0) return 1;
    if (settings_.frameRate < 1) return 0;
    const int64_t period = GetMachTimebase() / settings_.frameRate;
    const int64_t elapsed = nowTicks - start;
    if (period <= 0 || elapsed < dueTicks_) return 0;
    return int32_t((elapsed - dueTicks_) / period + 1);
}

int32_t VideoRecorder::CountDueFrames(double timeSeconds) {
    return DueFrames(int64_t(double(GetMachTimebase()) * timeSeconds));
}

void VideoRecorder::OnVideoFrame(platform::GPUTexture* texture, double timeSeconds) {
    int32_t state = state_.load();
    if (state == VideoRecordingFailed) return;
    const int64_t T = GetMachTimebase();
    const int64_t period = settings_.frameRate > 0 ? T / settings_.frameRate : 0;
    const int64_t now = int64_t(double(T) * timeSeconds);

    if (state == VideoRecordingStopping && encoder_->GetPendingFrameCount() == 0) {
        // The listener hears Idle only once the file is complete; a file that could not be
        // completed is a failed recording.
        const bool complete = encoder_->Finish();
        SetState(complete ? VideoRecordingIdle : VideoRecordingFailed);
        TearDownAudioNodes();
        state = state_.load();
    }

    int64_t rel = now - startTicks_.load();
    if (state == VideoRecordingRecording || state == VideoRecordingPaused) {
        if (startTicks_.load() == 0) {
            startTicks_.store(rel);
            rel = 0;
        }
        if (state == VideoRecordingRecording && stats_.framesWritten == 0) {
            // Until the first picture is written the movie's start follows the current time.
            pausedTicks_.store(0);
            startTicks_.store(now);
            dueTicks_ = 0;
            rel = 0;
        }
    }

    DrainEncoder();

    const int32_t due = DueFrames(now);
    dueTicks_ += int64_t(due) * period;
    if (state == VideoRecordingPaused) {
        pausedTicks_.fetch_add(int64_t(due) * period);
    } else if (state == VideoRecordingRecording && due > 0) {
        if (encoder_->GetPendingFrameCount() < settings_.maxPendingFrames) {
            const int64_t timestamp = rel - pausedTicks_.load();
            if (settings_.recordVideo) {
                encoder_->AddVideoFrame(texture, timestamp);
                stats_.framesWritten += 1;
            }
            lastVideoTimestamp_ = timestamp;
        } else {
            stats_.droppedFrames += 1;
        }
    }
    stats_.pendingFrames = encoder_->GetPendingFrameCount();

    if (startTicks_.load() == 0) {
        stats_.duration = 0;
        stats_.averageFrameRate = 0;
    } else if (state != VideoRecordingStopping) {
        stats_.duration = double(lastVideoTimestamp_) / double(T);
        if (stats_.duration > 0 && settings_.recordVideo)
            stats_.averageFrameRate = float(double(stats_.framesWritten - 1) / stats_.duration);
    }
}

void VideoRecorder::OnAudioFrame(IMediaFrame* frame) {
    // Mixer thread. The state is published after the settings and the format, so these are
    // stable while the state says Recording.
    const int64_t start = startTicks_.load();
    if (start == 0 || state_.load() != VideoRecordingRecording || !HasAudio() || !encoder_) return;
    // The same origin as the pictures: the first written picture, less the time spent paused.
    // Without pictures the start follows the clock, so the sound counts from its first frame.
    int64_t origin = start;
    if (!settings_.recordVideo) {
        if (firstAudioStamp_ == 0) firstAudioStamp_ = frame->GetTimestamp();
        origin = firstAudioStamp_;
    }
    const int64_t rel = frame->GetTimestamp() - origin - pausedTicks_.load();
    if (rel < 1) return;

    const AudioFormat& graphFormat = graphFormat_;
    if (muted_.load() && graphFormat.bytesPerFrame > 3) {
        if (void* bytes = frame->Lock()) {
            std::memset(bytes, 0, size_t(graphFormat.bytesPerFrame) & ~size_t(3));
            frame->Unlock();
        }
    }
    if (graphFormat.sampleRate > kMaxAudioRate) {
        const float f = float(graphFormat.sampleRate) / float(kMaxAudioRate);
        if (auto* samples = static_cast<float*>(frame->Lock())) {
            const int32_t n = graphFormat.bytesPerFrame / 4;
            const int32_t h = int32_t(float(n) / f);
            for (int32_t i = 0; i < h; ++i) samples[i] = samples[std::min(n - 1, int32_t(float(i) * f))];
            for (int32_t i = h; i < n; ++i) samples[i] = 0;
            frame->Unlock();
        }
    }
    frame->SetTimestamp(rel);
    encoder_->AddAudioSamples(frame);
}

}  // namespace lorimo
