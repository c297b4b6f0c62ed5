#include "engine/render/BlurTargetPair.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"

namespace lorimo::render {

void BlurTargetPair::Create(const std::string& name, TSize<int> size) {
    Destroy();
    first_ = system_.CreateRenderContext(name + " #0", size, false);
    second_ = system_.CreateRenderContext(name + " #1", size, false);
}

void BlurTargetPair::Destroy() {
    if (first_) system_.DestroyRenderContext(first_);
    if (second_) system_.DestroyRenderContext(second_);
    first_ = second_ = nullptr;
}

namespace {

// One pass: the default clear, the textures, the step, a full-screen quad with the pipeline.
void Pass(RenderSystem& system, IRenderContext& target, int32_t pipeline, GPUTexture* texture, GPUTexture* mask,
          float stepX, float stepY) {
    RenderCommandList* list = static_cast<RenderContext&>(target).GetCommands();
    if (list) {
        RenderSystem::ClearToDefault(*list);
        list->SetTexture(texture);
        if (mask) list->SetTextureAt(mask, 1);
        const float step[4] = {stepX, stepY, 0, 0};
        list->SetFragmentUniforms(list->PushUniforms(step, sizeof step));
        system.DrawFullScreenQuad(*list, pipeline, PipelineSettings{});
    }
    target.Submit();
}

}  // namespace

void BlurTargetPair::GaussianBlur(const Source& source) {
    GPUTexture* texture = source ? source() : nullptr;
    if (!texture || !first_ || !second_) return;
    Pass(system_, *second_, kPipelineGaussianBlur6, texture, nullptr, 1.0f / float(texture->GetWidth()), 0);
    Pass(system_, *first_, kPipelineGaussianBlur6, second_->GetFramebufferTexture(), nullptr, 0,
         1.0f / float(texture->GetHeight()));
}

void BlurTargetPair::MaskedBlur(const Source& maskSource, const Source& source) {
    GPUTexture* mask = maskSource ? maskSource() : nullptr;
    if (!mask) return;
    GPUTexture* texture = source ? source() : nullptr;
    if (!texture || !first_ || !second_) return;
    const float sx = 1.0f / float(texture->GetWidth()), sy = 1.0f / float(texture->GetHeight());
    Pass(system_, *second_, kPipelineHorizontalMaskedBlur, texture, mask, sx, sy);
    Pass(system_, *first_, kPipelineVerticalMaskedBlur, second_->GetFramebufferTexture(), mask, sx, sy);
}

}  // namespace lorimo::render
