#pragma once
// The one interface through which everything outside the navigation drives a presentation's
// viewer, and the base both navigation systems share: every public request becomes a NavCommand
// that runs through ExecuteCommand (which stops auto-play for commands that move the view), path
// queries and presenter notes over the navigable positions, the full-screen player of external
// videos, cameras for objects and the overview, and the observed state signals.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/viewer/navigation/AutoPlayController.h"
#include "engine/viewer/navigation/NavCommand.h"
#include "engine/viewer/scene/Navigation.h"
#include "foundation/Signal.h"

namespace Json {
class Value;
}

namespace lorimo {
class MediaPlayer;
}

namespace lorimo::viewer {

class IVideoPlaybackController;
class PresentLogger;
class Scene;
class ZObject;

// What the application's navigator uses.
class INavigator {
public:
    virtual ~INavigator() = default;

    virtual void FlyToOverview() = 0;
    virtual void StepForward() = 0;
    virtual void StepBackward() = 0;
    virtual void Step(bool next) = 0;
    virtual void Up() = 0;
    virtual void GoToPath(const PathPosition& position) = 0;
    virtual void GoToStartPosition() = 0;
    virtual void GoToEndPosition() = 0;
    virtual void FlyToObject(const std::string& objectId) = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void StopVideoPlay() = 0;
    virtual void StartAutoPlay(int intervalMs) = 0;
    virtual void StartAutoPlayWithVoiceover() = 0;
    virtual void StopAutoPlay() = 0;
    virtual bool IsAutoPlaying() = 0;
    virtual bool IsUpEnabled() = 0;
    virtual int GetAutoPlayInterval() = 0;
    virtual void RefitCameraToFocus() = 0;
    virtual void StartAudioPlayback() = 0;
    virtual bool IsAudioPlaybackStarted() = 0;
    virtual void SetNavigationStateFree(const PathPosition& position, glm::dvec2 cameraPosition, glm::dvec2 cameraSize,
                                        float rotation, bool animateScene, bool animateCamera) = 0;
    virtual void SetNavigationStateFocused(const PathPosition& position, const std::string& objectId, bool animateScene,
                                           TransitionType transitionType, float speedMultiplier) = 0;
    virtual void ResumeVideo() = 0;
    virtual void PauseVideo() = 0;
    virtual void SeekVideo(int positionMs) = 0;
    virtual void SetPlayVideoOnOpen(bool play) = 0;
    virtual std::vector<IVideoPlaybackController*> GetVideoPlaybackControllers(const PathPosition& position) = 0;
    virtual std::string GetFocusObjectIdAt(const PathPosition& position) = 0;
    virtual bool HasFocusedExternalVideoAt(const PathPosition& position) = 0;
    virtual PathPosition GetPathPosition() = 0;
    virtual int GetActionCount(int step) = 0;
    virtual int GetStepCount() = 0;
    virtual bool HasAudioAt(const PathPosition& position) = 0;
    virtual size_t GetNavigablePathPositionCount() = 0;
    virtual PathPosition GetNavigablePathPosition(int index) = 0;
    virtual int GetNavigablePathPositionIndex(const PathPosition& position) = 0;
    virtual std::string GetFocusedObjectId() = 0;
    virtual MappedSignal<std::string, ZObject*>& GetFocusObjectIdSignal() = 0;
    virtual std::string GetCurrentTopicId() = 0;
    virtual PathPosition GetStartPathPosition() = 0;
    virtual const std::string& GetPresenterNote(const PathPosition& position) = 0;
    virtual const std::string& GetCurrentPresenterNote() = 0;
    virtual Signal<PathPosition>& GetPathPositionSignal() = 0;
    virtual Signal<bool>& GetInMotionSignal() = 0;
    virtual Signal<bool>& GetUpEnabledSignal() = 0;
    virtual Signal<bool>& GetVideoVisibleSignal() = 0;
    virtual void SetViewMode(ViewMode mode) = 0;
    virtual void SetViewModeAnimated(ViewMode mode) = 0;
    virtual ViewMode GetViewMode() = 0;
    virtual Signal<int32_t>& GetAutoPlayIntervalSignal() = 0;
};

// What the session, the canvas interaction and auto-play use besides.
class INavigationSystem : public INavigator {
public:
    using INavigator::FlyToObject;
    using INavigator::GoToPath;
    virtual void SetPreprocessingEnabled(bool enabled) = 0;
    virtual void GoToPath(int step, int action) = 0;
    virtual void Update(double timeSeconds) = 0;
    virtual void FlyToObject(ZObject* object) = 0;
    virtual void ExecuteCommand(const NavCommand& command) = 0;
    virtual void HandleCommand(NavCommand& command) = 0;
    virtual void BeginGesture() = 0;
    virtual void EndGesture() = 0;
    virtual void Pan(const glm::dvec2& position) = 0;
    virtual void Zoom(const glm::dvec2& center, const glm::dvec2& size) = 0;
    virtual void SaveState(Json::Value& state) = 0;
    virtual void LoadState(const Json::Value& state) = 0;
    virtual void PlayExternalVideo(ZObject& videoObject) = 0;
    virtual void StopVideo() = 0;
    virtual bool IsVideoActive() = 0;
    virtual bool IsVideoPlaying() = 0;
    virtual bool HasVideoEnded() = 0;
    virtual int GetStepAudioDuration(const PathPosition& position) = 0;
    virtual bool IsStepAudioPlaying() = 0;
    virtual ZObject* GetFocusedObject() = 0;
    virtual Signal<ZObject*>& GetFocusedObjectSignal() = 0;
    virtual void OnSceneObjectsChanged(const std::vector<ZObject*>& objects) = 0;
    virtual std::vector<bool> GetEntityVisibility() = 0;
    virtual std::vector<bool> GetEntityVisibilityAt(const PathPosition& position) = 0;
    virtual void SetEntityVisibility(const std::vector<bool>& visibility) = 0;
    virtual Camera ComputePathPositionCamera(const PathPosition& position, float aspect) = 0;
    virtual bool IsInFlight() = 0;
    virtual bool HasPathSounds() = 0;
    virtual void EnableWebcam(bool enable) = 0;
    virtual void SetScreenShareSize(int width, int height) = 0;
    virtual bool IsViewModeAnimating() = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    virtual Camera ComputeOverviewCamera() = 0;
    virtual Camera ComputeOverviewCamera(float aspect) = 0;
    virtual Camera ComputeObjectCamera(ZObject* object) = 0;
    virtual Camera ComputeObjectCamera(ZObject* object, float aspect) = 0;
    virtual Camera ComputeFittedObjectCamera(ZObject* object) = 0;
    virtual Camera ComputeFittedObjectCamera(ZObject* object, float aspect) = 0;
    virtual ZObject* GetFocusObjectAt(const PathPosition& position) = 0;
};

// The shared part of the core and edition navigation systems. Subclasses fill the navigable
// positions at construction, dispatch commands in HandleCommand and supply the other pure
// operations. Main thread only.
class NavigationSystemBase : public INavigationSystem {
public:
    // The camera is the scene's animator; nothing is owned.
    NavigationSystemBase(Scene* scene, const ZPath* path, PresentLogger* presentLogger);
    ~NavigationSystemBase() override;

