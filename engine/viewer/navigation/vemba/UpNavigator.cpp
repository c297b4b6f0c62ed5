#include "engine/viewer/navigation/vemba/UpNavigator.h"

#include "engine/viewer/navigation/vemba/NavigationController.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/scene/views/SceneQueries.h"

namespace lorimo::viewer::vemba {

NavCommand UpNavigator::Process(const NavCommand& command) {
    if (command.GetType() != NavCommandType::Up || !navigationController_) return command;
    const INavigationController& controller = *navigationController_;
    ZObject* fallback = GetOwner(controller.GetCurrentTopic());
    ZObject* target = nullptr;
    if (!controller.IsInFlight()) {
        ZObject* focus = controller.GetFocusedObject();
        if (IsPlainTopicContainer(focus)) return NavCommand();
        target = focus ? GetParentSkippingStackChapter(focus) : fallback;
    } else {
        ZObject* previous = controller.GetPreviousFocus();
        ZObject* flightTarget = controller.GetFlightTarget();
        if (IsAncestorOf(previous, flightTarget)) {
            target = previous;
        } else if (IsPlainTopicContainer(flightTarget)) {
            return NavCommand();
        } else {
            target = flightTarget ? GetParentSkippingStackChapter(flightTarget) : fallback;
        }
    }
    // Nothing above (no focus, no topic, or an object at the root): nothing to fly to.
    if (!target) return NavCommand();
    return NavCommand::FlyToObject(target, NavigationMode::FreeNavigation);
}

}  // namespace lorimo::viewer::vemba
