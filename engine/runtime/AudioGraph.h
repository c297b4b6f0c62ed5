#pragma once
// The engine's audio graph: nodes that produce sound (microphones, videos), mixers that sum them
// on their own thread into 50 ms periods, and output nodes that hand each period to an AudioPort.
// The graph owns the nodes it creates and gives out `AudioNode` handles; every graph operation,
// and every node's connection, creation and destruction, runs on the main thread.
//
// A node keeps track of what it is connected to, so that destroying it (through the graph or, for
// nodes the graph does not own, by deleting it) first disconnects it on both sides: no producer
// is left writing into a freed mixer input and no mixer delivers to a freed output.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/MediaFrame.h"

namespace lorimo::platform {

enum class AudioNodeType : int32_t {
    InputDevice = 0,
    OutputDevice = 1,
    Output = 2,
    Decoder = 3,
    Mixer = 4,
    Delay = 5,
};

class AudioNodeImpl;

// What callers hold: one pointer back to the node that embeds it. Null stands for no node.
struct AudioNode {
    AudioNodeImpl* node = nullptr;
};

class AudioNodeImpl {
public:
    AudioNodeImpl(const AudioNodeImpl&) = delete;
    AudioNodeImpl& operator=(const AudioNodeImpl&) = delete;
    virtual ~AudioNodeImpl();

    AudioNodeType GetType() const { return type_; }
    AudioNode* GetHandle() { return &handle_; }
    static AudioNodeImpl* FromHandle(AudioNode* handle) { return handle ? handle->node : nullptr; }

    // Sends this node's sound to `downstream`. False, and nothing changed, when this kind of node
    // does not feed that kind.
    bool Connect(AudioNodeImpl* downstream);
    // Undoes a connection to `downstream`.
    void Disconnect(AudioNodeImpl* downstream);
    // Every connection this node takes part in, upstream and downstream, undone.
    void DisconnectAll();

    const std::vector<AudioNodeImpl*>& GetDownstreamNodes() const { return downstream_; }

protected:
    explicit AudioNodeImpl(AudioNodeType type);

    // The node's own side of a connection; decided by the downstream node's kind alone.
    virtual bool Attach(AudioNodeImpl* downstream) = 0;
    virtual void Detach(AudioNodeImpl* downstream) = 0;

private:
    AudioNodeType type_;
    AudioNode handle_;
    std::vector<AudioNodeImpl*> downstream_;
    std::vector<AudioNodeImpl*> upstream_;
};

// (unique id, display name) of one sound input device.
using AudioInputDeviceList = std::vector<std::pair<std::string, std::string>>;

// The one audio graph. Its format is 32-bit float planar PCM, 48000 Hz, 2 channels, 2400 samples
// (50 ms) a frame. The graph that the platform installs implements every operation; the defaults
// stand for a graph without sound.
class AudioGraph {
public:
    // Creates the output device node (replacing an earlier one) and sets the graph format.
    virtual bool Init() = 0;
    // Destroys the output device node; the format and the other nodes stay.
    virtual void Shutdown() = 0;

    virtual const AudioFormat& GetFormat() const;
    // Null before Init.
    virtual AudioNode* GetOutputDeviceNode() { return nullptr; }
    // The empty id selects the default input device. Null when capture cannot start.
    virtual AudioNode* CreateInputDeviceNode(const std::string& deviceId) {
        (void)deviceId;
        return nullptr;
    }
    AudioNode* CreateInputDeviceNode() { return CreateInputDeviceNode(std::string()); }
    virtual AudioInputDeviceList ListInputDevices() { return {}; }
    // A mixer on the graph format; its thread starts at once.
    virtual AudioNode* CreateMixerNode() { return nullptr; }
    virtual AudioNode* CreateDelayNode(uint32_t value) {
        (void)value;
        return nullptr;
    }
    // The port is not owned: the caller keeps it alive while the node is connected.
    virtual AudioNode* CreateOutputNode(AudioPort* port) {
        (void)port;
        return nullptr;
    }
    // Destroys a node the graph created; any other handle (null, the output device node, a node of
    // another graph) changes nothing.
    virtual void DestroyNode(AudioNode* node) { (void)node; }
    // Both handles must refer to live nodes.
    virtual bool Connect(AudioNode* source, AudioNode* downstream);
    virtual void Disconnect(AudioNode* source, AudioNode* downstream);

protected:
    ~AudioGraph() = default;
};

// The process-wide audio graph (created on first use by its provider).
void SetAudioGraphProvider(std::function<AudioGraph*()> provider);
AudioGraph* GetInstalledAudioGraph();

}  // namespace lorimo::platform
