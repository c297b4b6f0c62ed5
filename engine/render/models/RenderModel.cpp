#include "engine/render/models/RenderModel.h"

#include "engine/render/models/ModelManager.h"

namespace lorimo::render {

const char* GetModelTypeName(int32_t type) {
    static const char* const kNames[] = {"Image",        "Shape", "Text", "UI", "ScaledImage", "LoadingProxy",
                                         "ZoomAreaDecorator", "?"};
    return type >= 0 && type < 8 ? kNames[type] : "";
}

ModelType RenderModel::GetType() const { return impl_->GetType(); }
Box2f RenderModel::GetBounds() const { return impl_->GetBounds(); }
bool RenderModel::IsReady() const { return impl_->IsReady(); }
bool RenderModel::HasFailed() const { return impl_->HasFailed(); }

ObjectId RenderModel::WhenReady(std::function<void(bool)> callback) {
    if (impl_->IsReady()) {
        if (callback) callback(true);
        return ObjectId();
    }
    if (impl_->HasFailed()) {
        if (callback) callback(false);
        return ObjectId();
    }
    return impl_->GetReadyCallbacks().Add(std::move(callback));
}

void RenderModel::CancelWhenReady(ObjectId id) { impl_->GetReadyCallbacks().Remove(id); }

RenderModelImpl::~RenderModelImpl() { managerHook.Unlink(); }

void ModelDeleter::operator()(RenderModel* model) const {
    if (model && manager) manager->ReleaseModel(model);
}

}  // namespace lorimo::render
