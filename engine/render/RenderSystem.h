#pragma once
// The renderer's one process-wide object. It owns the backend (a GPU backend made by the
// installed factory, or the null backend when headless) and every renderer-wide service: the
// render image cache and image streamer, the pipeline table, the sampler table, the buffer
// manager, the mesh buffer pool with the built-in meshes, the image resource manager, the render
// model manager, the work queue, the capture queue and the registry of render contexts. It
// brackets every frame, runs the pool's uploads and frees at its end, estimates
// the video-memory budget the caches share, and drops and rebuilds all GPU state around a
// suspension. Main thread only.
//
// While initialised it is the installed render services (RenderServices.h), so drawing code
// reaches the backend, the pipelines, the samplers and the buffer manager through them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/BufferManager.h"
#include "engine/render/LineDashPattern.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderPipelines.h"
#include "engine/render/RenderServices.h"
#include "engine/render/RenderWorkQueue.h"
#include "engine/render/backend/RenderBackend.h"
#include "engine/render/geometry/MeshBufferPool.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/runtime/RenderServices.h"

namespace lorimo {
class JobQueue;
}

namespace lorimo::render {

class Image;
class GlyphShapeCache;
class GlyphTextureCache;
class ImageResourceManager;
class ImageEffectBaker;
class ImageResource;
class MipImageImpl;
struct Gradient;
struct ImageEffect;
class ImageStreamer;
class CanvasRenderer;
class RenderCaptureQueue;
class Scene;
class ShadowGenerator;
class ImpostorGenerator;
class ImpostorManager;
class CorvinRenderer;
class Scene3D;
class RenderCommandList;
class RenderImageCache;
struct CaptureTask;

// Filled from the engine configuration at every Init; a value read once stays for the process.
struct RendererConfig {
    int32_t swapInterval = -1;
    int32_t videoMemorySize = 0;  // MB; 0: use the estimate
    bool eglRecordable = false;
    int32_t animImageBufferLeadTime = 100;
    bool forceCompressedMipmaps = false;
};
RendererConfig& GetRendererConfig();

// Switches fixed at construction.
struct RenderSettings {
    bool tintImageLevels = false;
    bool forceImageLevel = false;
    int32_t forcedImageLevel = 0;
    int32_t maxBlurBoxWidth = 20;
    bool disableShadowGeneration = false;
    int32_t shadowsPerFrame = 4;
    // What the canvas draws (model kinds, image kinds) and how.
    bool drawShapes = true;
    bool drawStaticImages = true;
    bool drawMipImages = true;
    bool drawGIFImages = true;
    bool drawVIGImages = true;
    bool drawVideoImages = true;
    bool drawTexts = true;
    bool drawUIModels = true;
    bool drawZoomAreaDecorators = true;
    bool forceShapeLevel = false;
    int32_t forcedShapeLevel = 0;
    int32_t textMode = 0;  // 0 automatic, 1 glyph shapes only, 2 glyph atlas only
    int32_t forcedTextLevel = 0;
    int32_t forcedAtlasLevel = 0;
    bool forceTextLevel = false;
    bool tintTextLevels = false;
    int32_t impostorMode = 0;  // 0 automatic, 1 never, 2 impostors only
    bool disableShadows = false;
    bool wireframe = false;
    bool disableCanvas = false;
    bool disableCulling = false;
    int32_t maxCanvasDrawCalls = 0;  // positive: the canvas commands end after that many draws
    int32_t gifFrameOverride = -1;
    // 3D scenes. Shapes take forceShapeLevel / forcedShapeLevel, glyph runs forceTextLevel /
    // forcedAtlasLevel.
    bool keepShadowSilhouettes = false;  // an invalid shadow is not rendered again
    bool noShadowBlur = false;
    bool frustumCulling = true;
    bool sortOpaqueList = false;  // nearest opaque card first
    bool noOpaquePass = false;    // every card blended, none drawn with depth writes
    bool cacheShapes = false;     // shapes drawn through a cached offscreen image
    bool alwaysRerenderCachedShapes = false;
    bool overdrawView = false;  // fragments counted in the stencil and shown as a heat map
    int32_t overdrawLevels = 5;
};

// Per-frame counters for display, reset by BeginFrame.
struct FrameStatistics {
    int32_t entitiesDrawn = 0;
    int32_t shapesDrawn = 0;
    int32_t mipImagesDrawn = 0;
    int32_t textsDrawn = 0;
    int32_t uiModelsDrawn = 0;
    int32_t zoomAreaDecoratorsDrawn = 0;
    int32_t mipImageEntities = 0;
    int32_t gifImageEntities = 0;
    int32_t vigImageEntities = 0;
    int32_t staticImageEntities = 0;
    int32_t videoImageEntities = 0;
    int32_t culledOutsideView = 0;
    int32_t culledTooSmall = 0;
    int32_t culledTransparent = 0;
    int32_t textsAsShapes = 0;
    int32_t atlasGlyphBatches = 0;
    int32_t imageTilesDrawn = 0;
    int32_t contextsSubmitted = 0;
};

enum BuiltinMeshId : int32_t {
    kMeshUnitQuad = 0,
    kMeshFullScreenQuad = 1,
    kMeshInstancedQuads = 2,
    kMeshTexturedUnitQuad = 3,
    kMeshFrame = 4,
    // The 3D renderer's cards: the unit card grown by its anti-aliasing margin, the card shrunk
    // by it, and the band between the two.
    kMeshOutsetQuad = 5,
    kMeshInsetQuad = 6,
    kMeshEdgeRing = 7,
};
inline constexpr int kBuiltinMeshCount = 8;

// A built-in mesh is a permanent record of the mesh buffer pool.
struct BuiltinMesh {
    MeshBuffer* buffer = nullptr;
    int32_t indexCount = 0;
};

// Box widths for n successive box filters approximating a Gaussian; `scale` is the factor by
// which the source must be reduced before blurring.
struct BlurKernel {
    int32_t lowerWidth = 1;
    int32_t upperWidth = 3;
    int32_t lowerPasses = 0;
    float scale = 1;
};

// The 2x2 part (two columns) and offset of a texture-space box turned by quarter turns.
struct QuarterTurn {
    float column0[2];
    float column1[2];
    float offset[2];
};

// The fragment block of the box-filter pipeline.
struct BoxFilterUniforms {
    int32_t taps[2];
    float start[2];
    float step[2];
    float weight;
    float pad;
    float multiply[4];
    float add[4];
};
static_assert(sizeof(BoxFilterUniforms) == 64);

class Impostor;
class IImpostorManager;
struct PrefabContent;

// Gives an impostor back to the manager that made it.
struct ImpostorDeleter {
    IImpostorManager* manager = nullptr;
    void operator()(Impostor* impostor) const;
};
using ImpostorPtr = std::unique_ptr<Impostor, ImpostorDeleter>;

// Pictures that stand in for prefabs (the render system's manager makes them).
class IImpostorManager {
public:
    virtual void RestoreImpostors() {}
    virtual ImpostorPtr CreateImpostor(const PrefabContent&, int32_t, bool) { return ImpostorPtr(nullptr, {this}); }
    virtual void ReleaseImpostor(Impostor*) {}

protected:
    ~IImpostorManager() = default;
};

inline void ImpostorDeleter::operator()(Impostor* impostor) const {
    if (impostor && manager) manager->ReleaseImpostor(impostor);
}

class RenderSystem final : public lorimo::IRenderSystem, public IRenderServices {
public:
    using BackendFactory = std::function<std::unique_ptr<RenderBackend>()>;
    using Clock = double (*)();

