#include "engine/viewer/navigation/NavigationSystem.h"

#include <algorithm>
#include <cctype>

#include "engine/runtime/Host.h"
#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneSpatialIndex.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/session/PresentLogger.h"
#include "engine/viewer/session/PresenterNotes.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

// Document links may only reach the player over http or https.
bool HasWebScheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

// Logs carry a link without its query and fragment, which may hold tokens.
std::string LinkForLog(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

const std::string& EmptyNote() {
    static const std::string empty;
    return empty;
}

}  // namespace

NavigationSystemBase::NavigationSystemBase(Scene* scene, const ZPath* path, PresentLogger* presentLogger)
    : scene_(scene),
      camera_(scene ? &scene->GetCameraAnimator() : nullptr),
      path_(path),
      autoPlay_(this),
      presentLogger_(presentLogger) {}

NavigationSystemBase::~NavigationSystemBase() = default;

void NavigationSystemBase::FlyToOverview() {
    ExecuteCommand(NavCommand::FlyToObject(scene_ ? scene_->GetOverviewEntity() : nullptr, NavigationMode::FreeNavigation));
}

void NavigationSystemBase::GoToStartPosition() {
    if (GetStepCount() == 0) return;
    const Document* document = scene_ ? scene_->GetDocument() : nullptr;
    GoToPath(document ? GetDocumentStartPosition(document->GetRoot()) : PathPosition(0, 0));
}

void NavigationSystemBase::GoToEndPosition() {
    if (GetStepCount() == 0) return;
    GoToPath(path_->GetLastPosition());
}

void NavigationSystemBase::FlyToObject(const std::string& objectId) {
    if (!scene_) return;
    ZObject* object = objectId.empty() ? scene_->GetOverviewEntity() : scene_->GetEntityStore().Find(objectId);
    if (!objectId.empty() && !object) return;
    FlyToObject(object);
}

void NavigationSystemBase::FlyToObject(ZObject* object) {
    ExecuteCommand(NavCommand::FlyToObject(object, NavigationMode::FreeNavigation));
}

void NavigationSystemBase::ZoomIn() {
    BeginGesture();
    ExecuteCommand(NavCommand::ZoomIn());
    EndGesture();
}

void NavigationSystemBase::ZoomOut() {
    BeginGesture();
    ExecuteCommand(NavCommand::ZoomOut());
    EndGesture();
}

void NavigationSystemBase::RefitCameraToFocus() {
    ZObject* focused = GetFocusedObject();
    if (!focused || !camera_ || camera_->IsInTransition()) return;
    camera_->SetCamera(ComputeObjectCamera(focused));
}

void NavigationSystemBase::SetNavigationStateFree(const PathPosition& position, glm::dvec2 cameraPosition,
                                                  glm::dvec2 cameraSize, float rotation, bool animateScene,
                                                  bool animateCamera) {
    const glm::dvec2 target = camera_ ? camera_->GetTargetSize() : cameraSize;
    Camera camera;
    camera.SetPosition(cameraPosition);
    camera.SetRotation(rotation);
    camera.SetSize(FitSizeToAspectRatio(cameraSize, target));
    ExecuteCommand(NavCommand::SetNavigationStateFree(position, camera, animateScene, animateCamera));
}

void NavigationSystemBase::SetNavigationStateFocused(const PathPosition& position, const std::string& objectId,
                                                     bool animateScene, TransitionType transitionType,
                                                     float speedMultiplier) {
    ZObject* overview = scene_ ? scene_->GetOverviewEntity() : nullptr;
    ZObject* object = overview;
    if (!objectId.empty()) {
        object = scene_ ? scene_->GetEntityStore().Find(objectId) : nullptr;
        if (!object) {
            LogFormat(LOG_WARN, "SetNavigationStateFocused: unknown object_id \"%s\"", objectId);
            object = overview;
        }
    }
    ExecuteCommand(NavCommand::SetNavigationStateFocused(position, object, animateScene, transitionType, speedMultiplier));
}

std::string NavigationSystemBase::GetFocusObjectIdAt(const PathPosition& position) {
    if (!path_ || !path_->IsValidPosition(position)) return "";
    const ZObject* object = GetFocusObjectAt(position);
    return object ? object->GetId() : "";
}

bool NavigationSystemBase::HasFocusedExternalVideoAt(const PathPosition& position) {
    if (!path_ || !path_->IsValidPosition(position)) return false;
    const ZObject* object = GetFocusObjectAt(position);
    return object && object->GetType() == kZVideoExternal;
}

