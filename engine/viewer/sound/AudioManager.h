#pragma once
// Routes the engine's sound sources: every registered source node goes to the audio graph's
// output device (when asked to) and, while a recording runs, also to the recording node (the
// recording's mixer). The manager never owns nodes. Main thread only.

#include <unordered_map>

#include "engine/runtime/AudioGraph.h"

namespace lorimo::common {

class IAudioManager {
public:
    virtual ~IAudioManager() = default;
    virtual void AddSource(platform::AudioNode* node, bool playToOutput) = 0;
    virtual void RemoveSource(platform::AudioNode* node) = 0;
    virtual void SetRecordingNode(platform::AudioNode* node) = 0;
};

class AudioManager final : public IAudioManager {
public:
    AudioManager() = default;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;
    // Frees the map only: sources stay connected (Shutdown disconnects them).
    ~AudioManager() override = default;

    // Takes the output device node of the engine's audio graph (or of `graph` when given); without
    // one it logs an error and works without an output.
    void Init(platform::AudioGraph* graph = nullptr);
    // Disconnects every source from the output and the recording node and forgets everything.
    void Shutdown();

    void AddSource(platform::AudioNode* node, bool playToOutput) override;
    void RemoveSource(platform::AudioNode* node) override;
    void SetRecordingNode(platform::AudioNode* node) override;

    platform::AudioNode* GetOutputNode() const { return output_; }
    platform::AudioNode* GetRecordingNode() const { return recording_; }
    bool HasSource(platform::AudioNode* node) const { return sources_.count(node) != 0; }

private:
    platform::AudioGraph* graph_ = nullptr;
    std::unordered_map<platform::AudioNode*, bool> sources_;
    platform::AudioNode* output_ = nullptr;
    platform::AudioNode* recording_ = nullptr;
};

}  // namespace lorimo::common
