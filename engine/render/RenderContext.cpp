#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/ImageEffect.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/StaticImage.h"
#include "engine/render/images/VIGImage.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene3d/Scene3DRenderer.h"
#include "engine/runtime/GPUManager.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

struct CxformBlock {
    float scale[4];
    float offset[4];
};
CxformBlock ToBlock(const Cxform& x) {
    return {{x.scale.r, x.scale.g, x.scale.b, x.scale.a}, {x.offset.r, x.offset.g, x.offset.b, x.offset.a}};
}

PipelineSettings OpaqueState() {
    PipelineSettings state;
    state.blendingEnabled = 0;
    return state;
}

const Box2f kWholeTexture(0, 0, 1, 1);

}  // namespace

RenderContextSettings MakeRenderContextSettings(std::string name, uint32_t flags) {
    RenderContextSettings settings;
    settings.flags[0] = (flags & 2) != 0;
    settings.flags[1] = (flags & 3) != 0;
    settings.flags[2] = (flags & 1) != 0;
    settings.name = std::move(name);
    return settings;
}

RenderResult& RenderResult::Merge(const RenderResult& other) {
    first = first || other.first;
    second = second || other.second;
    time = std::min(time, other.time);
    return *this;
}

void TextureTransform(const Box2f& source, int32_t orientation, QuadVertexUniforms& u) {
    const float x = source.minX, y = source.minY, w = source.maxX - source.minX, h = source.maxY - source.minY;
    float c0[2] = {1, 0}, c1[2] = {0, 1}, t[2] = {0, 0};
    switch (orientation) {
        case 0: c0[0] = w, c0[1] = 0, c1[0] = 0, c1[1] = h, t[0] = x, t[1] = y; break;
        case 1: c0[0] = 0, c0[1] = h, c1[0] = -w, c1[1] = 0, t[0] = y, t[1] = 1 - x; break;
        case 2: c0[0] = -w, c0[1] = 0, c1[0] = 0, c1[1] = -h, t[0] = 1 - x, t[1] = 1 - y; break;
        case 3: c0[0] = 0, c0[1] = -h, c1[0] = w, c1[1] = 0, t[0] = 1 - y, t[1] = x; break;
        default: break;
    }
    u.texColumn0[0] = c0[0], u.texColumn0[1] = c0[1], u.texColumn0[2] = u.texColumn0[3] = 0;
    u.texColumn1[0] = c1[0], u.texColumn1[1] = c1[1], u.texColumn1[2] = u.texColumn1[3] = 0;
    u.texTranslation[0] = t[0], u.texTranslation[1] = t[1];
    u.pad[0] = u.pad[1] = 0;
}

RenderContext::RenderContext(RenderSystem& system) : system_(system) {}

RenderContext::~RenderContext() = default;

bool RenderContext::Init(platform::Window* nativeTarget, TSize<int> size, RenderContextSettings settings) {
    nativeTarget_ = nativeTarget;
    size_ = size;
    settings_ = std::move(settings);
    return CreateGPUResources();
}

bool RenderContext::CreateGPUResources() {
    if (!SetupFramebuffer()) return false;
    commands_ = std::make_unique<RenderCommandList>(*system_.GetRenderBackend());
    return true;
}

void RenderContext::ReleaseGPUResources() {
    commands_.reset();
    framebuffer_.reset();
}

int32_t RenderContext::GetSampleCount() const {
    if (sampleCountOverride_ != 0) return sampleCountOverride_;
    if (!IsAntialiased(settings_)) return 1;
    switch (antialiasingMode_) {
        case 2: return 4;
        case 1: return 4;  // no device here asks for fewer samples
        default: return 1;
    }
}

bool RenderContext::SetupFramebuffer() {
    framebuffer_.reset();
    RenderBackend* backend = system_.GetRenderBackend();
    FramebufferDescriptor request;
    request.depthBuffer = HasDepthBuffer(settings_);
    request.stencilBuffer = HasStencilBuffer(settings_);
    request.sampleCount = GetSampleCount();
    if (backend && size_.width > 0 && size_.height > 0) {
        framebuffer_ = nativeTarget_ ? backend->CreateWindowFramebuffer(nativeTarget_, size_, request)
                                     : backend->CreateOffscreenFramebuffer(size_, request);
    }
    if (!framebuffer_) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderContext::SetupFramebuffer: failed to create framebuffer");
        return false;
    }
    return true;
}

void RenderContext::SetSampleCountOverride(int32_t count) {
    sampleCountOverride_ = count;
    SetupFramebuffer();
}

