#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/render/RenderCapture.h"
#include "engine/render/backend/NullRenderBackend.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/Mesh.h"
#include "engine/render/models/ImageEffectBaker.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Scene.h"
#include "engine/render/scene/ShadowGenerator.h"
#include "engine/render/scene3d/Impostor.h"
#include "engine/render/scene3d/Scene3DRenderer.h"
#include "engine/render/images/GlyphCache.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/ImageStreamer.h"
#include "engine/render/images/RenderImage.h"
#include "engine/runtime/DisplayInfo.h"
#include "engine/runtime/JobSystem.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/Clock.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

RenderSystem::BackendFactory& ProcessGPUFactory() {
    static RenderSystem::BackendFactory factory;
    return factory;
}

constexpr SamplerDescriptor kSamplerTable[4] = {{0, 0, 0, 0}, {0, 1, 1, 1}, {1, 0, 0, 0}, {1, 1, 1, 1}};

// The card meshes of the 3D renderer. A vertex is a corner of the unit card, the side its
// anti-aliasing margin moves it to (+1 outwards, -1 inwards) and its corner number.
Mesh MakeCardMesh(int32_t id) {
    Mesh mesh(kVertexPosition2DOffsetIndex);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t quad[6] = {0, 1, 3, 3, 1, 2};
    // The band between the inner corners (0-3) and the outer ones (4-7), side by side.
    const uint16_t ring[24] = {4, 5, 0, 0, 5, 1, 1, 5, 6, 6, 2, 1, 7, 3, 2, 2, 6, 7, 3, 7, 4, 4, 0, 3};
    const float sides[2] = {id == kMeshOutsetQuad ? 1.0f : -1.0f, 1.0f};
    const int32_t sideCount = id == kMeshEdgeRing ? 2 : 1;
    for (int32_t side = 0; side < sideCount; ++side) {
        for (int32_t c = 0; c < 4; ++c) {
            const float v[4] = {corners[c][0], corners[c][1], sides[side], float(c)};
            mesh.AppendVertices(v, 1);
        }
    }
    if (id == kMeshEdgeRing)
        for (uint16_t i : ring) mesh.AppendIndex(i);
    else
        for (uint16_t i : quad) mesh.AppendIndex(i);
    return mesh;
}

Mesh MakeBuiltinMesh(int32_t id) {
    switch (id) {
        case kMeshUnitQuad: return MakeUnitQuadMesh(0, 1);
        case kMeshFullScreenQuad: return MakeFullScreenQuadMesh();
        case kMeshInstancedQuads: return MakeQuadBatchMesh(8);
        case kMeshTexturedUnitQuad: return MakeTexturedQuadMesh(0, 1);
        case kMeshFrame: return MakeFrameMesh();
        default: return MakeCardMesh(id);
    }
}

// M x N, both 4x4 column-major.
void Multiply(const float m[16], const float n[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + r] * n[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

struct CxformBlock {
    float scale[4];
    float offset[4];
};
CxformBlock ToBlock(const Cxform& x) {
    return {{x.scale.r, x.scale.g, x.scale.b, x.scale.a}, {x.offset.r, x.offset.g, x.offset.b, x.offset.a}};
}

}  // namespace

// ---- construction ----

RendererConfig& GetRendererConfig() {
    static RendererConfig config;
    return config;
}

void RenderSystem::SetGPUBackendFactory(BackendFactory factory) { ProcessGPUFactory() = std::move(factory); }

RenderSystem& GetRenderSystem() {
    static RenderSystem system;
    return system;
}

RenderSystem::RenderSystem(Clock clock, const RenderSettings& settings)
    : clock_(clock ? clock : &GetMonotonicTimeMs),
      meshPool_(&bufferManager_, clock ? clock : &GetMonotonicTimeMs),
      workQueue_(clock ? clock : &GetMonotonicTimeMs),
      settings_(settings) {
    // Made at once: prefabs may ask for their impostor's manager before Init.
    impostorGenerator_ = std::make_unique<ImpostorGenerator>(*this);
    impostors_ = std::make_unique<ImpostorManager>(*impostorGenerator_);
    corvin_ = std::make_unique<CorvinRenderer>();
}

IImpostorManager* RenderSystem::GetImpostorManager() { return impostors_.get(); }

RenderSystem::~RenderSystem() {
    if (initialized_) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderSystem::~RenderSystem: destructor called without Shutdown() first!");
        std::abort();
    }
    baker_.reset();
    for (Scene* scene : scenes_) delete scene;
}

