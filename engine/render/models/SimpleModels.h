#pragma once
// The render models that hold no GPU data of their own: the UI model (an immediate-mode mesh
// its owner refills every frame) and the loading proxy (bounds and a load function standing in
// for content that is not loaded yet).

#include <functional>

#include "engine/render/models/RenderModel.h"
#include "engine/runtime/RenderServices.h"

namespace lorimo::render {

// A UI model is both a render model and the engine's UIModel that its owner fills.
class UIModelImpl final : public RenderModelImpl, public lorimo::UIModel {
public:
    explicit UIModelImpl(void* defaultTexture) : RenderModelImpl(ModelType::UI), lorimo::UIModel(defaultTexture) {}

    // The model behind a UIModel that the model manager made.
    static UIModelImpl* FromUIModel(lorimo::UIModel* model) { return static_cast<UIModelImpl*>(model); }
    lorimo::UIModel& GetUIModel() { return *this; }

    // The clip rectangle when one is set; else (0, 0)-(1, 1) grown by this frame's primitives'
    // scissor boxes (empty until the first Clear or primitive).
    Box2f GetBounds() const override { return lorimo::UIModel::GetBounds(); }
    bool IsReady() const override { return true; }
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}
};

class LoadingProxyModelImpl final : public RenderModelImpl {
public:
    LoadingProxyModelImpl(const Box2f& bounds, std::function<void()> load)
        : RenderModelImpl(ModelType::LoadingProxy), load_(std::move(load)), bounds_(bounds) {}

    // Called every frame in which a drawing pass met the proxy.
    void Load() {
        if (load_) load_();
    }

    Box2f GetBounds() const override { return bounds_; }
    bool IsReady() const override { return false; }
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}

private:
    std::function<void()> load_;
    Box2f bounds_;
};

}  // namespace lorimo::render
