#include "engine/viewer/sound/AudioManager.h"

#include "engine/runtime/Engine.h"
#include "foundation/Log.h"

namespace lorimo::common {

void AudioManager::Init(platform::AudioGraph* graph) {
    graph_ = graph ? graph : GetEngine().GetAudioGraph();
    output_ = graph_ ? graph_->GetOutputDeviceNode() : nullptr;
    if (!output_) Log(LOG_ERROR, kLogChannel, "AudioManager::Init(): failed to create output device node.");
}

void AudioManager::Shutdown() {
    if (graph_) {
        for (const auto& [node, playToOutput] : sources_) {
            if (playToOutput && output_) graph_->Disconnect(node, output_);
            if (recording_) graph_->Disconnect(node, recording_);
        }
    }
    output_ = nullptr;
    sources_.clear();
    recording_ = nullptr;
}

void AudioManager::AddSource(platform::AudioNode* node, bool playToOutput) {
    if (!node) return;
    if (graph_) {
        if (playToOutput && output_) graph_->Connect(node, output_);
        if (recording_) graph_->Connect(node, recording_);
    }
    sources_.emplace(node, playToOutput);  // a known node keeps its first flag
}

void AudioManager::RemoveSource(platform::AudioNode* node) {
    auto it = sources_.find(node);
    if (it == sources_.end()) return;
    if (graph_) {
        if (it->second && output_) graph_->Disconnect(node, output_);
        if (recording_) graph_->Disconnect(node, recording_);
    }
    sources_.erase(it);
}

void AudioManager::SetRecordingNode(platform::AudioNode* node) {
    if (node == recording_) return;
    if (graph_) {
        if (recording_)
            for (const auto& entry : sources_) graph_->Disconnect(entry.first, recording_);
        if (node)
            for (const auto& entry : sources_) graph_->Connect(entry.first, node);
    }
    recording_ = node;
}

}  // namespace lorimo::common