lorimo::IImageResourceManager* RenderSystem::GetImageResourceManager() { return resources_.get(); }

SamplerState* RenderSystem::GetSampler(int32_t clamp, int32_t linear) {
    const int32_t index = (clamp ? 2 : 0) + (linear ? 1 : 0);
    return samplers_[size_t(index)].get();
}

std::unique_ptr<RenderBackend> RenderSystem::MakeGPUBackend() {
    const BackendFactory& factory = factory_ ? factory_ : ProcessGPUFactory();
    return factory ? factory() : nullptr;
}

// ---- start and stop ----

void RenderSystem::ReadConfig() {
    const Json::Value& config = GetEngineConfig();
    RendererConfig& record = GetRendererConfig();
    if (auto v = GetJsonMember<int32_t>(config, "core.renderer.swapinterval")) record.swapInterval = *v;
    if (auto v = GetJsonMember<int32_t>(config, "core.renderer.video_memory_size")) record.videoMemorySize = *v;
    if (auto v = GetJsonMember<bool>(config, "core.renderer.force_compressed_mipmaps"))
        record.forceCompressedMipmaps = *v;
    if (auto v = GetJsonMember<bool>(config, "core.renderer.egl_recordable")) record.eglRecordable = *v;
    if (auto v = GetJsonMember<int32_t>(config, "core.renderer.anim_image_buffer_lead_time"))
        record.animImageBufferLeadTime = *v;
}

void RenderSystem::EstimateVideoMemory() {
    const platform::DisplayInfo& display = platform::GetDisplayInfo();
    if (display.videoMemoryMB > 0) {
        videoMemoryMB_ = std::clamp<int64_t>(display.videoMemoryMB, 512, 2048);
        LogFormat(LOG_INFO, "Using system-supplied VRAM size of %i MB", int32_t(videoMemoryMB_));
        videoMemoryEstimated_ = false;
    } else if (display.screenPixelWidth > 0 && display.screenPixelHeight > 0) {
        const int64_t bytes = int64_t(display.screenPixelWidth) * display.screenPixelHeight * 200;
        videoMemoryMB_ = std::clamp<int64_t>(bytes / 1048576, 512, 2048);
        LogFormat(LOG_INFO, "Using VRAM size of %i MB estimated from screen size of %ix%i", int32_t(videoMemoryMB_),
                  display.screenPixelWidth, display.screenPixelHeight);
        videoMemoryEstimated_ = true;
    } else {
        videoMemoryMB_ = 512;
        LogFormat(LOG_INFO, "Using minimum VRAM size of %i MB", 512);
        videoMemoryEstimated_ = true;
    }
}

void RenderSystem::SetBudgets() {
    const int32_t configured = GetRendererConfig().videoMemorySize;
    const int64_t v = configured != 0 ? configured : videoMemoryMB_;
    meshPool_.SetBudget(MeshBufferPool::BudgetForVideoMemory(v));
    imageCacheBudget_ = (v / 2) * 1048576;
}

bool RenderSystem::Init(void* fontManager) { return Start(fontManager, false); }
bool RenderSystem::InitHeadless(void* fontManager) { return Start(fontManager, true); }