int32_t RenderContext::GetMemoryUsage() const { return framebuffer_ ? framebuffer_->GetMemorySize() : 0; }

void RenderContext::CopyToTexture(GPUTexture& texture, int32_t x, int32_t y) {
    if (!framebuffer_) return;
    const TSize<int> size = framebuffer_->GetSize();
    framebuffer_->CopyToTexture(texture, x, y, size.width, size.height);
}

void RenderContext::CopyRegionToTexture(GPUTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    GPUTexture* color = GetFramebufferTexture();
    RenderBackend* backend = system_.GetRenderBackend();
    if (!color || !backend) return;
    backend->CopyTextureRegion(texture, *color, x, y, width, height);
}

void RenderContext::ResetCommands() {
    if (commands_) commands_->Reset();
}

void RenderContext::GetSize(int32_t& width, int32_t& height) {
    width = size_.width;
    height = size_.height;
}

GPUTexture* RenderContext::GetFramebufferTexture() { return framebuffer_ ? framebuffer_->GetColorTexture() : nullptr; }

void RenderContext::Resize(TSize<int> size) {
    size_ = size;
    if (framebuffer_ && !framebuffer_->Resize(size)) SetupFramebuffer();
    ResetCommands();
}

void RenderContext::SetAntialiasingMode(int32_t mode) {
    if (mode == antialiasingMode_) return;
    antialiasingMode_ = mode;
    SetupFramebuffer();
}

void* RenderContext::GetNativeTexture() {
    GPUTexture* texture = GetFramebufferTexture();
    return texture ? texture->GetNativeHandle() : nullptr;
}

void RenderContext::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) {
    if (framebuffer_ && destination) framebuffer_->ReadPixels(x, y, width, height, destination);
}

void RenderContext::Submit() { system_.Submit(*this); }

void RenderContext::Present() {
    if (framebuffer_) framebuffer_->Present(GetRendererConfig().swapInterval);
}

void RenderContext::RectTransform(float x, float y, float w, float h, float out[16]) const {
    const float kx = 2.0f * scale_ / float(std::max(1, size_.width));
    const float ky = -2.0f * scale_ / float(std::max(1, size_.height));
    std::fill(out, out + 16, 0.0f);
    out[0] = kx * w;
    out[5] = ky * h;
    out[10] = -2;
    out[12] = kx * x - 1;
    out[13] = ky * y + 1;
    out[14] = -1;
    out[15] = 1;
}

void RenderContext::DrawQuad(int32_t pipeline, const PipelineSettings& state, const float transform[16],
                             const Box2f& source, int32_t orientation, const void* fragment, int32_t fragmentSize) {
    if (!commands_) return;
    QuadVertexUniforms vertex{};
    std::memcpy(vertex.transform, transform, sizeof vertex.transform);
    TextureTransform(source, orientation, vertex);
    system_.SetPipelineByIndex(*commands_, pipeline, state);
    system_.SetUniforms(*commands_, &vertex, sizeof vertex, fragment, fragmentSize);
    system_.DrawMesh(*commands_, PrimitiveType::Triangles, kMeshTexturedUnitQuad, 6, 0, 0);
}

void RenderContext::Clear() {
    if (commands_) RenderSystem::ClearToDefault(*commands_);
}

void RenderContext::FillRect(const Color& color, float x, float y, float w, float h) {
    if (!commands_) return;
    float transform[16];
    RectTransform(x, y, w, h, transform);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    system_.DrawColouredQuad(*commands_, transform, rgba, OpaqueState());
}

void RenderContext::CopyFrom(IRenderContext& other) {
    if (!commands_) return;
    commands_->SetTexture(other.GetFramebufferTexture());
    system_.DrawFullScreenQuad(*commands_, kPipelineFullscreenTexture, OpaqueState());
}

void RenderContext::DrawImage(IRenderImage& image, const Cxform& cxform, const Box2f& source, int32_t orientation,
                              float x, float y, float w, float h) {
    if (GPUTexture* texture = image.GetTexture()) DrawTexture(*texture, cxform, source, orientation, x, y, w, h);
}

void RenderContext::DrawTexture(GPUTexture& texture, const Cxform& cxform, const Box2f& source, int32_t orientation,
                                float x, float y, float w, float h) {
    if (!commands_) return;
    float transform[16];
    RectTransform(x, y, w, h, transform);
    commands_->SetTexture(&texture);
    const CxformBlock fragment = ToBlock(cxform);
    DrawQuad(kPipelineTexture2D, PipelineSettings{}, transform, source, orientation, &fragment, sizeof fragment);
}

