#include "engine/render/models/ModelManager.h"

#include "engine/render/models/ImageModel.h"
#include "engine/render/models/ScaledImage.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/models/ZoomAreaDecoratorModel.h"

namespace lorimo::render {

namespace {

RenderModelImpl* ModelOf(IntrusiveListHook* hook) {
    return ListElement<RenderModelImpl>(hook, LORIMO_HOOK_OFFSET(RenderModelImpl, managerHook));
}

}  // namespace

ModelManager::ModelManager() = default;

ModelManager::~ModelManager() { models_.UnlinkAll(); }

lorimo::UIModel* ModelManager::CreateUIModel() { return &Create<UIModelImpl>(defaultUITexture_)->GetUIModel(); }

void ModelManager::ReleaseModel(lorimo::UIModel* model) {
    if (model) delete UIModelImpl::FromUIModel(model);
}

RenderModel* ModelManager::CreateLoadingProxyModel(const Box2f& bounds, std::function<void()> load) {
    return Create<LoadingProxyModelImpl>(bounds, std::move(load))->GetRenderModel();
}

TextModel* ModelManager::CreateTextModel(const TextRenderData& data, bool eager) {
    TextModelImpl* model = Create<TextModelImpl>();
    model->SetText(data, eager);
    return model->GetTextModel();
}

ZoomAreaDecoratorModel* ModelManager::CreateZoomAreaDecoratorModel(float width, float height, float extra,
                                                                   float lineWidth, float referenceSize,
                                                                   const Color& first, const Color& second) {
    return Create<ZoomAreaDecoratorModelImpl>(width, height, extra, lineWidth, referenceSize, first, second)
        ->GetDecoratorModel();
}

ScaledImage* ModelManager::CreateScaledImage(const std::string& name, int32_t maxSize, const Path& source,
                                             const Path& cacheFolder) {
    return Create<ScaledImageImpl>(name, maxSize, source, cacheFolder)->GetScaledImage();
}

ImageModel* ModelManager::CreateImageModel(ImageResource* resource) {
    return Create<ImageModelImpl>(resource)->GetModel();
}

ImageModel* ModelManager::CreateImageModel(ImageResource* resource, TSize<int> size) {
    return Create<ImageModelImpl>(resource, size)->GetModel();
}

void ModelManager::ReleaseModel(RenderModel* model) {
    if (model) delete model->GetImpl();
}

void ModelManager::ReleaseAll() {
    while (models_.IsLinked()) delete ModelOf(models_.next);
}

template <class F>
void ModelManager::ForEach(F&& f) {
    for (IntrusiveListHook* h = models_.next; h != &models_;) {
        IntrusiveListHook* next = h->next;
        f(*ModelOf(h));
        h = next;
    }
}

void ModelManager::SuspendAll() {
    ForEach([](RenderModelImpl& m) { m.OnGraphicsSuspended(); });
}

void ModelManager::ResumeAll() {
    ForEach([](RenderModelImpl& m) { m.OnGraphicsResumed(); });
}

size_t ModelManager::GetModelCount() const {
    size_t n = 0;
    for (const IntrusiveListHook* h = models_.next; h != &models_; h = h->next) ++n;
    return n;
}

}  // namespace lorimo::render