bool RenderSystem::Start(void* fontManager, bool headless) {
    LogMessage(LOG_INFO, kLogChannel, "======== Render system init ========");
    if (initialized_) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderSystem::Init: already initialized");
        return false;
    }
    ReadConfig();
    fontManager_ = fontManager;
    backend_ = headless ? std::make_unique<NullRenderBackend>() : MakeGPUBackend();
    if (!backend_) return false;
    headless_ = headless;
    suspended_ = false;
    EstimateVideoMemory();
    SetBudgets();

    SetRenderServices(this);
    imageCache_ = std::make_unique<RenderImageCache>();
    streamer_ = std::make_unique<ImageStreamer>(clock_);
    resources_ = std::make_unique<ImageResourceManager>();
    imageCache_->Init(imageCacheBudget_);
    streamer_->Init();
    white_ = imageCache_->CreateGeneratedImage(
        "_white",
        [] {
            image::ImageDataPtr data = image::AllocateImage(1, 1, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
            std::memset(data->Row(0), 0xFF, 4);
            return data;
        },
        false);
    models_.SetDefaultUITexture(white_);
    glyphShapes_ = std::make_unique<GlyphShapeCache>(&models_, static_cast<FontManager*>(fontManager));
    glyphTextures_ = std::make_unique<GlyphTextureCache>(imageCache_.get(), streamer_.get(),
                                                         static_cast<FontManager*>(fontManager));

    if (!CreateDefaultBuffers()) {
        // A renderer that cannot draw must not look started.
        ReleaseBuiltinMeshes();
        ReleaseRenderPipelines(pipelines_);
        for (auto& sampler : samplers_) sampler.reset();
        resources_->ReleaseAll();
        glyphTextures_.reset();
        glyphShapes_.reset();
        streamer_->Shutdown();
        imageCache_->Shutdown();
        meshPool_.ReleaseAll();
        bufferManager_.ReleaseAll();
        resources_.reset();
        streamer_.reset();
        imageCache_.reset();
        white_ = nullptr;
        models_.SetDefaultUITexture(nullptr);
        backend_.reset();
        if (GetRenderServices() == this) SetRenderServices(nullptr);
        LogMessage(LOG_ERROR, kLogChannel, "RenderSystem::Init: the render pipelines could not be created");
        return false;
    }

    if (IJobSystem* jobs = GetJobSystem()) {
        loadingQueue_ = jobs->CreateJobQueue(0, "Resource loading jobs");
        preparationQueue_ = jobs->CreateJobQueue(1, "Resource preparation jobs");
    }
    captures_ = std::make_unique<RenderCaptureQueue>(*this);
    canvas_ = std::make_unique<CanvasRenderer>(*this);
    if (!shadowGenerator_) shadowGenerator_ = std::make_unique<ShadowGenerator>(*this);
    shadowGenerator_->Init();
    corvin_->Init(this);
    impostorGenerator_->Init();
    initialized_ = true;
    LogMessage(LOG_INFO, kLogChannel, "Render system initialized.");
    return true;
}

bool RenderSystem::CreateDefaultBuffers() {
    const bool pipelines = CreateRenderPipelines(pipelines_, *backend_);
    for (size_t i = 0; i < samplers_.size(); ++i) samplers_[i] = backend_->CreateSamplerState(kSamplerTable[i]);
    for (int32_t id = 0; id < kBuiltinMeshCount; ++id) {
        const Mesh mesh = MakeBuiltinMesh(id);
        BuiltinMesh& builtin = builtinMeshes_[size_t(id)];
        builtin.buffer = meshPool_.CreatePermanent(mesh, false);
        builtin.indexCount = mesh.GetIndexCount();
    }
    return pipelines;
}

void RenderSystem::ReleaseBuiltinMeshes() {
    for (BuiltinMesh& mesh : builtinMeshes_) {
        meshPool_.Release(mesh.buffer, false);
        mesh = BuiltinMesh{};
    }
}

void RenderSystem::Shutdown() {
    LogMessage(LOG_INFO, kLogChannel, "======== Render system shutdown ========");
    if (!initialized_) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderSystem::Shutdown: render system is not initialized");
        return;
    }
    shadowGenerator_->Shutdown();
    // Before the image cache and the contexts go: it gives back its offscreen contexts and its
    // scenes' cached images.
    corvin_->Shutdown();
    impostorGenerator_->Shutdown();
    baker_.reset();
    captures_.reset();
    canvas_.reset();
    textLevelQueue_.clear();
    workQueue_.Clear();
    glyphShapes_.reset();  // its shape models, before the manager deletes what is left
    models_.ReleaseAll();
    resources_->ReleaseAll();
    dashPatterns_.Clear();
    glyphTextures_.reset();
    ReleaseBuiltinMeshes();
    contexts_.clear();
    ReleaseRenderPipelines(pipelines_);
    for (auto& sampler : samplers_) sampler.reset();
    streamer_->Shutdown();
    imageCache_->Shutdown();
    white_ = nullptr;
    models_.SetDefaultUITexture(nullptr);
    meshPool_.ReleaseAll();
    bufferManager_.ReleaseAll();
    resources_.reset();
    streamer_.reset();
    imageCache_.reset();
    backend_.reset();
    if (IJobSystem* jobs = GetJobSystem()) {
        if (loadingQueue_) jobs->DestroyJobQueue(loadingQueue_);
        if (preparationQueue_) jobs->DestroyJobQueue(preparationQueue_);
    }
    loadingQueue_ = preparationQueue_ = nullptr;
    initialized_ = false;
    suspended_ = false;
    if (GetRenderServices() == this) SetRenderServices(nullptr);
    LogMessage(LOG_INFO, kLogChannel, "Render system shutdown complete.");
}

