#include "engine/render/models/ZoomAreaDecoratorModel.h"

#include <algorithm>

namespace lorimo::render {

ZoomAreaDecoratorModel::ZoomAreaDecoratorModel(ZoomAreaDecoratorModelImpl* impl) : RenderModel(impl), impl_(impl) {}

TSize<float> ZoomAreaDecoratorModel::GetSize() const { return impl_->GetSize(); }
void ZoomAreaDecoratorModel::SetSize(float width, float height) { impl_->SetSize(width, height); }
const Color& ZoomAreaDecoratorModel::GetFirstColor() const { return impl_->GetFirstColor(); }
void ZoomAreaDecoratorModel::SetFirstColor(const Color& color) { impl_->SetFirstColor(color); }
const Color& ZoomAreaDecoratorModel::GetSecondColor() const { return impl_->GetSecondColor(); }
void ZoomAreaDecoratorModel::SetSecondColor(const Color& color) { impl_->SetSecondColor(color); }

ZoomAreaDecoratorModelImpl::ZoomAreaDecoratorModelImpl(float width, float height, float extra, float lineWidth,
                                                       float referenceSize, const Color& first, const Color& second)
    : RenderModelImpl(ModelType::ZoomAreaDecorator),
      size_{width, height},
      bounds_(ComputeBounds(width, height, lineWidth, referenceSize)),
      extra_(extra),
      lineWidth_(lineWidth),
      referenceSize_(referenceSize),
      first_(first),
      second_(second) {}

Box2f ZoomAreaDecoratorModelImpl::ComputeBounds(float width, float height, float lineWidth, float referenceSize) {
    const float m = lineWidth * 0.5f * (std::min(width, height) / referenceSize);
    return Box2f(-m, -m, width + m, height + m);
}

void ZoomAreaDecoratorModelImpl::SetSize(float width, float height) {
    size_ = {width, height};
    bounds_ = ComputeBounds(width, height, lineWidth_, referenceSize_);
    NotifyBoundsChanged(bounds_);
}

}  // namespace lorimo::render