    void FlyToOverview() override;
    void StepForward() override { Step(true); }
    void StepBackward() override { Step(false); }
    void Step(bool next) override { ExecuteCommand(NavCommand::Step(next)); }
    void Up() override { ExecuteCommand(NavCommand::Up()); }
    void GoToPath(const PathPosition& position) override { ExecuteCommand(NavCommand::GoToPath(position)); }
    void GoToStartPosition() override;
    void GoToEndPosition() override;
    void FlyToObject(const std::string& objectId) override;
    void ZoomIn() override;
    void ZoomOut() override;
    void StopVideoPlay() override { ExecuteCommand(NavCommand::StopVideoPlay()); }
    void StartAutoPlay(int intervalMs) override { ExecuteCommand(NavCommand::StartAutoPlay(intervalMs)); }
    void StartAutoPlayWithVoiceover() override { ExecuteCommand(NavCommand::StartAutoPlayWithVoiceover()); }
    void StopAutoPlay() override { ExecuteCommand(NavCommand::StopAutoPlay()); }
    bool IsAutoPlaying() override { return autoPlay_.IsAutoPlaying(); }
    bool IsUpEnabled() override { return upEnabled_.Get(); }
    int GetAutoPlayInterval() override { return autoPlay_.GetInterval(); }
    void RefitCameraToFocus() override;
    void SetNavigationStateFree(const PathPosition& position, glm::dvec2 cameraPosition, glm::dvec2 cameraSize,
                                float rotation, bool animateScene, bool animateCamera) override;
    void SetNavigationStateFocused(const PathPosition& position, const std::string& objectId, bool animateScene,
                                   TransitionType transitionType, float speedMultiplier) override;
    void ResumeVideo() override { ExecuteCommand(NavCommand::ResumeVideo()); }
    void PauseVideo() override { ExecuteCommand(NavCommand::PauseVideo()); }
    void SeekVideo(int positionMs) override { ExecuteCommand(NavCommand::SeekVideo(positionMs)); }
    void SetPlayVideoOnOpen(bool play) override { playVideoOnOpen_ = play; }
    // Both check the position against the path first: an invalid one has no focus object.
    std::string GetFocusObjectIdAt(const PathPosition& position) override;
    bool HasFocusedExternalVideoAt(const PathPosition& position) override;
    int GetActionCount(int step) override { return path_ ? path_->GetActionCount(step) : 0; }
    int GetStepCount() override { return path_ ? path_->GetStepCount() : 0; }
    size_t GetNavigablePathPositionCount() override { return navigablePositions_.size(); }
    PathPosition GetNavigablePathPosition(int index) override;
    int GetNavigablePathPositionIndex(const PathPosition& position) override;
    std::string GetFocusedObjectId() override;
    std::string GetCurrentTopicId() override { return ""; }
    const std::string& GetPresenterNote(const PathPosition& position) override;
    const std::string& GetCurrentPresenterNote() override { return GetPresenterNote(GetPathPosition()); }
    Signal<bool>& GetInMotionSignal() override { return inMotion_; }
    Signal<bool>& GetUpEnabledSignal() override { return upEnabled_; }
    Signal<bool>& GetVideoVisibleSignal() override { return videoVisible_; }
    void SetViewMode(ViewMode mode) override { ExecuteCommand(NavCommand::SetViewMode(mode, false)); }
    void SetViewModeAnimated(ViewMode mode) override { ExecuteCommand(NavCommand::SetViewMode(mode, true)); }
    Signal<int32_t>& GetAutoPlayIntervalSignal() override { return autoPlay_.interval; }

