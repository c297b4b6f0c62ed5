#pragma once
// The edition navigation's tuning values, copied from the viewer configuration when a
// presentation opens, and the path lookups its parts share.

#include "engine/viewer/scene/Navigation.h"

namespace lorimo::viewer {
class TopicNode;
}

namespace lorimo::viewer::vemba {

struct NavigationConfig {
    float path_step_speed = 1.0f;
    bool enable_video_playback = true;
    float zoom_in_snap_ratio = 0.6f;
    float zoom_out_snap_ratio = 1.6f;
    float zoom_snap_center_distance_ratio = 0.2f;
    float bounds_ratio = 1.1f;
    float max_topic_size_ratio = 1.05f;
    float max_overview_size_ratio = 3.5f;
    bool focus_change_pauses_videos = true;
};

NavigationConfig MakeNavigationConfig(const ViewerConfig& config);

// The object the camera rests on at (s, a): the target of the last zoom-to action among the
// step's first a actions (null for the overview), else the container of the topic around the
// step's target. Null for a step the path does not hold.
ZObject* FocusObjectAt(const ZPath& path, const PathPosition& position);
// The topic of that object; the parent topic when the object is a cover object of its topic.
TopicNode* TopicAt(const ZPath& path, const PathPosition& position);

}  // namespace lorimo::viewer::vemba