PathPosition NavigationSystemBase::GetNavigablePathPosition(int index) {
    if (IsNavigablePathPositionIndex(index)) return navigablePositions_[static_cast<size_t>(index)];
    LogFormat(LOG_WARN, "NavigationSystemBase::GetNavigablePathPosition: invalid index: %s", index);
    return PathPosition::Invalid();
}

int NavigationSystemBase::GetNavigablePathPositionIndex(const PathPosition& position) {
    if (!position.IsValid() || GetStepCount() == 0) return -1;
    const int count = static_cast<int>(navigablePositions_.size());
    for (int i = 0; i < count; ++i) {
        const PathPosition& p = navigablePositions_[static_cast<size_t>(i)];
        if (p == position) return i;
        if (p > position) return i - 1;
    }
    return count - 1;
}

std::string NavigationSystemBase::GetFocusedObjectId() {
    const ZObject* object = GetFocusedObject();
    return object ? object->GetId() : "";
}

const std::string& NavigationSystemBase::GetPresenterNote(const PathPosition& position) {
    if (!path_ || !path_->IsValidPosition(position)) return EmptyNote();
    const int index = GetNavigablePathPositionIndex(position);
    if (!IsNavigablePathPositionIndex(index)) return EmptyNote();
    const PathPosition p = navigablePositions_[static_cast<size_t>(index)];
    if (p.step < 0 || p.step >= path_->GetStepCount()) return EmptyNote();
    const PathStep& step = path_->steps[static_cast<size_t>(p.step)];
    if (p.action == 0) return step.presenterNote;
    if (p.action > 0 && static_cast<size_t>(p.action) <= step.actions.size()) {
        return step.actions[static_cast<size_t>(p.action - 1)].narrativeText;
    }
    return EmptyNote();
}

void NavigationSystemBase::Update(double timeSeconds) {
    autoPlay_.Update(timeSeconds);
    videoVisible_.Set(IsVideoPlayerVisible());
}

bool NavigationSystemBase::IsNavigatingCommand(const NavCommand& command) {
    const int32_t type = static_cast<int32_t>(command.GetType());
    return (type >= 1 && type <= 7) || (type >= 10 && type <= 13);
}

void NavigationSystemBase::ExecuteCommand(const NavCommand& command) {
    if (autoPlay_.IsAutoPlaying() && IsNavigatingCommand(command)) autoPlay_.StopAutoPlay();
    NavCommand copy = command;
    HandleCommand(copy);
}

void NavigationSystemBase::StopVideo() {
    if (!mediaPlayer_) return;
    mediaPlayer_->Stop();
    mediaPlayer_->Hide();
    mediaPlayer_.reset();
}

bool NavigationSystemBase::IsVideoActive() { return IsVideoPlayerVisible() || IsVideoPlaying(); }

bool NavigationSystemBase::IsVideoPlaying() { return mediaPlayer_ && mediaPlayer_->IsPlaying(); }

bool NavigationSystemBase::HasVideoEnded() { return IsVideoActive() && mediaPlayer_ && mediaPlayer_->HasEnded(); }

bool NavigationSystemBase::IsVideoPlayerVisible() { return mediaPlayer_ && mediaPlayer_->IsVisible(); }

std::vector<bool> NavigationSystemBase::GetEntityVisibility() {
    if (!scene_) return {};
    const std::vector<ZObject*> entities = scene_->GetEntityStore().GetAll();
    std::vector<bool> flags(entities.size(), true);
    for (const ZObject* entity : entities) SetEntityFlag(flags, entity, entity->GetOpacity() > 0.0f);
    return flags;
}

void NavigationSystemBase::SetEntityVisibility(const std::vector<bool>& visibility) {
    if (!scene_) return;
    for (ZObject* entity : scene_->GetEntityStore().GetAll()) {
        const int32_t index = entity->GetSceneIndex();
        const bool visible = index >= 0 && static_cast<size_t>(index) < visibility.size() && visibility[index];
        entity->SetOpacity(visible ? 1.0f : 0.0f);
    }
}

void NavigationSystemBase::SetEntityFlag(std::vector<bool>& flags, const ZObject* entity, bool value) {
    if (!entity) return;
    const int32_t index = entity->GetSceneIndex();
    if (index >= 0 && static_cast<size_t>(index) < flags.size()) flags[static_cast<size_t>(index)] = value;
}