void RenderSystem::SuspendGraphics() {
    if (!initialized_ || suspended_) return;
    // Shadow pictures are drawn again once graphics are back.
    for (Scene* scene : scenes_) scene->GetImpl().RegenerateShadows();
    models_.SuspendAll();
    resources_->SuspendAll();
    glyphTextures_->Clear();
    ReleaseGPUState();
}

void RenderSystem::ReleaseGPUState() {
    ReleaseBuiltinMeshes();
    for (auto& context : contexts_) context->ReleaseGPUResources();
    ReleaseRenderPipelines(pipelines_);
    for (auto& sampler : samplers_) sampler.reset();
    imageCache_->Suspend();
    meshPool_.ReleaseAll();
    bufferManager_.ReleaseAll();
    // Every GPU object of the old backend is gone before the backend is.
    backend_ = std::make_unique<NullRenderBackend>();
    suspended_ = true;
}

void RenderSystem::ResumeGraphics() {
    if (!initialized_ || !suspended_) return;
    std::unique_ptr<RenderBackend> backend;
    if (headless_) {
        // A headless start has no device to draw on: resuming keeps drawing nothing.
        backend = std::make_unique<NullRenderBackend>();
    } else {
        backend = MakeGPUBackend();
        if (!backend) {
            LogMessage(LOG_ERROR, kLogChannel, "RenderSystem::ResumeGraphics: no GPU render backend could be made");
            return;
        }
    }
    backend_ = std::move(backend);
    suspended_ = false;
    EstimateVideoMemory();
    SetBudgets();
    imageCache_->Resume(imageCacheBudget_);
    for (auto& context : contexts_) context->CreateGPUResources();
    if (!CreateDefaultBuffers()) {
        // Drawing would meet pipelines that were never built: as a failed start, nothing resumes.
        ReleaseGPUState();
        LogMessage(LOG_ERROR, kLogChannel,
                   "RenderSystem::ResumeGraphics: the render pipelines could not be created; graphics stay suspended");
        return;
    }
    resources_->ResumeAll();
    models_.ResumeAll();
    dashPatterns_.RestoreTextures();
    impostors_->RestoreImpostors();
}

// ---- scenes ----

Scene* RenderSystem::CreateScene() {
    scenes_.push_back(new Scene());
    return scenes_.back();
}

void RenderSystem::DestroyScene(Scene* scene) {
    if (!scene) return;
    for (size_t i = 0; i < scenes_.size();) {
        if (scenes_[i] == scene) {
            scenes_[i] = scenes_.back();
            scenes_.pop_back();
        } else {
            ++i;
        }
    }
    delete scene;
}

Scene3D* RenderSystem::CreateScene3D() { return corvin_->CreateScene3D(); }

void RenderSystem::DestroyScene3D(Scene3D* scene) { corvin_->DestroyScene3D(scene); }

// ---- contexts ----

IRenderContext* RenderSystem::CreateRenderContext(platform::Window* window, int32_t width, int32_t height,
                                                  const RenderContextSettings& settings) {
    auto context = std::make_unique<RenderContext>(*this);
    if (!context->Init(window, {width, height}, settings)) return nullptr;
    contexts_.push_back(std::move(context));
    return contexts_.back().get();
}

IRenderContext* RenderSystem::CreateRenderContext(TSize<int> size, const RenderContextSettings& settings) {
    return CreateRenderContext(nullptr, size.width, size.height, settings);
}

IRenderContext* RenderSystem::CreateRenderContext(const std::string& name, TSize<int> size, bool flag) {
    RenderContextSettings settings;
    settings.flags[2] = flag;
    settings.name = name;
    return CreateRenderContext(nullptr, size.width, size.height, settings);
}

