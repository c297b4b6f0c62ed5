#include "engine/viewer/scene/views/View.h"

namespace lorimo::viewer {

void View::Load(ViewLoadContext& context) {
    (void)context;
    NotifyLoadStarted();
    NotifyLoaded();
}

bool View::HitTest(float x, float y) { return GetBounds().Contains(glm::vec2(x, y)); }

void View::NotifyLoadStarted() {
    loaded_ = false;
    if (observer_) observer_->OnViewLoadStarted(*this);
}

void View::NotifyLoaded() {
    loaded_ = true;
    if (observer_) observer_->OnViewLoaded(*this);
}

}  // namespace lorimo::viewer