bool RenderContext::DrawImageResource(ImageResource& resource, const ImageEffect* effects, int32_t count,
                                      const Box2f* source, bool exactLevelOnly) {
    if (!commands_ || size_.width <= 0 || size_.height <= 0) return false;
    const TSize<int> imageSize = resource.GetSize();
    if (imageSize.width <= 0 || imageSize.height <= 0) return false;
    const Box2f area = source ? *source : Box2f(0, 0, float(imageSize.width), float(imageSize.height));
    if (!(area.GetWidth() > 0) || !(area.GetHeight() > 0)) return false;
    const float scale = scale_ > 0 ? scale_ : 1.0f;
    const float width = float(size_.width) / scale, height = float(size_.height) / scale;

    if (resource.GetKind() == ImageResourceKind::Mip) {
        // Image pixels of the area onto the whole framebuffer, drawn at the level its size asks for.
        MipImageImpl& mip = *static_cast<MipImage&>(resource).GetMipImpl();
        float target[16], transform[16];
        RectTransform(0, 0, width, height, target);
        const float toArea[16] = {1.0f / area.GetWidth(), 0, 0, 0, 0, 1.0f / area.GetHeight(), 0, 0, 0, 0, 1, 0,
                                  -area.minX / area.GetWidth(), -area.minY / area.GetHeight(), 0, 1};
        RenderSystem::MultiplyMatrices(target, toArea, transform);
        const float viewport[4] = {0, 0, float(size_.width), float(size_.height)};
        commands_->SetViewport(0, 0, size_.width, size_.height);
        FrameRequestList requests;
        const bool drawn = system_.RenderImageLOD(*commands_, mip, transform, viewport, area, Cxform{}, effects,
                                                  std::clamp(count, 0, kMaxImageEffectCount), PipelineSettings{},
                                                  requests, exactLevelOnly);
        requests.Process(system_.GetFrameNumber(), system_.GetTextLevelQueue());
        return drawn && mip.GetState() == ImageResourceState::Ready;
    }

    // The other kinds have one texture each, drawn without effects as the canvas draws them.
    GPUTexture* texture = nullptr;
    switch (resource.GetKind()) {
        case ImageResourceKind::Static: {
            auto& still = static_cast<StaticImage&>(resource);
            texture = still.GetTexture();
            if (Image* image = still.GetStaticImpl()->GetRenderImage(); !texture && image) image->RequestTexture();
            break;
        }
        case ImageResourceKind::GIF:
            if (resource.IsReady()) texture = static_cast<GIFImage&>(resource).GetGIFImpl()->GetCanvasTexture();
            break;
        case ImageResourceKind::VIG:
            if (resource.IsReady()) {
                VIGImageImpl& vig = *static_cast<VIGImage&>(resource).GetVIGImpl();
                texture = vig.GetLevelFirstFrameTexture(0);
                if (!texture) texture = vig.GetLevelTexture(0);
                if (!texture) vig.OnDrawn(system_.GetFrameNumber());
            }
            break;
        case ImageResourceKind::Video:
            if (auto* image = dynamic_cast<IRenderImage*>(&resource)) texture = image->GetTexture();
            break;
        case ImageResourceKind::Mip: break;
    }
    if (!texture) return false;
    const float w = float(imageSize.width), h = float(imageSize.height);
    DrawTexture(*texture, Cxform{}, Box2f(area.minX / w, area.minY / h, area.maxX / w, area.maxY / h), 0, 0, 0, width,
                height);
    return true;
}

void RenderContext::DrawImageRotated(IRenderImage& image, const Cxform& cxform, const Box2f& source, float x, float y,
                                     float w, float h, float angle) {
    GPUTexture* texture = image.GetTexture();
    if (!texture || !commands_) return;
    float transform[16];
    RectTransform(x, y, w, h, transform);
    const float kx = 2.0f * scale_ / float(std::max(1, size_.width));
    const float ky = -2.0f * scale_ / float(std::max(1, size_.height));
    const float c = std::cos(angle), s = std::sin(angle);
    transform[0] = c * w * kx;
    transform[1] = s * w * ky;
    transform[4] = -s * h * kx;
    transform[5] = c * h * ky;
    commands_->SetTexture(texture);
    const CxformBlock fragment = ToBlock(cxform);
    DrawQuad(kPipelineTexture2D, PipelineSettings{}, transform, source, 0, &fragment, sizeof fragment);
}