void RenderSystem::DestroyRenderContext(lorimo::IRenderContext* context) {
    if (!context) return;
    for (size_t i = 0; i < contexts_.size(); ++i) {
        if (static_cast<lorimo::IRenderContext*>(contexts_[i].get()) != context) continue;
        std::swap(contexts_[i], contexts_.back());
        contexts_.pop_back();
        return;
    }
}

void RenderSystem::Submit(RenderContext& context) {
    RenderCommandList* list = context.GetCommands();
    IFramebuffer* framebuffer = context.GetFramebuffer();
    if (!list || list->IsEmpty()) return;
    if (!backend_ || !framebuffer) {
        list->Reset();
        return;
    }
    ++frameStatistics_.contextsSubmitted;
    backend_->Draw(*framebuffer, *list);
}

// ---- frames ----

void RenderSystem::RequestTextLevel(ITextLevels* model, int32_t level) {
    QueueTextLevel(textLevelQueue_, frameNumber_, model, level);
}

void RenderSystem::ForgetTextLevels(const ITextLevels* model) {
    std::erase_if(textLevelQueue_, [model](const TextLevelRequest& r) { return r.model == model; });
}

void RenderSystem::BeginFrame() {
    frameStartTime_ = clock_();
    ++frameNumber_;
    frameStatistics_ = FrameStatistics{};
    if (backend_) backend_->BeginFrame(frameNumber_);
    bufferManager_.BeginFrame(frameNumber_);
}

void RenderSystem::EndFrame() {
    if (impostorGenerator_) impostorGenerator_->Update();
    if (shadowGenerator_ && !settings_.disableShadowGeneration) shadowGenerator_->ProcessFrame(settings_.shadowsPerFrame);
    // Text levels that this frame's drawing asked for are built by the work queue.
    for (const TextLevelRequest& request : textLevelQueue_) request.model->QueueLevelBuild(request.level);
    textLevelQueue_.clear();
    workQueue_.Process();
    if (glyphTextures_) glyphTextures_->Update();
    if (streamer_) streamer_->Update();
    meshPool_.ProcessUploads(MeshBufferPool::kUploadTimeBudgetMs);
    if (backend_) meshPool_.FreeReleased(backend_->GetCompletedFrame());
    lastFrameDuration_ = clock_() - frameStartTime_;
    if (backend_) backend_->EndFrame();
    for (auto& context : contexts_) Submit(*context);
}

// ---- captures ----

int32_t RenderSystem::AddCaptureTask(CaptureTask task) {
    if (!captures_) return 0;
    return captures_->Add(std::move(task));
}

void RenderSystem::CancelCaptureTask(int32_t id) {
    if (captures_) captures_->Cancel(id);
}

void RenderSystem::ProcessCaptures() {
    if (captures_) captures_->Process();
}

int32_t RenderSystem::AddImageEffectTask(ImageResource* resource, const ImageEffect* effects, int32_t count,
                                         std::optional<int32_t> maxSize,
                                         std::function<void(std::vector<uint8_t>)> callback) {
    if (!baker_) baker_ = std::make_unique<ImageEffectBaker>(*this);
    return baker_->AddTask(resource, effects, count, maxSize, std::move(callback));
}

void RenderSystem::CancelImageEffectTask(int32_t id) {
    if (baker_) baker_->CancelTask(id);
}

// ---- drawing services ----

void RenderSystem::ClearList(RenderCommandList& list, const float color[4], uint8_t flags) {
    ClearParams clear;
    std::memcpy(clear.color, color, sizeof clear.color);
    clear.flags = flags;
    if (!list.IsClearRequested() && list.GetSize() == 0)
        list.RequestClear(clear);
    else
        list.Clear(clear);
}

void RenderSystem::ClearToDefault(RenderCommandList& list) {
    const float transparent[4] = {0, 0, 0, 0};
    ClearList(list, transparent, kClearColor | kClearDepth | kClearStencil);
}

void RenderSystem::SetUniforms(RenderCommandList& list, const void* vertex, int32_t vertexSize, const void* fragment,
                               int32_t fragmentSize) {
    if (fragment) list.SetFragmentUniforms(list.PushUniforms(fragment, fragmentSize));
    if (vertex) list.SetVertexUniforms(list.PushUniforms(vertex, vertexSize));
}

