#include "engine/render/scene3d/Scene3DRenderer.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"

namespace lorimo::render {

CorvinRenderer::~CorvinRenderer() = default;

void CorvinRenderer::Init(RenderSystem* system) {
    system_ = system;
    settings_ = system ? &system->GetSettings() : nullptr;
}

void CorvinRenderer::Shutdown() {
    system_ = nullptr;
    settings_ = nullptr;
}

Scene3D* CorvinRenderer::CreateScene3D() {
    scenes_.push_back(std::make_unique<Scene3D>(system_ ? system_->GetRenderImageCache() : nullptr));
    return scenes_.back().get();
}

void CorvinRenderer::DestroyScene3D(Scene3D* scene) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
    if (it == scenes_.end()) return;
    it->reset();
    if (it != scenes_.end() - 1) *it = std::move(scenes_.back());
    scenes_.pop_back();
}

}  // namespace lorimo::render
