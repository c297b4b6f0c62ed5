#include "engine/application/AppWindow.h"

namespace lorimo::nimbo {

const std::array<const char*, kSessionUsageCounterCount> kSessionUsageCounterNames = {
    "session_time",
    "lorimo_present_time",
    "quick_create_time",
    "content_only_mode_time",
    "overlay_mode_time",
    "presenter_and_content_mode_time",
    "presenter_only_mode_time",
    "presenter_and_screen_share_mode_time",
    "screen_share_only_mode_time",
    "overlay_and_screenshare_mode_time",
    "presenter_and_content_focused_mode_time",
    "presenter_and_screen_share_focused_mode_time",
    "visual_image_time",
    "visual_icon_time",
    "visual_gif_opaque_time",
    "visual_gif_sticker_time",
    "visual_gif_other_time",
    "visual_video_time",
    "visual_slide_ppt_time",
    "visual_slide_gslides_time",
    "visual_slide_other_time",
    "visual_other_time",
    "text_time",
    "empty_time",
    "name_tag_time",
    "virtual_background_time",
    "template_mirror_time",
    "timer_visible_time",
    "timer_hidden_time",
};

void SessionUsageCounters::Clear() {
    initialTemplateName.clear();
    seconds.fill(0);
}

void SessionUsageCounters::Add(int32_t index, float value) {
    if (index < 0 || index >= kSessionUsageCounterCount) return;
    seconds[size_t(index)] += double(value);
}

}  // namespace lorimo::nimbo