void RenderSystem::SetSolidColourPipeline(RenderCommandList& list, const float transform[16], const float color[4],
                                          const PipelineSettings& state) {
    list.SetPipeline(GetRenderPipeline(kPipelineSolidFill), state);
    SetUniforms(list, transform, 64, color, 16);
}

void RenderSystem::DrawColouredQuad(RenderCommandList& list, const float transform[16], const float color[4],
                                    const PipelineSettings& state) {
    SetSolidColourPipeline(list, transform, color, state);
    DrawMesh(list, PrimitiveType::Triangles, kMeshUnitQuad, 6, 0, 0);
}

void RenderSystem::DrawUnitQuad(RenderCommandList& list) {
    DrawMesh(list, PrimitiveType::Triangles, kMeshUnitQuad, 6, 0, 0);
}

void RenderSystem::SetPipelineByIndex(RenderCommandList& list, int32_t id, const PipelineSettings& state) {
    list.SetPipeline(GetRenderPipeline(id), state);
}

void RenderSystem::DrawTexturedQuad(RenderCommandList& list, int32_t id, GPUTexture* texture,
                                    const PipelineSettings& state) {
    list.SetPipeline(GetRenderPipeline(id), state);
    list.SetTexture(texture);
    DrawMesh(list, PrimitiveType::Triangles, kMeshTexturedUnitQuad, 6, 0, 0);
}

void RenderSystem::DrawFullScreenQuad(RenderCommandList& list, int32_t id, const PipelineSettings& state) {
    list.SetPipeline(GetRenderPipeline(id), state);
    DrawMesh(list, PrimitiveType::Triangles, kMeshFullScreenQuad, 6, 0, 0);
}

void RenderSystem::DrawMesh(RenderCommandList& list, PrimitiveType primitive, int32_t mesh, int32_t indexCount,
                            int32_t baseVertex, int32_t firstIndex) {
    if (mesh < 0 || mesh >= kBuiltinMeshCount) return;
    const MeshBuffer* m = builtinMeshes_[size_t(mesh)].buffer;
    if (!m || !m->vertices || !m->indices) return;
    list.SetVertexBuffer(m->vertices->block, int32_t(m->vertices->offset));
    list.SetIndexBuffer(m->indices->block, int32_t(m->indices->offset), m->indices32 ? IndexType::UInt32 : IndexType::UInt16);
    list.DrawIndexed(primitive, baseVertex, firstIndex, indexCount);
}