    // The process-wide factory of GPU backends (installed by the GPU backend's library).
    static void SetGPUBackendFactory(BackendFactory factory);

    // Inert until Init; `clock` (monotonic milliseconds) times frames and budgets.
    explicit RenderSystem(Clock clock = nullptr, const RenderSettings& settings = RenderSettings{});
    // Aborts the process when still initialised.
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // This instance's GPU backend factory instead of the process-wide one.
    void SetBackendFactory(BackendFactory factory) { factory_ = std::move(factory); }

    // lorimo::IRenderSystem
    bool Init(void* fontManager) override;
    bool InitHeadless(void* fontManager) override;
    void Shutdown() override;
    void SuspendGraphics() override;
    void ResumeGraphics() override;
    IRenderContext* CreateRenderContext(platform::Window* window, int32_t width, int32_t height,
                                        const RenderContextSettings& settings) override;
    void DestroyRenderContext(lorimo::IRenderContext* context) override;
    void BeginFrame() override;
    void RunCaptureTasks() override { ProcessCaptures(); }
    void EndFrame() override;
    double GetLastFrameDuration() override { return lastFrameDuration_; }
    lorimo::IModelManager* GetModelManager() override { return &models_; }
    lorimo::IImageResourceManager* GetImageResourceManager() override;

