#include "engine/viewer/navigation/vemba/NavigationConfig.h"

#include <algorithm>

#include "engine/viewer/scene/TopicContainer.h"

namespace lorimo::viewer::vemba {

NavigationConfig MakeNavigationConfig(const ViewerConfig& config) {
    NavigationConfig out;
    out.path_step_speed = config.pathStepSpeed;
    out.enable_video_playback = config.enableVideoPlayback;
    out.zoom_in_snap_ratio = config.zoomInSnapRatio;
    out.zoom_out_snap_ratio = config.zoomOutSnapRatio;
    out.zoom_snap_center_distance_ratio = config.zoomSnapCenterDistanceRatio;
    out.bounds_ratio = config.panBoundsRatio;
    out.max_topic_size_ratio = config.maxTopicSizeRatio;
    out.max_overview_size_ratio = config.maxOverviewSizeRatio;
    out.focus_change_pauses_videos = config.focusChangePausesVideos;
    return out;
}

ZObject* FocusObjectAt(const ZPath& path, const PathPosition& position) {
    if (position.step < 0 || position.step >= path.GetStepCount()) return nullptr;
    const PathStep& step = path.steps[static_cast<size_t>(position.step)];
    const int32_t count = static_cast<int32_t>(step.actions.size());
    for (int32_t a = std::min(position.action, count) - 1; a >= 0; --a) {
        if (const ZoomToAction* zoom = std::get_if<ZoomToAction>(&step.actions[static_cast<size_t>(a)].kind)) {
            return zoom->target;
        }
    }
    return GetOwner(GetEnclosingTopic(step.target));
}

TopicNode* TopicAt(const ZPath& path, const PathPosition& position) {
    ZObject* object = FocusObjectAt(path, position);
    if (!object) return nullptr;
    TopicNode* topic = GetEnclosingTopic(object);
    if (topic && IsCoverObject(object)) return topic->GetParentTopic();
    return topic;
}

}  // namespace lorimo::viewer::vemba
