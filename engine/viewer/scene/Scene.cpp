#include "engine/viewer/scene/Scene.h"

namespace lorimo::viewer {

Scene::Scene() {
    fontTable_.max_load_factor(1.0f);
    movedListeners_.max_load_factor(1.0f);
}

void Scene::AddFontClass(const std::string& name, const FontFaceId& face) { fontTable_[name] = face; }

uint32_t Scene::AddMovedListener(MovedListener listener) {
    const uint32_t id = ++listenerIdCounter_;
    movedListeners_[id] = std::move(listener);
    return id;
}

void Scene::RemoveMovedListener(uint32_t id) { movedListeners_.erase(id); }

bool Scene::IsDirty() {
    if (dirty_) return true;
    dirty_ = !(camera_ == lastDrawnCamera_);
    return dirty_;
}

void Scene::MarkClean() {
    lastDrawnCamera_ = camera_;
    dirty_ = false;
}

}  // namespace lorimo::viewer
