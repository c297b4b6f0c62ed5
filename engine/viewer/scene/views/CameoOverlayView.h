#pragma once
// The presenter's camera picture as a round bubble over the content, with a soft shadow, in a
// corner of the content rectangle. It grows in when the camera starts and shrinks out when it
// stops; the user can drag it, and released outside the allowed range it glides back. It draws
// straight into the render context after the scene and sees input before the canvas does.

#include <cstdint>
#include <utility>

#include "engine/render/images/ImageResource.h"
#include "engine/viewer/scene/views/ViewerServices.h"
#include "foundation/Anim.h"
#include "foundation/Easing.h"
#include "foundation/Path.h"
#include "foundation/Rect.h"

namespace lorimo {
struct InputEvent;
}

namespace lorimo::render {
class IRenderContext;
class ImageResourceManager;
class StaticImage;
}  // namespace lorimo::render

namespace lorimo::viewer {

// Told the bubble's normalised position after a drag.
class ICameoPositionObserver {
public:
    virtual void OnCameoPositionChanged(float x, float y) = 0;

protected:
    ~ICameoPositionObserver() = default;
};

class CameoOverlayView final : public IViewerVideoCameraStatusListener {
public:
    static constexpr int32_t kCursorHover = 3;
    static constexpr int32_t kCursorDrag = 4;

    explicit CameoOverlayView(render::ImageResourceManager& images);
    ~CameoOverlayView() override;
    CameoOverlayView(const CameoOverlayView&) = delete;
    CameoOverlayView& operator=(const CameoOverlayView&) = delete;

    void OnStatusChanged(int32_t status) override;

    // The shadow picture from the image cache, and a new black picture.
    void Init(common::ModelMaps& maps, const Path& base);
    void ReleaseBlackImage();
    void SetContentRect(const RectI& rect);
    // A scene with a logo keeps the bubble above it.
    void SetDefaultPosition(bool hasLogo);
    void SetCameraController(ViewerVideoCameraController* controller);
    // `observer` points at the host's current observer (which may be null).
    void SetPositionObserver(ICameoPositionObserver* const* observer) { positionObserver_ = observer; }

    void Update(double time);
    bool IsVisible() const;
    void Draw(render::IRenderContext& context);
    bool HandleInput(const InputEvent& event);
    // (has a cursor, its kind).
    std::pair<bool, int32_t> GetCursor() const;

    bool NeedsRedraw() const { return redraw_; }
    float GetRadiusFraction() const { return radius_; }
    std::pair<float, float> GetPosition() const { return {position_.x, position_.y}; }
    // The bubble's centre and radius in view coordinates.
    glm::vec2 GetCenter() const;
    float GetRadius() const { return radius_ * rect_.z; }
    bool IsDragging() const { return dragging_; }

private:
    float Inset() const { return (margin_ + fullRadius_) * rect_.z; }
    bool IsInside(const glm::vec2& p) const;
    void StartRadiusClip(float target);

    ICameoPositionObserver* const* positionObserver_ = nullptr;
    bool redraw_ = true;
    ViewerVideoCameraController* camera_ = nullptr;
    int32_t status_ = 2;
    glm::vec4 rect_{0, 0, 0, 0};
    float margin_ = 0.005f;
    float radius_ = 0.0f;
    float fullRadius_ = 0.0815f;
    glm::vec2 position_{0.0f, 1.0f};
    bool dragging_ = false;
    glm::vec2 dragCenter_{0, 0};
    glm::vec2 dragPointer_{0, 0};
    bool hover_ = false;
    CubicBezierEasing easing_{0.8, 0.0, 0.2, 1.0};
    anim::ClipPlayer player_;
    uint32_t statusClip_ = 0;
    uint32_t positionClip_ = 0;
    render::IRenderImage* shadow_ = nullptr;
    render::ImageResourceManager& images_;
    render::StaticImage* black_ = nullptr;
};

}  // namespace lorimo::viewer