void NavigationSystemBase::SetEntityFlags(std::vector<bool>& flags, const std::vector<ZObject*>& objects, bool value) {
    for (const ZObject* object : objects) SetEntityFlag(flags, object, value);
}

void NavigationSystemBase::OpenUrl(const std::string& url) {
    const std::shared_ptr<HostInterface> host = platform::GetHostInterface();
    if (host) host->OpenURL(url);
}

Camera NavigationSystemBase::ComputeOverviewCamera() {
    return ComputeOverviewCamera(camera_ ? camera_->GetCamera().GetAspectRatio() : 1.0f);
}

Camera NavigationSystemBase::ComputeOverviewCamera(float aspect) {
    if (!scene_) return Camera();
    const ZObject* overview = scene_->GetOverviewEntity();
    Box2d bounds = overview ? overview->GetWorldBounds() : Box2d();
    if (bounds.IsEmpty()) bounds = scene_->GetContentBounds();
    return Camera::FromBox(bounds, aspect);
}

Camera NavigationSystemBase::ComputeObjectCamera(ZObject* object) {
    return ComputeObjectCamera(object, camera_ ? camera_->GetCamera().GetAspectRatio() : 1.0f);
}

Camera NavigationSystemBase::ComputeObjectCamera(ZObject* object, float aspect) {
    if (!object) return ComputeOverviewCamera(aspect);
    Camera camera = camera_ ? camera_->GetCamera() : Camera();
    CameraForObject(*object, aspect, camera);
    return camera;
}

Camera NavigationSystemBase::ComputeFittedObjectCamera(ZObject* object) {
    return ComputeFittedObjectCamera(object, camera_ ? camera_->GetCamera().GetAspectRatio() : 1.0f);
}

Camera NavigationSystemBase::ComputeFittedObjectCamera(ZObject* object, float aspect) {
    if (!object) return ComputeOverviewCamera(aspect);
    const Camera current = camera_ ? camera_->GetCamera() : Camera();
    Camera fitted;
    if (!CameraForObjectWithRotation(*object, aspect, current.rotation, fitted)) return current;
    return fitted;
}

void NavigationSystemBase::PlayVideo(int videoKind, const std::string& url, int startTimeMs) {
    if (videoKind == kVideoYoutube || videoKind == kVideoVimeo) {
        LogFormat(LOG_WARN, "NavigationSystemBase::PlayVideo: %s videos cannot be played here: %s",
                  videoKind == kVideoYoutube ? "YouTube" : "Vimeo", LinkForLog(url));
        return;
    }
    if (!HasWebScheme(url)) {
        LogFormat(LOG_WARN, "NavigationSystemBase::PlayVideo: refused a video link that is not http or https: %s",
                  LinkForLog(url));
        return;
    }
    const std::shared_ptr<HostInterface> host = platform::GetHostInterface();
    const int32_t type = videoKind == 0 ? 0 : videoKind == 2 ? 1 : 2;
    mediaPlayer_ = host ? host->CreateMediaPlayer(type) : nullptr;
    if (!mediaPlayer_) {
        LogFormat(LOG_ERROR, "NavigationSystemBase::PlayVideo: couldn't create media player for %s", LinkForLog(url));
        return;
    }
    LogPresentedVideo(videoKind);
    mediaPlayer_->Load(url, startTimeMs);
    mediaPlayer_->Show();
    if (playVideoOnOpen_) mediaPlayer_->Play();
}

void NavigationSystemBase::LogPresentedVideo(int videoKind) {
    if (!presentLogger_) return;
    static const int32_t kCodes[] = {7, 6, 8};
    if (videoKind >= 0 && videoKind <= 2) presentLogger_->LogNavigation(kCodes[videoKind]);
}

void NavigationSystemBase::StopEmbeddedVideos() {
    if (!scene_) return;
    for (ZObject* object : scene_->GetObjects()) {
        if (object->GetType() == kZVideoEmbedded) static_cast<ZVideoEmbedded*>(object)->Stop();
    }
}

void NavigationSystemBase::PauseEmbeddedVideos() {
    if (!scene_) return;
    for (ZObject* object : scene_->GetObjects()) {
        if (object->GetType() == kZVideoEmbedded) static_cast<ZVideoEmbedded*>(object)->Pause();
    }
}

}  // namespace lorimo::viewer
