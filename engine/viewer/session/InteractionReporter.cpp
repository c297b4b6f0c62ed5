#include "engine/viewer/session/InteractionReporter.h"

namespace lorimo::viewer {

int32_t InteractionReporter::EventCodeOfKind(int32_t objectKind) {
    static const int32_t kCodes[] = {27, 24, 17, 21, 21, 27, 27, 15, 10, 27, 4, 6, 6, 6,
                                     7,  2,  5,  5,  27, 6,  9,  3,  19, 6, 0, 29, 2, 15};
    return objectKind >= 0 && objectKind <= 27 ? kCodes[objectKind] : 24;
}

void InteractionReporter::SetStateValue(int32_t value) {
    stateValue_ = value;
    if (stateObserver_) stateObserver_(value);
}

void InteractionReporter::SetState(uint32_t code) {
    if (listener_) {
        listener_->OnStateChanged(code);
        state_ = code;
    }
    SetStateValue(static_cast<int32_t>(code));
}

void InteractionReporter::UpdateState(uint32_t code) {
    if (listener_ && code != state_) {
        listener_->OnStateChanged(code);
        state_ = code;
    }
    if (static_cast<int32_t>(code) != stateValue_) SetStateValue(static_cast<int32_t>(code));
}

void InteractionReporter::ReportObjectEvent(const std::string& text, const std::string& objectId, int32_t objectKind,
                                            float x, float y) {
    if (!listener_) return;
    const int32_t code = EventCodeOfKind(objectKind);
    listener_->OnObjectEvent(text, objectId, code, code, x, y);
}

}  // namespace lorimo::viewer
