#include "engine/platform/linux/audio/LinuxAudioGraph.h"

#include <algorithm>

#include "engine/platform/linux/audio/PulseAudio.h"
#include "engine/platform/linux/audio/SineCapture.h"

namespace lorimo::platform {

LinuxAudioGraph::~LinuxAudioGraph() {
    // Mixers are stopped and producers disconnected before anything they point at goes.
    while (!nodes_.empty()) nodes_.pop_back();
    outputDevice_.reset();
}

bool LinuxAudioGraph::Init() {
    outputDevice_ = std::make_unique<AudioOutputDeviceNode>(&format_);
    format_.id = kAudioFormatFloatPCM;
    format_.sampleRate = 48000;
    format_.numChannels = 2;
    format_.samplesPerFrame = 2400;
    format_.bytesPerFrame = 2400 * 2 * int32_t(sizeof(float));
    format_.formatFlags = kAudioFormatFlagPlanar;
    return true;
}

void LinuxAudioGraph::Shutdown() { outputDevice_.reset(); }

AudioNode* LinuxAudioGraph::GetOutputDeviceNode() { return outputDevice_ ? outputDevice_->GetHandle() : nullptr; }

AudioNode* LinuxAudioGraph::Append(std::unique_ptr<AudioNodeImpl> node) {
    nodes_.push_back(std::move(node));
    return nodes_.back()->GetHandle();
}

AudioNode* LinuxAudioGraph::CreateInputDeviceNode(const std::string& deviceId) {
    std::unique_ptr<AudioCaptureDelegate> delegate;
    if (deviceId == kTestToneInputDeviceId)
        delegate = std::make_unique<SineCaptureDelegate>(format_);
    else
        delegate = std::make_unique<PulseAudioCaptureDelegate>(format_);
    if (!delegate->StartCapture(deviceId)) return nullptr;
    return Append(std::make_unique<AudioInputDeviceNode>(std::move(delegate)));
}

AudioInputDeviceList LinuxAudioGraph::ListInputDevices() { return ListPulseInputDevices(); }

AudioNode* LinuxAudioGraph::CreateMixerNode() { return Append(std::make_unique<AudioMixerNode>(&format_)); }

AudioNode* LinuxAudioGraph::CreateDelayNode(uint32_t) { return Append(std::make_unique<AudioDelayNodeImpl>()); }

AudioNode* LinuxAudioGraph::CreateOutputNode(AudioPort* port) {
    return Append(std::make_unique<AudioOutputNodeImpl>(port));
}

void LinuxAudioGraph::DestroyNode(AudioNode* handle) {
    AudioNodeImpl* node = AudioNodeImpl::FromHandle(handle);
    if (!node) return;
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& p) { return p.get() == node; });
    if (it == nodes_.end()) return;
    std::swap(*it, nodes_.back());
    std::unique_ptr<AudioNodeImpl> doomed = std::move(nodes_.back());
    nodes_.pop_back();
    // The node's destructor disconnects it on both sides first.
    doomed.reset();
}

LinuxAudioGraph* GetLinuxAudioGraph() {
    static LinuxAudioGraph graph;
    return &graph;
}

void InstallLinuxAudioGraph() {
    SetAudioGraphProvider([]() -> AudioGraph* { return GetLinuxAudioGraph(); });
}

}  // namespace lorimo::platform
