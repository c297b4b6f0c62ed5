#include "engine/runtime/EngineServices.h"

#include <mutex>

namespace lorimo {

namespace {
struct Hooks {
    std::mutex mutex;
    std::function<IRenderSystem*()> renderSystem;
    std::function<std::unique_ptr<IEngineUIManager>()> uiManager;
    std::function<std::unique_ptr<IVideoPlaybackBackend>()> videoPlayback;
    std::function<platform::AudioGraph*()> audioGraph;
};
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

template <class F>
F Copy(F Hooks::*member) {
    std::lock_guard<std::mutex> guard(GetHooks().mutex);
    return GetHooks().*member;
}
template <class F>
void Store(F Hooks::*member, F value) {
    std::lock_guard<std::mutex> guard(GetHooks().mutex);
    GetHooks().*member = std::move(value);
}
}  // namespace

void SetRenderSystemProvider(std::function<IRenderSystem*()> provider) {
    Store(&Hooks::renderSystem, std::move(provider));
}
IRenderSystem* GetInstalledRenderSystem() {
    auto provider = Copy(&Hooks::renderSystem);
    return provider ? provider() : nullptr;
}

void SetUIManagerFactory(std::function<std::unique_ptr<IEngineUIManager>()> factory) {
    Store(&Hooks::uiManager, std::move(factory));
}
std::unique_ptr<IEngineUIManager> CreateInstalledUIManager() {
    auto factory = Copy(&Hooks::uiManager);
    return factory ? factory() : nullptr;
}

void SetVideoPlaybackBackendFactory(std::function<std::unique_ptr<IVideoPlaybackBackend>()> factory) {
    Store(&Hooks::videoPlayback, std::move(factory));
}
std::unique_ptr<IVideoPlaybackBackend> CreateInstalledVideoPlaybackBackend() {
    auto factory = Copy(&Hooks::videoPlayback);
    return factory ? factory() : nullptr;
}

namespace platform {
void SetAudioGraphProvider(std::function<AudioGraph*()> provider) {
    Store(&Hooks::audioGraph, std::move(provider));
}
AudioGraph* GetInstalledAudioGraph() {
    auto provider = Copy(&Hooks::audioGraph);
    return provider ? provider() : nullptr;
}
}  // namespace platform

}  // namespace lorimo