    // Offscreen contexts.
    IRenderContext* CreateRenderContext(TSize<int> size, const RenderContextSettings& settings);
    IRenderContext* CreateRenderContext(const std::string& name, TSize<int> size, bool flag);

    // 2D scenes, owned here until destroyed by their owner.
    Scene* CreateScene();
    void DestroyScene(Scene* scene);
    const std::vector<Scene*>& GetScenes() const { return scenes_; }
    // 3D scenes, owned by the render system's one 3D renderer.
    Scene3D* CreateScene3D();
    void DestroyScene3D(Scene3D* scene);
    CorvinRenderer* GetCorvinRenderer() { return corvin_.get(); }
    // Draws 2D scenes (made by Init, gone after Shutdown).
    CanvasRenderer* GetCanvasRenderer() { return canvas_.get(); }
    // Makes the pictures of drop shadows (made by the first Init, kept after Shutdown).
    ShadowGenerator* GetShadowGenerator() { return shadowGenerator_.get(); }
    // Text levels that drawing asked to be rebuilt, each level at most once a frame; EndFrame hands
    // them to the work queue. Passes without a frame request list (3D scenes) ask through
    // RequestTextLevel; a model that goes away takes its requests with it.
    std::vector<TextLevelRequest>& GetTextLevelQueue() { return textLevelQueue_; }
    void RequestTextLevel(ITextLevels* model, int32_t level);
    void ForgetTextLevels(const ITextLevels* model);

    // Captures: ids from 1; ProcessCaptures advances the queue once a frame.
    int32_t AddCaptureTask(CaptureTask task);
    void CancelCaptureTask(int32_t id);
    void ProcessCaptures();

    // Image effect bakes into PNG bytes (ImageEffectBaker.h); the baker is made by the first task
    // and goes with Shutdown. Cancelling while there is no baker does nothing.
    int32_t AddImageEffectTask(ImageResource* resource, const ImageEffect* effects, int32_t count,
                               std::optional<int32_t> maxSize, std::function<void(std::vector<uint8_t>)> callback);
    void CancelImageEffectTask(int32_t id);
    ImageEffectBaker* GetImageEffectBaker() { return baker_.get(); }

    // IRenderServices
    RenderBackend* GetRenderBackend() override { return backend_.get(); }
    int32_t GetFrameNumber() override { return frameNumber_; }
    double GetFrameStartTimeMs() override { return frameStartTime_; }
    RenderImageCache* GetRenderImageCache() override { return imageCache_.get(); }
    ImageStreamer* GetStreamingImageLoader() override { return streamer_.get(); }
    BufferManager* GetBufferManager() override { return &bufferManager_; }
    MeshBufferPool* GetMeshBufferPool() override { return &meshPool_; }
    RenderPipelineState* GetRenderPipeline(int32_t id) override { return render::GetRenderPipeline(pipelines_, id); }
    SamplerState* GetSampler(int32_t clamp, int32_t linear) override;
    RenderSystem* GetRenderSystem() override { return this; }

    bool IsInitialized() const { return initialized_; }
    bool IsHeadless() const { return headless_; }
    bool IsSuspended() const { return suspended_; }
    int64_t GetVideoMemoryMB() const { return videoMemoryMB_; }
    bool IsVideoMemoryEstimated() const { return videoMemoryEstimated_; }
    int64_t GetImageCacheBudget() const { return imageCacheBudget_; }
    int64_t GetMeshBudget() const { return meshPool_.GetBudget(); }
    ImageResourceManager* GetImageResources() { return resources_.get(); }
    ModelManager& GetModels() { return models_; }
    RenderWorkQueue& GetWorkQueue() { return workQueue_; }
    RenderCaptureQueue* GetCaptureQueue() { return captures_.get(); }
    const std::vector<std::unique_ptr<RenderContext>>& GetContexts() const { return contexts_; }
    const FrameStatistics* GetFrameStatistics() const { return &frameStatistics_; }
    const RenderSettings& GetSettings() const { return settings_; }
    void* GetFontManager() const { return fontManager_; }
    JobQueue* GetResourceLoadingQueue() const { return loadingQueue_; }
    JobQueue* GetResourcePreparationQueue() const { return preparationQueue_; }
    const BuiltinMesh& GetBuiltinMesh(int32_t id) const { return builtinMeshes_[size_t(id)]; }
    LineDashPatternCache& GetLineDashPatternCache() { return dashPatterns_; }
    // Glyph atlases over the font manager given to Init (made by Init, gone after Shutdown).
    GlyphTextureCache* GetGlyphTextureCache() { return glyphTextures_.get(); }
    // Glyph outlines as shape models (made by Init, gone after Shutdown).
    GlyphShapeCache* GetGlyphShapeCache() { return glyphShapes_.get(); }
    IImpostorManager* GetImpostorManager();
    ImpostorGenerator* GetImpostorGenerator() { return impostorGenerator_.get(); }
    // The 1 x 1 white image UI batches without an image sample.
    Image* GetWhiteImage() const { return white_; }

