#pragma once
// Turns the view mode, the webcam switch, the shared screen's size and whether the navigation
// shows one object alone into the opacities of the content, background, webcam and screen-share
// layers and the screen-share layer's placement; animates them when asked and hands them to the
// scene after every change and every animation frame. Main thread only.

#include <cstdint>
#include <optional>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/viewer/scene/Navigation.h"
#include "foundation/Anim.h"
#include "foundation/Easing.h"

namespace lorimo::viewer {

class Scene;

namespace vemba {
class INavigationSystemActions;
}

// Opacities 0..1; position (top-left corner) and size as fractions of the view.
struct LayerValues {
    float contentOpacity = 0.0f;
    float backgroundOpacity = 0.0f;
    float webcamOpacity = 0.0f;
    glm::vec2 screenSharePosition{0.0f, 0.0f};
    glm::vec2 screenShareSize{0.0f, 0.0f};
    float screenShareCornerRadius = 0.0f;
    float screenShareOpacity = 0.0f;
};

struct ScreenShareRect {
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 size{0.0f, 0.0f};
    float cornerRadius = 0.0f;
};

class ViewModeLayout {
public:
    // Nothing is applied until Init.
    ViewModeLayout(Scene& scene, vemba::INavigationSystemActions& navigationSystem);
    ViewModeLayout(const ViewModeLayout&) = delete;
    ViewModeLayout& operator=(const ViewModeLayout&) = delete;

    // Content only, webcam off, everything set at once.
    void Init();
    // An animated switch to the current mode does nothing; an unanimated one re-applies every value.
    void SetViewMode(ViewMode mode, bool animated);
    ViewMode GetViewMode() const { return viewMode_; }
    // Sets the webcam and background opacities at once, stopping their fades.
    void EnableWebcam(bool enable);
    bool IsWebcamEnabled() const { return webcamEnabled_; }
    std::pair<ViewMode, bool> GetState() const { return {viewMode_, webcamEnabled_}; }
    // The webcam flag first, then the view mode, animated.
    void LoadState(ViewMode mode, bool webcamEnabled);
    // A size with a 0 side counts as 1 by 1. Every value is set again at once.
    void SetScreenShareSize(int32_t width, int32_t height);
    void SetSingleObjectShown(bool single, bool animated, float delay, float duration);
    // Every frame: advances the running fades and hands the values over.
    void Update(double time);
    bool IsAnimating() { return animations_.GetClipCount() > 0; }
    std::optional<float> GetScreenShareOpacity() const;
    float GetCameraAspectRatio() const;
    void PauseAllVideos();
    void MoveScreenShareToFull(bool animated, float delay, float duration);
    void MoveScreenShareToSide(bool animated, float delay, float duration);
    void FadeWebcam(bool shown, bool animated, float delay, float duration);
    void FadeBackground(bool shown, bool animated, float delay, float duration);
    void FadeScreenShare(bool shown, bool animated, float delay, float duration);
    void FadeContent(bool shown, bool animated, float delay, float duration);

    const LayerValues& GetValues() const { return values_; }
    const ScreenShareRect& GetFullScreenShareRect() const { return fullScreenShareRect_; }
    const ScreenShareRect& GetSideScreenShareRect() const { return sideScreenShareRect_; }

    static bool IsWebcamShown(ViewMode mode, bool webcamEnabled, bool singleObjectShown);
    static bool IsContentShown(ViewMode mode);

private:
    void ComputeScreenShareRects();
    void AnimateValue(float& value, uint32_t& clip, bool shown, bool animated, float delay, float duration);
    void AnimateScreenShareRect(const ScreenShareRect& target, bool animated, float delay, float duration);
    void Apply();

    ViewMode viewMode_ = ViewMode::ContentOnly;
    bool webcamEnabled_ = false;
    bool singleObjectShown_ = false;
    glm::ivec2 screenShareSourceSize_{1, 1};
    LayerValues values_;
    anim::ClipPlayer animations_;
    CubicBezierEasing easing_{0.8, 0.0, 0.2, 1.0};
    uint32_t backgroundClip_ = 0;
    uint32_t webcamClip_ = 0;
    uint32_t contentClip_ = 0;
    uint32_t screenShareClip_ = 0;
    uint32_t screenShareRectClip_ = 0;
    ScreenShareRect fullScreenShareRect_;
    ScreenShareRect sideScreenShareRect_;
    Scene* scene_;
    vemba::INavigationSystemActions* navigationSystem_;
};

}  // namespace lorimo::viewer