void RenderContext::DrawImageDownscaled(IRenderImage& image, const Box2f& source, int32_t orientation, float x,
                                        float y, float w, float h) {
    GPUTexture* texture = image.GetTexture();
    if (!texture || !commands_) return;
    if (!system_.GetRenderPipeline(kPipelineTexture2DBoxFilter)) {
        DrawImage(image, Cxform{}, source, orientation, x, y, w, h);
        return;
    }
    const float tw = float(texture->GetWidth()), th = float(texture->GetHeight());
    const float uw = source.maxX - source.minX, uh = source.maxY - source.minY;
    const float sx = scale_ * w / (tw * uw), sy = scale_ * h / (th * uh);
    struct {
        int32_t taps[2];
        float start[2];
        float step[2];
        float weight;
        float pad;
        CxformBlock cxform;
    } fragment{};
    fragment.taps[0] = std::max(1, int32_t(std::ceil(0.5f / sx)));
    fragment.taps[1] = std::max(1, int32_t(std::ceil(0.5f / sy)));
    fragment.start[0] = -float(fragment.taps[0] - 1) / tw;
    fragment.start[1] = -float(fragment.taps[1] - 1) / th;
    fragment.step[0] = 2.0f / tw;
    fragment.step[1] = 2.0f / th;
    fragment.weight = 1.0f / float(fragment.taps[0] * fragment.taps[1]);
    fragment.cxform = ToBlock(Cxform{});
    static_assert(sizeof fragment == 64);
    float transform[16];
    RectTransform(x, y, w, h, transform);
    commands_->SetTexture(texture);
    DrawQuad(kPipelineTexture2DBoxFilter, PipelineSettings{}, transform, source, orientation, &fragment,
             sizeof fragment);
}

void RenderContext::DrawImageNearest(IRenderImage& image, float x, float y, float w, float h) {
    if (!image.GetTexture() || !commands_) return;
    commands_->SetSampler(system_.GetSampler(1, 0));
    DrawImage(image, Cxform{}, kWholeTexture, 0, x, y, w, h);
    commands_->SetSampler(system_.GetSampler(1, 1));
}

void RenderContext::DrawImageRounded(IRenderImage& image, const Cxform& cxform, const Box2f& source,
                                     int32_t orientation, float x, float y, float w, float h, float radius) {
    if (radius < 1 || w <= 0 || h <= 0) {
        DrawImage(image, cxform, source, orientation, x, y, w, h);
        return;
    }
    GPUTexture* texture = image.GetTexture();
    if (!texture || !commands_) return;
    const float uw = source.maxX - source.minX, uh = source.maxY - source.minY;
    const float u0 = source.minX - uw / w, v0 = source.minY - uh / h;
    const Box2f widened(u0, v0, u0 + uw * (w + 2) / w, v0 + uh * (h + 2) / h);
    const float s = scale_;
    struct {
        float center[2];
        float xAxis[2];
        float yAxis[2];
        float halfSizeMinusRadius[2];
        float radius;
        float pad[3];
        CxformBlock cxform;
    } fragment{};
    fragment.center[0] = x * s + w * s / 2;
    fragment.center[1] = y * s + h * s / 2;
    fragment.xAxis[0] = 1;
    fragment.yAxis[1] = 1;
    fragment.halfSizeMinusRadius[0] = w * s / 2 - radius * s;
    fragment.halfSizeMinusRadius[1] = h * s / 2 - radius * s;
    fragment.radius = radius * s;
    fragment.cxform = ToBlock(cxform);
    static_assert(sizeof fragment == 80);
    float transform[16];
    RectTransform(x - 1, y - 1, w + 2, h + 2, transform);
    commands_->SetTexture(texture);
    DrawQuad(kPipelineRoundRectImage, PipelineSettings{}, transform, widened, orientation, &fragment,
             sizeof fragment);
}

void RenderContext::DrawSegmentedForeground(IRenderImage& image, IRenderImage& mask, float x, float y, float w,
                                            float h, float low, float high) {
    GPUTexture* texture = image.GetTexture();
    GPUTexture* maskTexture = mask.GetTexture();
    if (!texture || !maskTexture || !commands_) return;
    const float range = high - low;
    const float fragment[4] = {1.0f / range, -low / range, 0, 0};
    float transform[16];
    RectTransform(x, y, w, h, transform);
    commands_->SetTexture(texture);
    commands_->SetTextureAt(maskTexture, 1);
    DrawQuad(kPipelineSegmentedForeground, PipelineSettings{}, transform, kWholeTexture, 0, fragment,
             sizeof fragment);
}

