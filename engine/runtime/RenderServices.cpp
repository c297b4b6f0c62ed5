#include "engine/runtime/RenderServices.h"

#include <algorithm>

namespace lorimo {
void UIModel::Clear() {
    vertices_.clear();
    indices_.clear();
    primitives_.clear();
    std::fill(std::begin(bounds_), std::end(bounds_), 0);
}

void UIModel::AddVertices(int32_t count, const UIVertex* vertices) {
    if (count > 0 && vertices) vertices_.insert(vertices_.end(), vertices, vertices + count);
}

void UIModel::AddIndices(int32_t count, const uint16_t* indices) {
    if (count > 0 && indices) indices_.insert(indices_.end(), indices, indices + count);
}

void UIModel::AddPrimitives(int32_t count, const UIPrimitive* primitives) {
    if (count <= 0 || !primitives) return;
    for (int32_t i = 0; i < count; ++i) {
        UIPrimitive p = primitives[i];
        if (!p.texture) p.texture = defaultTexture_;
        const int32_t x0 = p.scissor[0], y0 = p.scissor[1], x1 = x0 + p.scissor[2], y1 = y0 + p.scissor[3];
        if (primitives_.empty()) {
            bounds_[0] = x0, bounds_[1] = y0, bounds_[2] = x1, bounds_[3] = y1;
        } else {
            bounds_[0] = std::min(bounds_[0], x0);
            bounds_[1] = std::min(bounds_[1], y0);
            bounds_[2] = std::max(bounds_[2], x1);
            bounds_[3] = std::max(bounds_[3], y1);
        }
        primitives_.push_back(p);
    }
}

void UIModel::SetClipRect(const int32_t rect[4]) { std::copy(rect, rect + 4, clip_); }

}  // namespace lorimo
