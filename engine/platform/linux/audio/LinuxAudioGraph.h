#pragma once
// The audio graph of the Linux platform: mixers on their own threads, PulseAudio for the
// microphone, and the built-in test tone as an input device.

#include <memory>
#include <vector>

#include "engine/platform/linux/audio/AudioNodes.h"
#include "engine/runtime/AudioGraph.h"

namespace lorimo::platform {

class LinuxAudioGraph final : public AudioGraph {
public:
    LinuxAudioGraph() = default;
    ~LinuxAudioGraph();

    bool Init() override;
    void Shutdown() override;
    const AudioFormat& GetFormat() const override { return format_; }
    AudioNode* GetOutputDeviceNode() override;
    AudioNode* CreateInputDeviceNode(const std::string& deviceId) override;
    using AudioGraph::CreateInputDeviceNode;
    AudioInputDeviceList ListInputDevices() override;
    AudioNode* CreateMixerNode() override;
    AudioNode* CreateDelayNode(uint32_t value) override;
    AudioNode* CreateOutputNode(AudioPort* port) override;
    void DestroyNode(AudioNode* node) override;

    size_t GetNodeCount() const { return nodes_.size(); }

private:
    AudioNode* Append(std::unique_ptr<AudioNodeImpl> node);

    std::vector<std::unique_ptr<AudioNodeImpl>> nodes_;
    AudioFormat format_;
    std::unique_ptr<AudioOutputDeviceNode> outputDevice_;
};

// The process's graph: made on first use, kept until exit.
LinuxAudioGraph* GetLinuxAudioGraph();
// Makes it the graph that Engine::InitAudio finds.
void InstallLinuxAudioGraph();

}  // namespace lorimo::platform