void RenderContext::DrawChromaKeyImage(IRenderImage& image, const ChromaKeyParameters& p, float x, float y, float w,
                                       float h) {
    GPUTexture* texture = image.GetTexture();
    if (!texture || !commands_) return;
    const OklabColor key = RGBColor(p.red, p.green, p.blue).ToOklab();
    const TSize<int> size = image.GetSize();
    const float fragment[8] = {key.L,
                               key.a,
                               key.b,
                               0,
                               p.radius / float(std::max(1, size.width)),
                               p.radius / float(std::max(1, size.height)),
                               p.spill,
                               p.dampening};
    float transform[16];
    RectTransform(x, y, w, h, transform);
    commands_->SetTexture(texture);
    DrawQuad(kPipelineChromaKeyImage, PipelineSettings{}, transform, kWholeTexture, 0, fragment, sizeof fragment);
}

void RenderContext::DrawUIModel(const UIModel& model) {
    if (model.IsEmpty() || !commands_) return;
    commands_->SetViewport(0, 0, size_.width, size_.height);
    const float kx = 2.0f * scale_ / float(std::max(1, size_.width));
    const float ky = -2.0f * scale_ / float(std::max(1, size_.height));
    const float transform[16] = {kx, 0, 0, 0, 0, ky, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    system_.DrawUIModel(*commands_, model, transform, PipelineSettings{}, Cxform{}, true);
    commands_->SetScissor(0, 0, size_.width, size_.height);
}

void RenderContext::DrawLine(float x0, float y0, float x1, float y1, const Color& color) {
    pendingLines_.push_back({x0, y0, x1, y1, color});
}

void RenderContext::Finish() {
    if (!commands_) return;
    commands_->SetViewport(0, 0, size_.width, size_.height);
    if (pendingLines_.empty()) return;
    struct Vertex {
        float x, y, z;
        uint32_t color;
    };
    static_assert(sizeof(Vertex) == 16);
    std::vector<Vertex> vertices;
    vertices.reserve(pendingLines_.size() * 2);
    for (const Line& line : pendingLines_) {
        const uint32_t c = Color32(uint8_t(std::clamp(line.color.r, 0.0f, 1.0f) * 255 + 0.5f),
                                   uint8_t(std::clamp(line.color.g, 0.0f, 1.0f) * 255 + 0.5f),
                                   uint8_t(std::clamp(line.color.b, 0.0f, 1.0f) * 255 + 0.5f),
                                   uint8_t(std::clamp(line.color.a, 0.0f, 1.0f) * 255 + 0.5f))
                               .value;
        vertices.push_back({line.x0, line.y0, 0, c});
        vertices.push_back({line.x1, line.y1, 0, c});
    }
    pendingLines_.clear();
    FrameAllocation* allocation =
        system_.GetBufferManager()->FrameAlloc(0, vertices.data(), int32_t(vertices.size() * sizeof(Vertex)));
    if (!allocation) return;
    const float kx = 2.0f * scale_ / float(std::max(1, size_.width));
    const float ky = -2.0f * scale_ / float(std::max(1, size_.height));
    QuadVertexUniforms vertex{};
    const float transform[16] = {kx, 0, 0, 0, 0, ky, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    std::memcpy(vertex.transform, transform, sizeof transform);
    TextureTransform(kWholeTexture, 0, vertex);
    const CxformBlock fragment = ToBlock(Cxform{});
    system_.SetPipelineByIndex(*commands_, kPipelineColoredMesh, PipelineSettings{});
    system_.SetUniforms(*commands_, &vertex, sizeof vertex, &fragment, sizeof fragment);
    commands_->SetVertexBuffer(allocation->buffer, allocation->offset);
    commands_->DrawArrays(PrimitiveType::Lines, 0, int32_t(vertices.size()));
}

RenderResult RenderContext::RenderScene(Scene& scene, const Projection& camera, int32_t flags) {
    CanvasRenderer* canvas = system_.GetCanvasRenderer();
    if (!canvas) return {false, false, std::numeric_limits<double>::infinity()};
    return canvas->RenderScene(*this, scene, camera, (flags & 1) != 0);
}

Scene3DDrawResult IRenderContext::RenderScene3D(Scene3D&, const Projection&) { return {}; }

Scene3DDrawResult RenderContext::RenderScene3D(Scene3D& scene, const Projection& projection) {
    CorvinRenderer* renderer = system_.GetCorvinRenderer();
    if (!renderer) return {};
    return renderer->RenderScene(*this, scene, projection);
}

}  // namespace lorimo::render
