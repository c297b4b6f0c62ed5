#include "engine/render/SupersampledRenderTarget.h"

#include "engine/render/RenderSystem.h"

namespace lorimo::render {

SupersampledRenderTarget::SupersampledRenderTarget(RenderSystem& system, int32_t width, int32_t height,
                                                   bool forceSupersampling)
    : system_(system), width_(width), height_(height) {
    RenderBackend* backend = system.GetRenderBackend();
    const bool multisample = !forceSupersampling && backend && backend->GetCapabilities()->multisampling;
    RenderContextSettings settings;
    settings.flags[0] = settings.flags[1] = true;
    settings.name = "AART drawing";
    if (multisample) {
        settings.flags[2] = true;
        drawing_ = system.CreateRenderContext({width, height}, settings);
    } else {
        drawing_ = system.CreateRenderContext({2 * width, 2 * height}, settings);
        resolve_ = system.CreateRenderContext("AART resolve", {width, height}, false);
    }
}

void SupersampledRenderTarget::Release() {
    if (drawing_) system_.DestroyRenderContext(drawing_);
    if (resolve_) system_.DestroyRenderContext(resolve_);
    drawing_ = resolve_ = nullptr;
}

void SupersampledRenderTarget::Resolve() {
    if (drawing_) drawing_->Submit();
    if (resolve_ && drawing_) {
        resolve_->CopyFrom(*drawing_);
        resolve_->Submit();
    }
}

void SupersampledRenderTarget::Discard() {
    if (drawing_) static_cast<RenderContext*>(drawing_)->ResetCommands();
}

}  // namespace lorimo::render
