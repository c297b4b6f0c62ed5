#pragma once
// The owner of every render model: it makes them, links them into one list, tells them about
// graphics suspension and resumption, and deletes what is left at render-system shutdown.
// Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/render/models/RenderModel.h"
#include "engine/runtime/RenderServices.h"
#include "foundation/Color.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Path.h"
#include "foundation/Size.h"

namespace lorimo::render {

class ImageModel;
class ImageResource;
class ScaledImage;
class Shape2DBuilder;
class TextModel;
struct TextRenderData;
class ZoomAreaDecoratorModel;

class ModelManager final : public lorimo::IModelManager {
public:
    ModelManager();
    // Unlinks (does not delete) models still listed: ReleaseAll must have run.
    ~ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    // Allocates and constructs a model of a concrete class and links it at the tail; a
    // constructor that throws leaves nothing linked.
    template <class T, class... Args>
    T* Create(Args&&... args) {
        auto model = std::make_unique<T>(std::forward<Args>(args)...);
        IntrusiveListHook::InsertBefore(&model->managerHook, &models_);
        return model.release();
    }

    // UI models, through the engine's UIModel (UIModelImpl::FromUIModel gives the render model).
    lorimo::UIModel* CreateUIModel() override;
    void ReleaseModel(lorimo::UIModel* model) override;

    RenderModel* CreateLoadingProxyModel(const Box2f& bounds, std::function<void()> load);
    // Laid-out text (TextModel.h); an eager model builds its smallest glyph level at once.
    TextModel* CreateTextModel(const TextRenderData& data, bool eager);
    // The frame around a zoom area (ZoomAreaDecoratorModel.h); `extra` is kept for drawing.
    ZoomAreaDecoratorModel* CreateZoomAreaDecoratorModel(float width, float height, float extra, float lineWidth,
                                                         float referenceSize, const Color& first,
                                                         const Color& second);
    // An image file shown reduced to at most maxSize pixels a side; the reduced copy is written
    // into cacheFolder (see ScaledImage.h).
    ScaledImage* CreateScaledImage(const std::string& name, int32_t maxSize, const Path& source,
                                   const Path& cacheFolder);

    // A vector shape's model (geometry/ShapeModel.h); `generateNow` builds a level at once, `glyph`
    // marks glyph shapes.
    RenderModel* CreateShapeModel(Shape2DBuilder shape, bool generateNow, bool glyph = false);

    // The model that shows an image resource (models/ImageModel.h); 1 x 1 until the resource
    // reports its size, unless a size is given.
    ImageModel* CreateImageModel(ImageResource* resource);
    ImageModel* CreateImageModel(ImageResource* resource, TSize<int> size);

    // Deletes a model made by this manager.
    void ReleaseModel(RenderModel* model);
    // An owning handle that gives the model back to this manager.
    RenderModelPtr MakeHandle(RenderModel* model) { return RenderModelPtr(model, ModelDeleter{this}); }

    // Deletes every model, first to last.
    void ReleaseAll();
    void SuspendAll();
    void ResumeAll();
    size_t GetModelCount() const;

    // The image UI primitives without one sample.
    void SetDefaultUITexture(void* texture) { defaultUITexture_ = texture; }

private:
    template <class F>
    void ForEach(F&& f);

    IntrusiveListHead models_;
    void* defaultUITexture_ = nullptr;
};

}  // namespace lorimo::render