    // Runs the context's recorded commands on its framebuffer when there are any.
    void Submit(RenderContext& context);

    // ---- drawing services: they only append commands ----
    // A clear of every attachment to transparent black: the list's first clear, else a command.
    static void ClearToDefault(RenderCommandList& list);
    static void ClearList(RenderCommandList& list, const float color[4], uint8_t flags);
    // Fragment block first, then the vertex block.
    void SetUniforms(RenderCommandList& list, const void* vertex, int32_t vertexSize, const void* fragment,
                     int32_t fragmentSize);
    void SetSolidColourPipeline(RenderCommandList& list, const float transform[16], const float color[4],
                                const PipelineSettings& state);
    void DrawColouredQuad(RenderCommandList& list, const float transform[16], const float color[4],
                          const PipelineSettings& state);
    void DrawUnitQuad(RenderCommandList& list);
    void SetPipelineByIndex(RenderCommandList& list, int32_t id, const PipelineSettings& state);
    void DrawTexturedQuad(RenderCommandList& list, int32_t id, GPUTexture* texture, const PipelineSettings& state);
    void DrawFullScreenQuad(RenderCommandList& list, int32_t id, const PipelineSettings& state);
    void DrawMesh(RenderCommandList& list, PrimitiveType primitive, int32_t mesh, int32_t indexCount,
                  int32_t baseVertex, int32_t firstIndex);
    // A heat map of the stencil counts over the whole viewport: counts 1 .. levels - 1 each get
    // their colour, counts of `levels` and above the last one.
    void DrawOverdrawOverlay(RenderCommandList& list, int32_t levels);
    // Appends the UI model's draws: pipeline "Texture2D color", the model's lists copied into
    // per-frame buffers, one draw per batch with an image that has a texture.
    void DrawUIModel(RenderCommandList& list, const UIModel& model, const float transform[16],
                     const PipelineSettings& state, const Cxform& cxform, bool useClipRects);
    // M x translate(box minimum) x scale(box size): the unit quad covers the box.
    static void TransformForBox(const float m[16], const Box2f& box, float out[16]);
    // The box (x0, y0, x1, y1 in texture space) turned by 0..3 quarter turns; more turns leave it.
    static QuarterTurn QuarterTurnTransform(const Box2f& box, int32_t turns);
    static BoxFilterUniforms BoxFilterParameters(float scaleX, float scaleY, float texelX, float texelY,
                                                 const Cxform& cxform);
    static BlurKernel ComputeBlurKernel(int32_t passes, float sigma, int32_t maxBoxWidth = 20);
    // out = m x n, 4 x 4 column-major.
    static void MultiplyMatrices(const float m[16], const float n[16], float out[16]);

    // ---- gradient fills ----
    // Sets the gradient's pipeline ("Simple linear gradient" for two padded stops without a
    // focal point, "Simple radial gradient" for two padded stops of a radial gradient, else
    // "Complex gradient" with at most 16 stops) and pushes its uniforms; the caller then draws
    // geometry in the coordinates of `box` under `transform`. Ratio points are fractions of `box`.
    void SetGradientFill(RenderCommandList& list, const float transform[16], const Box2f& box, const Gradient& gradient,
                         const PipelineSettings& state);

