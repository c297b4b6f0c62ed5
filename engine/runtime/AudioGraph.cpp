#include "engine/runtime/AudioGraph.h"

#include <algorithm>

namespace lorimo::platform {
namespace {
void Erase(std::vector<AudioNodeImpl*>& list, AudioNodeImpl* node) {
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}
}  // namespace

AudioNodeImpl::AudioNodeImpl(AudioNodeType type) : type_(type) { handle_.node = this; }

// Concrete nodes call DisconnectAll in their own destructors, while their Detach still works;
// this one only catches a node that holds no connections by then.
AudioNodeImpl::~AudioNodeImpl() {
    for (AudioNodeImpl* up : upstream_) Erase(up->downstream_, this);
    for (AudioNodeImpl* down : downstream_) Erase(down->upstream_, this);
}

bool AudioNodeImpl::Connect(AudioNodeImpl* downstream) {
    if (!downstream || downstream == this) return false;
    if (!Attach(downstream)) return false;
    if (std::find(downstream_.begin(), downstream_.end(), downstream) == downstream_.end()) {
        downstream_.push_back(downstream);
        downstream->upstream_.push_back(this);
    }
    return true;
}

void AudioNodeImpl::Disconnect(AudioNodeImpl* downstream) {
    if (!downstream) return;
    Detach(downstream);
    Erase(downstream_, downstream);
    Erase(downstream->upstream_, this);
}

void AudioNodeImpl::DisconnectAll() {
    while (!upstream_.empty()) upstream_.back()->Disconnect(this);
    while (!downstream_.empty()) Disconnect(downstream_.back());
}

const AudioFormat& AudioGraph::GetFormat() const {
    static const AudioFormat none;
    return none;
}

bool AudioGraph::Connect(AudioNode* source, AudioNode* downstream) {
    AudioNodeImpl* node = AudioNodeImpl::FromHandle(source);
    return node ? node->Connect(AudioNodeImpl::FromHandle(downstream)) : false;
}

void AudioGraph::Disconnect(AudioNode* source, AudioNode* downstream) {
    if (AudioNodeImpl* node = AudioNodeImpl::FromHandle(source)) node->Disconnect(AudioNodeImpl::FromHandle(downstream));
}

}  // namespace lorimo::platform
