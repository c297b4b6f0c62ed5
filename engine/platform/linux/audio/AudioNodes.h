#pragma once
// The nodes of the audio graph besides the mixer: the output node that hands mixed frames to a
// port, the output device (the speakers), the delay node, and the two producers that feed mixers:
// the input device node (a microphone, or the built-in test tone) and the decoder node (a video's
// sound, pushed by the video player's audio tap).

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/linux/audio/AudioMixer.h"
#include "engine/runtime/AudioGraph.h"

namespace lorimo::platform {

class AudioOutputNodeImpl final : public AudioNodeImpl {
public:
    explicit AudioOutputNodeImpl(AudioPort* port) : AudioNodeImpl(AudioNodeType::Output), port_(port) {}
    ~AudioOutputNodeImpl() override { DisconnectAll(); }
    AudioPort* GetPort() const { return port_; }

protected:
    bool Attach(AudioNodeImpl*) override { return false; }
    void Detach(AudioNodeImpl*) override {}

private:
    AudioPort* port_;
};

// A stream of sound to the speakers.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;
    // Queues n samples of each channel; what the speakers cannot take yet is dropped. Returns the
    // samples queued. One thread at a time.
    virtual size_t Write(const float* left, const float* right, size_t n) = 0;
};

// The speakers. A producer connected to it plays its own sound through a playback stream that
// this node opens for it.
class AudioOutputDeviceNode final : public AudioNodeImpl {
public:
    explicit AudioOutputDeviceNode(const AudioFormat* format)
        : AudioNodeImpl(AudioNodeType::OutputDevice), format_(format) {}
    ~AudioOutputDeviceNode() override { DisconnectAll(); }
    // A new playback stream in the graph format; null, with the reason, without a sound server.
    std::unique_ptr<AudioPlayback> OpenPlayback(std::string& error);

protected:
    bool Attach(AudioNodeImpl*) override { return false; }
    void Detach(AudioNodeImpl*) override {}

private:
    const AudioFormat* format_;
};

// Kept as a kind of its own; it carries no sound anywhere.
class AudioDelayNodeImpl final : public AudioNodeImpl {
public:
    AudioDelayNodeImpl() : AudioNodeImpl(AudioNodeType::Delay) {}
    ~AudioDelayNodeImpl() override { DisconnectAll(); }

protected:
    bool Attach(AudioNodeImpl*) override { return false; }
    void Detach(AudioNodeImpl*) override {}
};

// The capture side of an input device node: captures from one device on its own thread and pushes
// what it gets into the mixer input of its slot.
class AudioCaptureDelegate {
public:
    virtual ~AudioCaptureDelegate() = default;
    // The empty id selects the default device. False when capture cannot start.
    virtual bool StartCapture(const std::string& deviceId) = 0;
    virtual void StopCapture() = 0;
    virtual bool IsCaptureOn() const = 0;
    // Sets the mixer input (or null) and returns the one set before.
    AudioMixerInput* SetOutputConnection(AudioMixerInput* input) { return slot_.Exchange(input); }

protected:
    AudioMixerInputSlot slot_;
};

class AudioInputDeviceNode final : public AudioNodeImpl {
public:
    explicit AudioInputDeviceNode(std::unique_ptr<AudioCaptureDelegate> delegate)
        : AudioNodeImpl(AudioNodeType::InputDevice), delegate_(std::move(delegate)) {}
    ~AudioInputDeviceNode() override;
    AudioCaptureDelegate* GetDelegate() const { return delegate_.get(); }

protected:
    bool Attach(AudioNodeImpl* downstream) override;
    void Detach(AudioNodeImpl* downstream) override;

private:
    std::unique_ptr<AudioCaptureDelegate> delegate_;
};

// A video's sound. The video player makes it (not the graph) and gives it the slot its audio tap
// pushes through and a switch for the player's own sound: connecting the node to the output
// device makes the video audible, disconnecting mutes it again.
class AudioDecoderNode final : public AudioNodeImpl {
public:
    using MuteSwitch = std::function<void(bool muted)>;
    AudioDecoderNode(std::shared_ptr<AudioMixerInputSlot> tap, MuteSwitch setMuted)
        : AudioNodeImpl(AudioNodeType::Decoder), tap_(std::move(tap)), setMuted_(std::move(setMuted)) {}
    ~AudioDecoderNode() override { DisconnectAll(); }
    const std::shared_ptr<AudioMixerInputSlot>& GetTap() const { return tap_; }

protected:
    bool Attach(AudioNodeImpl* downstream) override;
    void Detach(AudioNodeImpl* downstream) override;

private:
    std::shared_ptr<AudioMixerInputSlot> tap_;
    MuteSwitch setMuted_;
};

}  // namespace lorimo::platform