void RenderSystem::DrawOverdrawOverlay(RenderCommandList& list, int32_t levels) {
    if (levels < 1) return;
    // The unit quad stretched over clip space.
    const float fullScreen[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    PipelineSettings state;
    state.stencil.enabled = 1;
    state.stencil.writeMask = 0;
    for (int32_t count = 1; count <= levels; ++count) {
        // Blue for one layer through green to red for `levels` and more, half transparent.
        const float t = levels > 1 ? float(count - 1) / float(levels - 1) : 1.0f;
        const float alpha = 0.5f;
        const float colour[4] = {std::clamp(2 * t - 1, 0.0f, 1.0f) * alpha,
                                 (1 - std::abs(2 * t - 1)) * alpha, std::clamp(1 - 2 * t, 0.0f, 1.0f) * alpha, alpha};
        state.stencil.reference = uint8_t(std::min(count, 255));
        // The test is reference <op> stored count.
        state.stencil.compare = count < levels ? CompareFunction::Equal : CompareFunction::LessEqual;
        DrawColouredQuad(list, fullScreen, colour, state);
    }
}

void RenderSystem::DrawUIModel(RenderCommandList& list, const UIModel& model, const float transform[16],
                               const PipelineSettings& state, const Cxform& cxform, bool useClipRects) {
    const auto& primitives = model.GetPrimitives();
    if (primitives.empty()) return;
    RenderPipelineState* pipeline = GetRenderPipeline(kPipelineTexture2DColor);
    if (!pipeline) return;
    const int32_t vertexBytes = int32_t(model.GetVertices().size() * sizeof(UIVertex));
    const int32_t indexBytes = int32_t(model.GetIndices().size() * sizeof(uint16_t));
    FrameAllocation* vertices = bufferManager_.FrameAlloc(0, model.GetVertices().data(), vertexBytes);
    if (!vertices) {
        static bool logged = false;
        if (!std::exchange(logged, true))
            LogFormat(LOG_WARN, "Failed to allocate UIModel vertex buffer (%sbytes)", std::to_string(vertexBytes));
        return;
    }
    FrameAllocation* indices = bufferManager_.FrameAlloc(1, model.GetIndices().data(), indexBytes);
    if (!indices) {
        static bool logged = false;
        if (!std::exchange(logged, true))
            LogFormat(LOG_WARN, "Failed to allocate UIModel index buffer (%sbytes)", std::to_string(indexBytes));
        return;
    }
    ++frameStatistics_.uiModelsDrawn;
    list.SetPipeline(pipeline, state);
    list.SetVertexBuffer(vertices->buffer, vertices->offset);
    list.SetIndexBuffer(indices->buffer, indices->offset, IndexType::UInt16);
    const CxformBlock fragment = ToBlock(cxform);
    const size_t indexCount = model.GetIndices().size();
    const size_t vertexCount = model.GetVertices().size();
    for (const UIPrimitive& p : primitives) {
        // A batch outside the model's lists draws nothing.
        if (p.elementCount <= 0 || p.indexOffset < 0 || p.vertexOffset < 0 ||
            size_t(p.indexOffset) + size_t(p.elementCount) > indexCount || size_t(p.vertexOffset) >= vertexCount)
            continue;
        auto* image = static_cast<Image*>(p.texture);
        if (!image) continue;
        GPUTexture* texture = image->GetTexture();
        if (!texture) {
            image->RequestTexture();
            texture = image->GetTexture();
        }
        if (!texture) continue;
        list.SetTexture(texture);
        if (useClipRects) list.SetScissor(p.scissor[0], p.scissor[1], p.scissor[2], p.scissor[3]);
        QuadVertexUniforms vertex{};
        const float affine[16] = {float(p.transform[0]), float(p.transform[1]), 0, 0, float(p.transform[2]),
                                  float(p.transform[3]), 0, 0, 0, 0, 1, 0, float(p.transform[4]),
                                  float(p.transform[5]), 0, 1};
        Multiply(transform, affine, vertex.transform);
        TextureTransform(Box2f(0, 0, 1, 1), 0, vertex);
        SetUniforms(list, &vertex, sizeof vertex, &fragment, sizeof fragment);
        list.DrawIndexed(PrimitiveType::Triangles, p.vertexOffset, p.indexOffset, p.elementCount);
    }
}

void RenderSystem::TransformForBox(const float m[16], const Box2f& box, float out[16]) {
    const float w = box.maxX - box.minX, h = box.maxY - box.minY;
    const float placement[16] = {w, 0, 0, 0, 0, h, 0, 0, 0, 0, 1, 0, box.minX, box.minY, 0, 1};
    Multiply(m, placement, out);
}

QuarterTurn RenderSystem::QuarterTurnTransform(const Box2f& box, int32_t turns) {
    const float a = box.maxX, b = box.maxY;
    float c = box.minX, d = box.minY;
    QuarterTurn q{{a, 0}, {0, b}, {d, c}};
    switch (turns) {
        case 0:
            q = {{a, 0}, {0, b}, {0, 0}};
            std::swap(c, d);
            break;
        case 1:
            q = {{0, -a}, {b, 0}, {0, 0}};
            c = 1 - c;
            break;
        case 2: {
            q = {{-a, 0}, {0, -b}, {0, 0}};
            const float oldC = c;
            c = 1 - d;
            d = 1 - oldC;
            break;
        }
        case 3:
            q = {{0, a}, {-b, 0}, {0, 0}};
            d = 1 - d;
            break;
        default:
            // Unchanged: the box as it came.
            return QuarterTurn{{a, 0}, {0, b}, {box.minY, box.minX}};
    }
    q.offset[0] = d;
    q.offset[1] = c;
    return q;
}

BoxFilterUniforms RenderSystem::BoxFilterParameters(float scaleX, float scaleY, float texelX, float texelY,
                                                    const Cxform& cxform) {
    BoxFilterUniforms u{};
    u.taps[0] = int32_t(std::ceil(0.5f / texelX));
    u.taps[1] = int32_t(std::ceil(0.5f / texelY));
    u.start[0] = -float(u.taps[0] - 1) / scaleX;
    u.start[1] = -float(u.taps[1] - 1) / scaleY;
    u.step[0] = 2.0f / scaleX;
    u.step[1] = 2.0f / scaleY;
    u.weight = 1.0f / float(u.taps[0] * u.taps[1]);
    const CxformBlock block = ToBlock(cxform);
    std::memcpy(u.multiply, block.scale, sizeof u.multiply);
    std::memcpy(u.add, block.offset, sizeof u.add);
    return u;
}

void RenderSystem::MultiplyMatrices(const float m[16], const float n[16], float out[16]) { Multiply(m, n, out); }

BlurKernel RenderSystem::ComputeBlurKernel(int32_t passes, float sigma, int32_t maxBoxWidth) {
    BlurKernel kernel;
    const double n = passes > 0 ? passes : 1;
    for (int round = 0; round < 32; ++round) {
        const double s2 = double(sigma) * sigma;
        const int32_t w = int32_t(std::sqrt(12.0 * s2 / n + 1.0));
        kernel.lowerWidth = (w % 2 == 1) ? w : w - 1;
        kernel.upperWidth = kernel.lowerWidth + 2;
        const double wl = kernel.lowerWidth;
        kernel.lowerPasses = int32_t(std::round((12.0 * s2 - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0)));
        if (kernel.lowerWidth <= maxBoxWidth) break;
        kernel.scale *= 2;
        sigma /= 2;
    }
    return kernel;
}

void RenderSystem::BlurBetweenContexts(RenderContext& a, RenderContext& b, int32_t x, int32_t y, int32_t width,
                                       int32_t height, int32_t lowerPasses, int32_t passes, int32_t lowerWidth,
                                       int32_t upperWidth) {
    const TSize<int> size = a.GetSize();
    if (size.width <= 0 || size.height <= 0) return;
    const float tw = 1.0f / float(size.width), th = 1.0f / float(size.height);
    // Built-in mesh 3 on the rectangle, in clip space (top row up) and in texture coordinates.
    QuadVertexUniforms vertex{};
    vertex.transform[0] = 2.0f * float(width) * tw;
    vertex.transform[5] = -2.0f * float(height) * th;
    vertex.transform[10] = 1;
    vertex.transform[12] = 2.0f * float(x) * tw - 1.0f;
    vertex.transform[13] = 1.0f - 2.0f * float(y) * th;
    vertex.transform[15] = 1;
    TextureTransform(Box2f(float(x) * tw, float(y) * th, float(x + width) * tw, float(y + height) * th), 0, vertex);

    if (RenderCommandList* list = b.GetCommands()) {
        const float transparent[4] = {0, 0, 0, 0};
        ClearList(*list, transparent, kClearColor);
    }
    b.Submit();

    struct PassUniforms {
        float offset[2];
        float boxWidth;
        float pad;
    };
    PipelineSettings opaque;
    opaque.blendingEnabled = 0;
    RenderContext* source = &a;
    RenderContext* target = &b;
    for (int direction = 0; direction < 2; ++direction) {
        for (int32_t pass = 0; pass < passes; ++pass) {
            const PassUniforms uniforms{{direction == 0 ? tw : 0.0f, direction == 0 ? 0.0f : th},
                                        float(pass < lowerPasses ? lowerWidth : upperWidth), 0};
            RenderCommandList* list = target->GetCommands();
            if (list && GetRenderPipeline(kPipelineBlur)) {
                list->SetPipeline(GetRenderPipeline(kPipelineBlur), opaque);
                SetUniforms(*list, &vertex, sizeof vertex, &uniforms, sizeof uniforms);
                list->SetTexture(source->GetFramebufferTexture());
                list->SetSampler(GetSampler(1, 0));
                DrawMesh(*list, PrimitiveType::Triangles, kMeshTexturedUnitQuad, 6, 0, 0);
                list->SetSampler(GetSampler(1, 1));
            }
            target->Submit();
            std::swap(source, target);
        }
    }
}

}  // namespace lorimo::render
