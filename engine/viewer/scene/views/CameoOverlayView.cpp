#include "engine/viewer/scene/views/CameoOverlayView.h"

#include <algorithm>

#include "engine/image/ImageData.h"
#include "engine/render/RenderContext.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/RenderImage.h"
#include "engine/runtime/InputEvent.h"

namespace lorimo::viewer {

namespace {

// The shadow picture holds the bubble's square at (100, 64), 400 pixels across, in 593 x 587.
constexpr float kShadowBubble = 400.0f;
constexpr float kShadowLeft = 100.0f;
constexpr float kShadowTop = 64.0f;
constexpr float kShadowWidth = 593.0f;
constexpr float kShadowHeight = 587.0f;
constexpr double kGrowSeconds = 0.5;
constexpr double kGlideSeconds = 0.2;

bool IsStopped(int32_t status) { return status >= 2 && status <= 7; }

// Cuts one axis of a drawn span [start, start + size) to [lo, hi), and its texture span alike.
// Spans that do not overlap are kept whole.
void ClipAxis(float lo, float hi, float& start, float& size, float& texStart, float& texSize) {
    const float a = std::max(start, lo), b = std::min(start + size, hi);
    if (!(b > a) || size <= 0) return;
    texStart += (a - start) / size * texSize;
    texSize *= (b - a) / size;
    start = a;
    size = b - a;
}

}  // namespace

CameoOverlayView::CameoOverlayView(render::ImageResourceManager& images) : images_(images) {}

CameoOverlayView::~CameoOverlayView() {
    ReleaseBlackImage();
    if (camera_) camera_->SetStatusListener(nullptr);
}

void CameoOverlayView::Init(common::ModelMaps& maps, const Path& base) {
    Path path = base;
    shadow_ = maps.GetImage("__cameo-shadow", path.Append("images/cameo-shadow.png"));
    ReleaseBlackImage();
    black_ = images_.CreateStaticImage(
        "__cameo-black",
        []() {
            image::ImageDataPtr data = image::AllocateImage(1, 1, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
            if (data) {
                uint8_t* p = data->Pixels();
                p[0] = p[1] = p[2] = 0;
                p[3] = 255;
            }
            return data;
        },
        false);
}

void CameoOverlayView::ReleaseBlackImage() {
    if (black_) images_.ReleaseImageResource(static_cast<render::ImageResource*>(black_));
    black_ = nullptr;
}

void CameoOverlayView::SetContentRect(const RectI& rect) { rect_ = glm::vec4(rect); }

void CameoOverlayView::SetDefaultPosition(bool hasLogo) { position_ = glm::vec2(0.0f, hasLogo ? 0.8f : 1.0f); }

void CameoOverlayView::SetCameraController(ViewerVideoCameraController* controller) {
    if (camera_ && camera_ != controller) camera_->SetStatusListener(nullptr);
    camera_ = controller;
    if (camera_) camera_->SetStatusListener(this);
}

void CameoOverlayView::StartRadiusClip(float target) {
    player_.RemoveClip(statusClip_);
    anim::AnimationCurve<float> curve;
    curve.SetStartKey(radius_, 0.0f);
    curve.AddKey(target, anim::KeyTime::At(float(kGrowSeconds)), anim::BezierInterpolation{&easing_});
    anim::AnimationClip clip;
    clip.AddCurve(std::move(curve), &radius_);
    statusClip_ = player_.AddClip(std::move(clip));
}

void CameoOverlayView::OnStatusChanged(int32_t status) {
    if (status == 1) {
        if (status_ != 1) StartRadiusClip(fullRadius_);
    } else if (IsStopped(status) && !IsStopped(status_)) {
        StartRadiusClip(0.0f);
    }
    status_ = status;
}

void CameoOverlayView::Update(double time) {
    const bool running = player_.Update(time);
    redraw_ = running || IsVisible();
}

bool CameoOverlayView::IsVisible() const { return camera_ != nullptr && radius_ > 0.0f; }

glm::vec2 CameoOverlayView::GetCenter() const {
    const float i = Inset();
    const float x0 = rect_.x, y0 = rect_.y, W = rect_.z, H = rect_.w;
    return glm::vec2(position_.x * (x0 + W - i) + (1 - position_.x) * (x0 + i),
                     position_.y * (y0 + H - i) + (1 - position_.y) * (y0 + i));
}

bool CameoOverlayView::IsInside(const glm::vec2& p) const {
    const glm::vec2 d = p - GetCenter();
    const float r = GetRadius();
    return d.x * d.x + d.y * d.y < r * r;
}

void CameoOverlayView::Draw(render::IRenderContext& context) {
    if (!IsVisible()) return;
    const glm::vec2 c = GetCenter();
    const float r = GetRadius();
    if (shadow_) {
        const float s = r / (kShadowBubble / 2);
        float x = c.x - r - kShadowLeft * s, y = c.y - r - kShadowTop * s;
        float w = kShadowWidth * s, h = kShadowHeight * s;
        float u = 0, v = 0, uw = 1, vh = 1;
        ClipAxis(rect_.x, rect_.x + rect_.z, x, w, u, uw);
        ClipAxis(rect_.y, rect_.y + rect_.w, y, h, v, vh);
        context.DrawImage(*shadow_, Cxform(), Box2f::FromOriginSize({u, v}, {uw, vh}), 0, x, y, w, h);
    }
    render::IRenderImage* picture = camera_->GetCurrentImage();
    if (picture && status_ == 1) {
        const TSize<int> size = picture->GetSize();
        const float iw = float(size.width), ih = float(size.height);
        float u = 0, v = 0, uw = 1, vh = 1;
        if (iw > ih) {
            u = (iw - ih) / (2 * iw);
            uw = ih / iw;
        } else if (ih > 0) {
            v = (ih - iw) / (2 * ih);
            vh = iw / ih;
        }
        if (camera_->IsMirrored()) {
            u = u + uw;
            uw = -uw;
        }
        context.DrawImageRounded(*picture, Cxform(), Box2f(u, v, u + uw, v + vh), 0, c.x - r, c.y - r, 2 * r, 2 * r,
                                 r);
    } else if (black_) {
        context.DrawImageRounded(*black_, Cxform(), Box2f(0, 0, 1, 1), 0, c.x - r, c.y - r, 2 * r, 2 * r, r);
    }
}

bool CameoOverlayView::HandleInput(const InputEvent& event) {
    if (!IsVisible()) return false;
    const glm::vec2 p(float(event.mouse.x), float(event.mouse.y));
    const bool primary = (event.mouse.buttons & kMouseButtonLeft) != 0;
    switch (event.type) {
    case kInputMouseButtonDown:
        if (!primary || !IsInside(p)) return false;
        player_.RemoveClip(positionClip_);
        dragCenter_ = GetCenter();
        dragPointer_ = p;
        dragging_ = true;
        return true;
    case kInputMouseMove: {
        hover_ = IsInside(p);
        if (!dragging_) return false;
        const float x0 = rect_.x, y0 = rect_.y, W = rect_.z, H = rect_.w;
        const float t = fullRadius_ * W, i = Inset();
        glm::vec2 c = dragCenter_ + (p - dragPointer_);
        c.x = std::clamp(c.x, std::min(x0 + t, x0 + W - t), std::max(x0 + t, x0 + W - t));
        c.y = std::clamp(c.y, std::min(y0 + t, y0 + H - t), std::max(y0 + t, y0 + H - t));
        const float spanX = W - 2 * i, spanY = H - 2 * i;
        if (spanX != 0) position_.x = (c.x - (x0 + i)) / spanX;
        if (spanY != 0) position_.y = (c.y - (y0 + i)) / spanY;
        return true;
    }
    case kInputMouseButtonUp: {
        if (!dragging_ || !primary) return false;
        const glm::vec2 clamped(std::clamp(position_.x, 0.0f, 1.0f), std::clamp(position_.y, 0.0f, 1.0f));
        if (clamped != position_) {
            anim::AnimationCurve<glm::vec2> curve;
            curve.SetStartKey(position_, 0.0f);
            curve.AddKey(clamped, anim::KeyTime::At(float(kGlideSeconds)), anim::BezierInterpolation{&easing_});
            anim::AnimationClip clip;
            clip.AddCurve(std::move(curve), &position_);
            positionClip_ = player_.AddClip(std::move(clip));
        }
        if (positionObserver_ && *positionObserver_) (*positionObserver_)->OnCameoPositionChanged(clamped.x, clamped.y);
        dragging_ = false;
        return true;
    }
    default:
        return false;
    }
}

std::pair<bool, int32_t> CameoOverlayView::GetCursor() const {
    if (dragging_) return {true, kCursorDrag};
    if (hover_) return {true, kCursorHover};
    return {false, 0};
}

}  // namespace lorimo::viewer
