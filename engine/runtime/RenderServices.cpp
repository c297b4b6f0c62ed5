#include "engine/runtime/RenderServices.h"

namespace lorimo {
void UIModel::Clear() {
    vertices_.clear();
    indices_.clear();
    primitives_.clear();
    if (!clipped_) bounds_ = Box2f(0, 0, 1, 1);
}

void UIModel::AddVertices(int32_t count, const UIVertex* vertices) {
    if (count > 0 && vertices) vertices_.insert(vertices_.end(), vertices, vertices + count);
}

void UIModel::AddIndices(int32_t count, const uint16_t* indices) {
    if (count > 0 && indices) indices_.insert(indices_.end(), indices, indices + count);
}

void UIModel::AddPrimitives(int32_t count, const UIPrimitive* primitives) {
    if (count <= 0 || !primitives) return;
    if (!clipped_) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t* r = primitives[i].scissor;
            bounds_.Extend(Box2f(float(r[0]), float(r[1]), float(r[0] + r[2]), float(r[1] + r[3])));
        }
    }
    const size_t first = primitives_.size();
    primitives_.insert(primitives_.end(), primitives, primitives + count);
    for (size_t i = first; i < primitives_.size(); ++i)
        if (!primitives_[i].texture) primitives_[i].texture = defaultTexture_;
}

void UIModel::SetClipRect(const Box2f& rect) {
    clipped_ = true;
    bounds_ = rect;
}

}  // namespace lorimo