    // ---- mip image levels ----
    // The smallest level (highest index) whose pixels cover the image's size on screen under
    // `transform`, counted from the last level down to level 1; level 0 when none does.
    static int32_t ChooseMipLevel(const MipImageImpl& image, const float transform[16], const float viewport[4]);
    // A level whose tiles covering `area` (image pixels) are resident: the desired one, else a
    // larger one, else a smaller one; -1 when none is. When a substitute is found the missing
    // level is asked for in `requests` (the desired level after a larger one, the level one
    // finer than a smaller one).
    static int32_t FindAvailableMipLevel(MipImageImpl& image, int32_t desired, const Box2f& area, bool wrap,
                                         FrameRequestList* requests);
    // Draws the area of the image (image pixels, mapped by `transform`) at the best resident
    // level. True when the wanted level was drawn or the image failed; false while it is loading,
    // when another level was drawn, or when exactOnly is set and only another level is there
    // (then nothing is drawn).
    bool RenderImageLOD(RenderCommandList& list, MipImageImpl& image, const float transform[16],
                        const float viewport[4], const Box2f& area, const Cxform& cxform, const ImageEffect* effects,
                        int32_t effectCount, const PipelineSettings& state, FrameRequestList& requests,
                        bool exactOnly);
    // One level: tile by tile over the tiles the area covers, or the level's one texture.
    void RenderImageLODTiled(RenderCommandList& list, MipImageImpl& image, const Box2f& area, const Cxform& cxform,
                             const ImageEffect* effects, int32_t effectCount, const PipelineSettings& state,
                             const float transform[16], int32_t level);
    void RenderImageLODNonTiled(RenderCommandList& list, MipImageImpl& image, const Box2f& area, const Cxform& cxform,
                                const ImageEffect* effects, int32_t effectCount, const PipelineSettings& state,
                                const float transform[16], int32_t level);
    // The first quad of built-in mesh 2 with the tile's texture (the missing-texture image when it
    // has none); the vertex uniforms are the caller's.
    void RenderImageTile(RenderCommandList& list, MipImageImpl& image, int32_t level, int32_t column, int32_t row,
                         int32_t pipeline, const PipelineSettings& state);
    // A separable box blur of the rectangle (pixels of A) that ends in A; B is scratch space.
    void BlurBetweenContexts(RenderContext& a, RenderContext& b, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t lowerPasses, int32_t passes, int32_t lowerWidth, int32_t upperWidth);

private:
    bool Start(void* fontManager, bool headless);
    void EstimateVideoMemory();
    void SetBudgets();
    bool CreateDefaultBuffers();
    void ReleaseBuiltinMeshes();
    // Drops every GPU object and puts the null backend in place: graphics are suspended.
    void ReleaseGPUState();
    std::unique_ptr<RenderBackend> MakeGPUBackend();
    void ReadConfig();

    Clock clock_;
    BackendFactory factory_;
    bool initialized_ = false;
    bool headless_ = false;
    bool suspended_ = false;
    int64_t videoMemoryMB_ = 0;
    bool videoMemoryEstimated_ = false;
    int64_t imageCacheBudget_ = 0;
    JobQueue* loadingQueue_ = nullptr;
    JobQueue* preparationQueue_ = nullptr;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<RenderImageCache> imageCache_;
    std::unique_ptr<ImageStreamer> streamer_;
    std::unique_ptr<GlyphTextureCache> glyphTextures_;
    std::unique_ptr<GlyphShapeCache> glyphShapes_;
    PipelineTable pipelines_;
    BufferManager bufferManager_;
    MeshBufferPool meshPool_;  // after the buffer manager, whose regions it returns
    void* fontManager_ = nullptr;
    std::unique_ptr<ImageResourceManager> resources_;
    ModelManager models_;
    LineDashPatternCache dashPatterns_;
    std::unique_ptr<ImpostorGenerator> impostorGenerator_;
    std::unique_ptr<ImpostorManager> impostors_;
    RenderWorkQueue workQueue_;
    std::vector<std::unique_ptr<RenderContext>> contexts_;
    FrameStatistics frameStatistics_;
    double frameStartTime_ = 0;
    int32_t frameNumber_ = 0;
    std::array<std::unique_ptr<SamplerState>, 4> samplers_;
    std::array<BuiltinMesh, kBuiltinMeshCount> builtinMeshes_;
    RenderSettings settings_;
    std::unique_ptr<RenderCaptureQueue> captures_;
    std::unique_ptr<ImageEffectBaker> baker_;  // its captures go before the capture queue
    double lastFrameDuration_ = 0;
    Image* white_ = nullptr;
    std::unique_ptr<CanvasRenderer> canvas_;
    std::unique_ptr<ShadowGenerator> shadowGenerator_;
    std::unique_ptr<CorvinRenderer> corvin_;
    std::vector<Scene*> scenes_;
    std::vector<TextLevelRequest> textLevelQueue_;
};

// The process-wide render system, constructed on first use.
RenderSystem& GetRenderSystem();

}  // namespace lorimo::render
