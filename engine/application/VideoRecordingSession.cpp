#include "engine/application/VideoRecordingSession.h"

#include "engine/application/PlatformSetup.h"
#include "engine/render/RenderContext.h"
#include "engine/runtime/Engine.h"
#include "engine/viewer/sound/AudioManager.h"
#include "foundation/Log.h"

namespace lorimo::nimbo {

VideoRecordingSessionBase::~VideoRecordingSessionBase() { Shutdown(); }

platform::AudioGraph* VideoRecordingSessionBase::Graph() const { return GetEngine().GetAudioGraph(); }

void VideoRecordingSessionBase::DestroyRecorderPort() {
    if (!recorderPort_) return;
    platform::AudioGraph* graph = Graph();
    if (graph) {
        if (mixer_) graph->Disconnect(mixer_, recorderPort_);
        graph->DestroyNode(recorderPort_);
    }
    recorderPort_ = nullptr;
}

void VideoRecordingSessionBase::SetRecorder(IVideoRecorder* recorder) {
    recorder_ = recorder;
    DestroyRecorderPort();
    platform::AudioGraph* graph = Graph();
    if (!recorder || !graph) return;
    if (AudioPort* port = recorder->GetAudioPort()) recorderPort_ = graph->CreateOutputNode(port);
    if (recorderPort_ && mixer_) graph->Connect(mixer_, recorderPort_);
}

void VideoRecordingSessionBase::Start() {
    if (state_ != kStopped) {
        Log(LOG_WARN, kLogChannel, "VideoRecordingSessionBase::Start(): recording is already started");
        return;
    }
    if (platform::AudioGraph* graph = Graph()) {
        // Without a microphone the engine's own sounds are still recorded.
        microphone_ = graph->CreateInputDeviceNode(microphoneDevice_);
        if (microphone_ && audioManager_) audioManager_->AddSource(microphone_, false);
        mixer_ = graph->CreateMixerNode();
        if (mixer_ && recorderPort_) graph->Connect(mixer_, recorderPort_);
        if (audioManager_) audioManager_->SetRecordingNode(mixer_);
    }
    state_ = kRecording;
}

void VideoRecordingSessionBase::Stop() {
    if (state_ == kStopped) {
        Log(LOG_WARN, kLogChannel, "VideoRecordingSessionBase::Stop(): recording is already stopped");
        return;
    }
    if (audioManager_) audioManager_->SetRecordingNode(nullptr);
    platform::AudioGraph* graph = Graph();
    if (mixer_ && graph) {
        if (recorderPort_) graph->Disconnect(mixer_, recorderPort_);
        graph->DestroyNode(mixer_);
    }
    mixer_ = nullptr;
    if (microphone_) {
        if (audioManager_) audioManager_->RemoveSource(microphone_);
        if (graph) graph->DestroyNode(microphone_);
        microphone_ = nullptr;
    }
    state_ = kStopped;
}

void VideoRecordingSessionBase::Pause() {
    if (state_ != kRecording) {
        Log(LOG_WARN, kLogChannel, "VideoRecordingSessionBase::Pause(): recording is not started");
        return;
    }
    if (audioManager_) audioManager_->SetRecordingNode(nullptr);
    state_ = kPaused;
}

void VideoRecordingSessionBase::Resume() {
    if (state_ != kPaused) {
        Log(LOG_WARN, kLogChannel, "VideoRecordingSessionBase::Resume(): recording is not paused");
        return;
    }
    if (audioManager_) audioManager_->SetRecordingNode(mixer_);
    state_ = kRecording;
}

void VideoRecordingSessionBase::Shutdown() {
    recorder_ = nullptr;
    DestroyRecorderPort();
    if (audioManager_) audioManager_->SetRecordingNode(nullptr);
    platform::AudioGraph* graph = Graph();
    if (mixer_ && graph) graph->DestroyNode(mixer_);
    mixer_ = nullptr;
    if (microphone_) {
        if (audioManager_) audioManager_->RemoveSource(microphone_);
        if (graph) graph->DestroyNode(microphone_);
        microphone_ = nullptr;
    }
    audioManager_ = nullptr;
}

void VideoRecordingSessionBase::Setup(int32_t width, int32_t height, common::AudioManager* audioManager) {
    width_ = width;
    height_ = height;
    audioManager_ = audioManager;
}

void VideoRecordingSessionBase::Resize(int32_t width, int32_t height) {
    if (width == width_ && height == height_) return;
    common::AudioManager* audioManager = audioManager_;
    Shutdown();
    Setup(width, height, audioManager);
}

AudioFormat VideoRecordingSessionBase::GetAudioFormat() {
    platform::AudioGraph* graph = Graph();
    return graph ? graph->GetFormat() : AudioFormat{};
}

void VideoRecordingSessionBase::AddFrame(render::IRenderContext& context, const IntRect&, int64_t time) {
    if (!IsEnabled() || !recorder_) return;
    VideoPort* port = recorder_->GetVideoPort();
    if (!port) return;
    const TSize<int> size = context.GetSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The recorder copies the picture on the graphics device during the call, before anything
    // draws into the context again. Without a device texture behind the context the frame
    // carries none and the recorder skips it.
    SendTextureFrame(*port, context.GetFramebufferTexture(), time);
}

}  // namespace lorimo::nimbo
