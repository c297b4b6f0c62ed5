#pragma once
// The frame drawn around a zoom area: a size, a line width relative to a reference size and two
// colours. Its bounds reach half the scaled line width beyond the size on every side, so the
// frame's outer half is never culled. Main thread only.

#include "engine/render/models/RenderModel.h"
#include "foundation/Color.h"
#include "foundation/Size.h"

namespace lorimo::render {

class ZoomAreaDecoratorModelImpl;

// The model's public handle, embedded in its implementation.
class ZoomAreaDecoratorModel final : public RenderModel {
public:
    explicit ZoomAreaDecoratorModel(ZoomAreaDecoratorModelImpl* impl);

    TSize<float> GetSize() const;
    void SetSize(float width, float height);
    const Color& GetFirstColor() const;
    void SetFirstColor(const Color& color);
    const Color& GetSecondColor() const;
    void SetSecondColor(const Color& color);

    ZoomAreaDecoratorModelImpl* GetDecoratorImpl() const { return impl_; }

private:
    ZoomAreaDecoratorModelImpl* impl_;
};

class ZoomAreaDecoratorModelImpl final : public RenderModelImpl {
public:
    // `extra` is kept for drawing; the model itself does not use it.
    ZoomAreaDecoratorModelImpl(float width, float height, float extra, float lineWidth, float referenceSize,
                               const Color& first, const Color& second);

    // (-m, -m)-(width + m, height + m), m = lineWidth * 0.5 * min(width, height) / referenceSize.
    static Box2f ComputeBounds(float width, float height, float lineWidth, float referenceSize);

    RenderModel* GetRenderModel() override { return &handle_; }
    ZoomAreaDecoratorModel* GetDecoratorModel() { return &handle_; }
    Box2f GetBounds() const override { return bounds_; }
    bool IsReady() const override { return true; }
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}
    bool HasDynamicBounds() const override { return true; }

    // New bounds, told to the bounds listeners.
    void SetSize(float width, float height);
    TSize<float> GetSize() const { return size_; }
    float GetExtraValue() const { return extra_; }
    float GetLineWidth() const { return lineWidth_; }
    float GetReferenceSize() const { return referenceSize_; }
    const Color& GetFirstColor() const { return first_; }
    void SetFirstColor(const Color& color) { first_ = color; }
    const Color& GetSecondColor() const { return second_; }
    void SetSecondColor(const Color& color) { second_ = color; }

private:
    ZoomAreaDecoratorModel handle_{this};
    TSize<float> size_;
    Box2f bounds_;
    float extra_;
    float lineWidth_;
    float referenceSize_;
    Color first_;
    Color second_;
};

}  // namespace lorimo::render