    void SetPreprocessingEnabled(bool enabled) override { preprocessingEnabled_ = enabled; }
    void GoToPath(int step, int action) override { GoToPath(PathPosition(step, action)); }
    // Auto-play first, then the video-visible signal; subclasses extend it and call it first.
    void Update(double timeSeconds) override;
    void FlyToObject(ZObject* object) override;
    void ExecuteCommand(const NavCommand& command) override;
    void BeginGesture() override { ExecuteCommand(NavCommand::BeginGesture()); }
    void EndGesture() override { ExecuteCommand(NavCommand::EndGesture()); }
    void Pan(const glm::dvec2& position) override { ExecuteCommand(NavCommand::Pan(position)); }
    void Zoom(const glm::dvec2& center, const glm::dvec2& size) override { ExecuteCommand(NavCommand::Zoom(center, size)); }
    void StopVideo() override;
    bool IsVideoActive() override;
    bool IsVideoPlaying() override;
    bool HasVideoEnded() override;
    int GetStepAudioDuration(const PathPosition&) override { return 0; }
    bool IsStepAudioPlaying() override { return false; }
    std::vector<bool> GetEntityVisibility() override;
    void SetEntityVisibility(const std::vector<bool>& visibility) override;
    Camera ComputePathPositionCamera(const PathPosition& position, float aspect) override {
        return ComputeObjectCamera(GetFocusObjectAt(position), aspect);
    }
    void EnableWebcam(bool enable) override { ExecuteCommand(NavCommand::EnableWebcam(enable)); }
    // Hands the URL to the host, which opens http, https and mailto only.
    void OpenUrl(const std::string& url) override;
    Camera ComputeOverviewCamera() override;
    Camera ComputeOverviewCamera(float aspect) override;
    Camera ComputeObjectCamera(ZObject* object) override;
    Camera ComputeObjectCamera(ZObject* object, float aspect) override;
    Camera ComputeFittedObjectCamera(ZObject* object) override;
    Camera ComputeFittedObjectCamera(ZObject* object, float aspect) override;

    // Whether a command moves the view (types 1-7 and 10-13): those stop auto-play.
    static bool IsNavigatingCommand(const NavCommand& command);
    bool IsNavigablePathPositionIndex(int index) const {
        return index >= 0 && static_cast<size_t>(index) < navigablePositions_.size();
    }
    bool IsVideoPlayerVisible();

    // Entity flag sets hold one flag per scene entity, at the entity's scene index; an entity
    // without an index inside the set is skipped.
    static void SetEntityFlag(std::vector<bool>& flags, const ZObject* entity, bool value);
    static void SetEntityFlags(std::vector<bool>& flags, const std::vector<ZObject*>& objects, bool value);

    Scene* GetScene() const { return scene_; }
    CameraAnimator* GetCameraAnimator() const { return camera_; }
    const ZPath* GetPath() const { return path_; }
    AutoPlayController& GetAutoPlayController() { return autoPlay_; }
    bool IsPreprocessingEnabled() const { return preprocessingEnabled_; }
    MediaPlayer* GetMediaPlayer() const { return mediaPlayer_.get(); }

protected:
    // Plays an external video full-screen: kind 0 YouTube, 1 a video file, 2 Vimeo. This build's
    // player plays files only, so YouTube and Vimeo are refused with a WARN line; a URL whose
    // scheme is not http or https is refused likewise. A refusal changes nothing.
    void PlayVideo(int videoKind, const std::string& url, int startTimeMs);
    // Codes 7, 6, 8 for kinds 0, 1, 2 to the present logger; nothing for other kinds.
    void LogPresentedVideo(int videoKind);
    // Stop back to the start, or pause, every embedded video of the scene.
    void StopEmbeddedVideos();
    void PauseEmbeddedVideos();

    std::vector<PathPosition>& NavigablePositions() { return navigablePositions_; }
    PresentLogger* GetPresentLogger() const { return presentLogger_; }
    bool PlaysVideoOnOpen() const { return playVideoOnOpen_; }


private:
    Scene* scene_;
    CameraAnimator* camera_;
    const ZPath* path_;
    std::vector<PathPosition> navigablePositions_;
    AutoPlayController autoPlay_;
    std::unique_ptr<MediaPlayer> mediaPlayer_;
    bool preprocessingEnabled_ = true;
    bool playVideoOnOpen_ = true;
    PresentLogger* presentLogger_;
    Signal<bool> inMotion_{false};
    Signal<bool> upEnabled_{false};
    Signal<bool> videoVisible_{false};
};

}  // namespace lorimo::viewer
