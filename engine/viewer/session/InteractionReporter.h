#pragma once
// Hands the viewer's interaction state codes and object events to the host's listener. The
// navigation system holds one and shares it with its canvas interaction.

#include <cstdint>
#include <functional>
#include <string>

namespace lorimo::viewer {

class IInteractionListener {
public:
    virtual ~IInteractionListener() = default;
    virtual void OnStateChanged(uint32_t code) = 0;
    virtual void OnObjectEvent(const std::string& text, const std::string& objectId, int32_t code, int32_t subCode,
                               float x, float y) = 0;
};

class InteractionReporter {
public:
    explicit InteractionReporter(IInteractionListener* listener = nullptr) : listener_(listener) {}

    void SetListener(IInteractionListener* listener) { listener_ = listener; }
    // Tells the listener every time, and the state observer.
    void SetState(uint32_t code);
    // Tells the listener only a code that differs from the one it heard last, and the observer
    // only a change of the state value.
    void UpdateState(uint32_t code);
    // The listener hears the event code of the object kind (24 outside the kinds 0 to 27).
    void ReportObjectEvent(const std::string& text, const std::string& objectId, int32_t objectKind, float x, float y);
    void SetStateObserver(std::function<void(int32_t)> observer) { stateObserver_ = std::move(observer); }
    int32_t GetState() const { return stateValue_; }

    // The event code reported for an object kind.
    static int32_t EventCodeOfKind(int32_t objectKind);

private:
    void SetStateValue(int32_t value);

    IInteractionListener* listener_;
    uint32_t state_ = 0;
    int32_t stateValue_ = 0;
    std::function<void(int32_t)> stateObserver_;
};

}  // namespace lorimo::viewer
