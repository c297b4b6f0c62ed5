#include "engine/viewer/navigation/vemba/ViewModeLayout.h"

#include "engine/viewer/navigation/vemba/NavigationActions.h"
#include "engine/viewer/scene/Scene.h"

namespace lorimo::viewer {

namespace {

constexpr float kViewModeFadeDuration = 0.5f;
constexpr float kScreenShareMoveDuration = 0.9f;
constexpr float kScreenShareCornerRadius = 0.006f;

// The modes that hide the presentation content.
bool HidesContent(ViewMode mode) {
    return mode == ViewMode::PresenterOnly || mode == ViewMode::PresenterAndScreenShare ||
           mode == ViewMode::ScreenShareOnly || mode == ViewMode::ScreenShareImmersive;
}

}  // namespace

ViewModeLayout::ViewModeLayout(Scene& scene, vemba::INavigationSystemActions& navigationSystem)
    : scene_(&scene), navigationSystem_(&navigationSystem) {}

bool ViewModeLayout::IsWebcamShown(ViewMode mode, bool webcamEnabled, bool singleObjectShown) {
    switch (mode) {
        case ViewMode::ContentOnly: return false;
        case ViewMode::PresenterAndContent:
        case ViewMode::Immersive: return webcamEnabled && !singleObjectShown;
        case ViewMode::PresenterOnly: return true;
        case ViewMode::PresenterAndScreenShare:
        case ViewMode::ScreenShareImmersive: return webcamEnabled;
        case ViewMode::ScreenShareOnly: return false;
    }
    return true;
}

bool ViewModeLayout::IsContentShown(ViewMode mode) { return !HidesContent(mode); }

void ViewModeLayout::Init() {
    ComputeScreenShareRects();
    webcamEnabled_ = false;
    SetViewMode(ViewMode::ContentOnly, false);
}

void ViewModeLayout::SetViewMode(ViewMode mode, bool animated) {
    if (mode == viewMode_ && animated) return;
    const ViewMode old = viewMode_;
    viewMode_ = mode;
    if (!HidesContent(old) && HidesContent(mode)) PauseAllVideos();
    const bool rectAnimated = animated && values_.screenShareOpacity > 0.0f;
    if (mode == ViewMode::ScreenShareOnly || mode == ViewMode::ScreenShareImmersive) {
        AnimateScreenShareRect(fullScreenShareRect_, rectAnimated, 0.0f, kScreenShareMoveDuration);
    } else if (mode == ViewMode::PresenterAndScreenShare) {
        AnimateScreenShareRect(sideScreenShareRect_, rectAnimated, 0.0f, kScreenShareMoveDuration);
    }
    const float d = kViewModeFadeDuration;
    AnimateValue(values_.webcamOpacity, webcamClip_, IsWebcamShown(mode, webcamEnabled_, singleObjectShown_), animated,
                 0.0f, d);
    AnimateValue(values_.backgroundOpacity, backgroundClip_, !singleObjectShown_, animated, 0.0f, d);
    AnimateValue(values_.screenShareOpacity, screenShareClip_, static_cast<int32_t>(mode) >= 4, animated, 0.0f, d);
    AnimateValue(values_.contentOpacity, contentClip_, IsContentShown(mode), animated, 0.0f, d);
    Apply();
}

void ViewModeLayout::EnableWebcam(bool enable) {
    if (enable == webcamEnabled_) return;
    webcamEnabled_ = enable;
    animations_.RemoveClip(backgroundClip_);
    animations_.RemoveClip(webcamClip_);
    values_.backgroundOpacity = singleObjectShown_ ? 0.0f : 1.0f;
    values_.webcamOpacity = IsWebcamShown(viewMode_, enable, singleObjectShown_) ? 1.0f : 0.0f;
    Apply();
}

void ViewModeLayout::LoadState(ViewMode mode, bool webcamEnabled) {
    if (webcamEnabled != webcamEnabled_) EnableWebcam(webcamEnabled);
    SetViewMode(mode, true);
}

void ViewModeLayout::SetScreenShareSize(int32_t width, int32_t height) {
    screenShareSourceSize_ = glm::ivec2(width, height);
    ComputeScreenShareRects();
    SetViewMode(viewMode_, false);
}

void ViewModeLayout::SetSingleObjectShown(bool single, bool animated, float delay, float duration) {
    if (single == singleObjectShown_ && animated) return;
    singleObjectShown_ = single;
    AnimateValue(values_.backgroundOpacity, backgroundClip_, !single, animated, delay, duration);
    AnimateValue(values_.webcamOpacity, webcamClip_, IsWebcamShown(viewMode_, webcamEnabled_, single), animated, delay,
                 duration);
    Apply();
}

void ViewModeLayout::Update(double time) {
    if (animations_.GetClipCount() == 0) return;
    animations_.Update(time);
    Apply();
}

std::optional<float> ViewModeLayout::GetScreenShareOpacity() const {
    if (values_.screenShareOpacity > 0.0f) return values_.screenShareOpacity;
    return std::nullopt;
}

float ViewModeLayout::GetCameraAspectRatio() const { return scene_->GetCamera().GetAspectRatio(); }

void ViewModeLayout::PauseAllVideos() { navigationSystem_->PauseAllEmbeddedVideos(); }

void ViewModeLayout::MoveScreenShareToFull(bool animated, float delay, float duration) {
    AnimateScreenShareRect(fullScreenShareRect_, animated, delay, duration);
}

void ViewModeLayout::MoveScreenShareToSide(bool animated, float delay, float duration) {
    AnimateScreenShareRect(sideScreenShareRect_, animated, delay, duration);
}

void ViewModeLayout::FadeWebcam(bool shown, bool animated, float delay, float duration) {
    AnimateValue(values_.webcamOpacity, webcamClip_, shown, animated, delay, duration);
}

void ViewModeLayout::FadeBackground(bool shown, bool animated, float delay, float duration) {
    AnimateValue(values_.backgroundOpacity, backgroundClip_, shown, animated, delay, duration);
}

void ViewModeLayout::FadeScreenShare(bool shown, bool animated, float delay, float duration) {
    AnimateValue(values_.screenShareOpacity, screenShareClip_, shown, animated, delay, duration);
}

void ViewModeLayout::FadeContent(bool shown, bool animated, float delay, float duration) {
    AnimateValue(values_.contentOpacity, contentClip_, shown, animated, delay, duration);
}

void ViewModeLayout::ComputeScreenShareRects() {
    float w = static_cast<float>(screenShareSourceSize_.x);
    float h = static_cast<float>(screenShareSourceSize_.y);
    if (screenShareSourceSize_.x == 0 || screenShareSourceSize_.y == 0) w = h = 1.0f;
    // A reference view 1080 high with the camera's aspect and an equal margin on every side.
    const float viewW = 1080.0f * GetCameraAspectRatio();
    const float g = 0.009375f * viewW;
    const float freeW = viewW - 2.0f * g;
    const float freeH = 1080.0f - 2.0f * g;

    float k = freeW / freeH > w / h ? (h < 1.0f ? 1.0f : freeH / h) : (w < 1.0f ? 1.0f : freeW / w);
    ScreenShareRect full;
    full.size = glm::vec2(w * k, h * k);
    full.position = glm::vec2(viewW / 2.0f - w * k / 2.0f, 540.0f - h * k / 2.0f);

    const float b = 1080.0f - 2.0f * g;
    k = 1.0f > w / h ? (h < 1.0f ? 1.0f : b / h) : (w < 1.0f ? 1.0f : b / w);
    ScreenShareRect side;
    side.size = glm::vec2(w * k, h * k);
    side.position = glm::vec2(viewW - g - b / 2.0f - w * k / 2.0f, 540.0f - h * k / 2.0f);

    const glm::vec2 scale(viewW, 1080.0f);
    for (ScreenShareRect* rect : {&full, &side}) {
        rect->position /= scale;
        rect->size /= scale;
        rect->cornerRadius = kScreenShareCornerRadius;
    }
    fullScreenShareRect_ = full;
    sideScreenShareRect_ = side;
}

void ViewModeLayout::AnimateValue(float& value, uint32_t& clip, bool shown, bool animated, float delay,
                                  float duration) {
    animations_.RemoveClip(clip);
    const float target = shown ? 1.0f : 0.0f;
    if (!animated) {
        value = target;
        return;
    }
    anim::AnimationCurve<float> curve;
    curve.SetStartKey(value, 0.0f);
    curve.AddKey(value, anim::KeyTime::After(delay));
    curve.AddKey(target, anim::KeyTime::After(duration));
    anim::AnimationClip animation;
    animation.AddCurve(std::move(curve), &value);
    clip = animations_.AddClip(std::move(animation));
}

void ViewModeLayout::AnimateScreenShareRect(const ScreenShareRect& target, bool animated, float delay,
                                            float duration) {
    animations_.RemoveClip(screenShareRectClip_);
    if (!animated) {
        values_.screenSharePosition = target.position;
        values_.screenShareSize = target.size;
        values_.screenShareCornerRadius = target.cornerRadius;
        return;
    }
    const anim::BezierInterpolation eased{&easing_};
    anim::AnimationCurve<glm::vec2> position;
    position.SetStartKey(values_.screenSharePosition, 0.0f);
    position.AddKey(values_.screenSharePosition, anim::KeyTime::After(delay));
    position.AddKey(target.position, anim::KeyTime::After(duration), eased);
    anim::AnimationCurve<glm::vec2> size;
    size.SetStartKey(values_.screenShareSize, 0.0f);
    size.AddKey(values_.screenShareSize, anim::KeyTime::After(delay));
    size.AddKey(target.size, anim::KeyTime::After(duration), eased);
    anim::AnimationCurve<float> radius;
    radius.SetStartKey(values_.screenShareCornerRadius, 0.0f);
    radius.AddKey(values_.screenShareCornerRadius, anim::KeyTime::After(delay));
    radius.AddKey(target.cornerRadius, anim::KeyTime::After(duration), eased);
    anim::AnimationClip animation;
    animation.AddCurve(std::move(position), &values_.screenSharePosition);
    animation.AddCurve(std::move(size), &values_.screenShareSize);
    animation.AddCurve(std::move(radius), &values_.screenShareCornerRadius);
    screenShareRectClip_ = animations_.AddClip(std::move(animation));
}

void ViewModeLayout::Apply() {
    scene_->SetContentOpacity(values_.contentOpacity);
    scene_->SetBackgroundOpacity(values_.backgroundOpacity);
    scene_->GetPresenterLayer().SetOpacity(values_.webcamOpacity);
    SceneLayerParams& screenShare = scene_->GetContentLayer();
    screenShare.SetOpacity(values_.screenShareOpacity);
    screenShare.SetPosition({values_.screenSharePosition.x, values_.screenSharePosition.y});
    screenShare.SetSize({values_.screenShareSize.x, values_.screenShareSize.y});
    screenShare.SetCornerRadius(values_.screenShareCornerRadius);
}

}  // namespace lorimo::viewer
