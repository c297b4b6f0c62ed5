#include "bridge/LOVirtualCameraController.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/UnicodeUtil.h"

namespace lorimo::bridge {

namespace {

constexpr int32_t kEngineErrorOne = 0x10000001;
constexpr int32_t kEngineErrorTwo = 0x10000002;

void DidStartCasting(LOVirtualCameraControllerDelegate& d, const std::shared_ptr<LOVirtualCameraControllerProtocol>& c,
                     const std::vector<std::string>&) {
    d.virtualCameraDidStartCasting(c);
}
void DidStopCasting(LOVirtualCameraControllerDelegate& d, const std::shared_ptr<LOVirtualCameraControllerProtocol>& c,
                    const std::vector<std::string>&) {
    d.virtualCameraDidStopCasting(c);
}
void DidUpdateConsumerList(LOVirtualCameraControllerDelegate& d,
                           const std::shared_ptr<LOVirtualCameraControllerProtocol>& c,
                           const std::vector<std::string>& list) {
    d.virtualCameraDidUpdateConsumerList(c, list);
}
void DidDetectProducerMismatch(LOVirtualCameraControllerDelegate& d,
                               const std::shared_ptr<LOVirtualCameraControllerProtocol>& c,
                               const std::vector<std::string>&) {
    d.virtualCameraDidDetectProducerProtocolMismatch(c);
}
void DidDetectConsumerMismatch(LOVirtualCameraControllerDelegate& d,
                               const std::shared_ptr<LOVirtualCameraControllerProtocol>& c,
                               const std::vector<std::string>&) {
    d.virtualCameraDidDetectConsumerProtocolMismatch(c);
}

}  // namespace

void VirtualCameraEventListenerImpl::OnConsumerListUpdated(const std::vector<nimbo::ConsumerInfo>* consumers) {
    if (std::shared_ptr<LOVirtualCameraEventListener> wrapper = wrapper_.lock()) wrapper->onConsumerListUpdated(consumers);
}

void VirtualCameraEventListenerImpl::OnProtocolMismatchDetected() {
    if (std::shared_ptr<LOVirtualCameraEventListener> wrapper = wrapper_.lock()) wrapper->onProtocolMismatchDetected();
}

LOVirtualCameraController::LOVirtualCameraController(nimbo::IVirtualCameraController* controller, uint64_t type)
    : controller_(controller), type_(type) {}

std::shared_ptr<LOVirtualCameraController> LOVirtualCameraController::create(nimbo::IVirtualCameraController* controller,
                                                                             uint64_t type) {
    std::shared_ptr<LOVirtualCameraController> wrapper(new LOVirtualCameraController(controller, type));
    wrapper->listener_ = std::make_unique<VirtualCameraEventListenerImpl>(
        std::weak_ptr<LOVirtualCameraEventListener>(std::static_pointer_cast<LOVirtualCameraEventListener>(wrapper)));
    if (controller) controller->SetEventListener(wrapper->listener_.get());
    return wrapper;
}

LOVirtualCameraController::~LOVirtualCameraController() {
    queue_.sync([this] { observers_.clear(); });
    listener_.reset();
}

void LOVirtualCameraController::registerObserver(std::shared_ptr<LOVirtualCameraControllerDelegate> observer) {
    if (!observer) return;
    queue_.async([this, observer = std::move(observer)] {
        observers_.push_back(observer);
        // A late observer still learns of a pending rejection; the earlier ones hear it again.
        if (hasProducerProtocolMismatch_) fanOut(DidDetectProducerMismatch);
    });
}

void LOVirtualCameraController::removeObserver(const std::shared_ptr<LOVirtualCameraControllerDelegate>& observer) {
    queue_.async([this, observer] {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
    });
}

void LOVirtualCameraController::startCast() {
    if (!controller_) return;
    controller_->SetEnabled(true);
    notifyObserversOnVirtualCameraDidStartCasting(shared_from_this());
}

void LOVirtualCameraController::stopCast() {
    if (!controller_) return;
    controller_->SetEnabled(false);
    notifyObserversOnVirtualCameraDidStopCasting(shared_from_this());
}

bool LOVirtualCameraController::isCasting() { return controller_ && controller_->IsEnabled(); }

std::vector<std::string> LOVirtualCameraController::consumerFilePaths() {
    std::vector<std::string> paths;
    if (!controller_) return paths;
    const std::vector<nimbo::ConsumerInfo> consumers = controller_->GetConsumerList();
    paths.reserve(consumers.size());
    for (const nimbo::ConsumerInfo& consumer : consumers)
        if (consumer.compatible && IsValidUtf8(consumer.path)) paths.push_back(consumer.path);
    return paths;
}

int64_t LOVirtualCameraController::virtualCameraError() {
    if (!controller_) return 0;
    switch (controller_->GetError()) {
        case kEngineErrorOne: return 1;
        case kEngineErrorTwo: return 2;
        default: return 0;
    }
}

void LOVirtualCameraController::reset() {
    if (controller_) controller_->SetEventListener(nullptr);
    controller_ = nullptr;
    queue_.sync([this] { observers_.clear(); });
}

void LOVirtualCameraController::onConsumerListUpdated(const std::vector<nimbo::ConsumerInfo>* consumers) {
    std::vector<std::string> compatible;
    std::vector<std::string> incompatible;
    if (consumers) {
        for (const nimbo::ConsumerInfo& consumer : *consumers) {
            // A path that is not UTF-8 cannot be shown or compared as text: left out.
            if (!IsValidUtf8(consumer.path)) {
                LogFormat(LOG_WARN, "LOVirtualCameraController: a consumer path that is not UTF-8 is skipped (pid %d)",
                          consumer.processId);
                continue;
            }
            (consumer.compatible ? compatible : incompatible).push_back(consumer.path);
        }
    }
    queue_.sync([&] {
        // A consumer list means the producer works.
        hasProducerProtocolMismatch_ = false;
        for (const std::string& path : incompatible) {
            const bool known = incompatiblePaths_ &&
                               std::find(incompatiblePaths_->begin(), incompatiblePaths_->end(), path) != incompatiblePaths_->end();
            if (!known) {
                fanOut(DidDetectConsumerMismatch);
                break;
            }
        }
        incompatiblePaths_ = std::move(incompatible);
        fanOut(DidUpdateConsumerList, std::move(compatible));
    });
}

void LOVirtualCameraController::onProtocolMismatchDetected() {
    queue_.sync([this] {
        hasProducerProtocolMismatch_ = true;
        fanOut(DidDetectProducerMismatch);
    });
}

void LOVirtualCameraController::fanOut(Message message, std::vector<std::string> list) {
    // Deliveries hold the wrapper weakly: one that arrives after it is gone is dropped.
    std::weak_ptr<LOVirtualCameraController> self = weak_from_this();
    const std::vector<std::shared_ptr<LOVirtualCameraControllerDelegate>> copy = observers_;
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(list));
    for (const std::shared_ptr<LOVirtualCameraControllerDelegate>& observer : copy) {
        PostToMainThread([self, observer, message, shared] {
            if (std::shared_ptr<LOVirtualCameraController> wrapper = self.lock()) message(*observer, wrapper, *shared);
        });
    }
}

void LOVirtualCameraController::notifySync(Message message, std::vector<std::string> list) {
    queue_.sync([&] { fanOut(message, std::move(list)); });
}

void LOVirtualCameraController::notifyObserversOnVirtualCameraDidStartCasting(
    const std::shared_ptr<LOVirtualCameraControllerProtocol>&) {
    notifySync(DidStartCasting);
}

void LOVirtualCameraController::notifyObserversOnVirtualCameraDidStopCasting(
    const std::shared_ptr<LOVirtualCameraControllerProtocol>&) {
    notifySync(DidStopCasting);
}

void LOVirtualCameraController::notifyObserversOnVirtualCameraDidUpdateConsumerList(
    const std::shared_ptr<LOVirtualCameraControllerProtocol>&, const std::vector<std::string>& list) {
    notifySync(DidUpdateConsumerList, list);
}

void LOVirtualCameraController::notifyObserversOnProducerProtocolMismatchDetected() {
    notifySync(DidDetectProducerMismatch);
}

void LOVirtualCameraController::notifyObserversOnConsumerProtocolMismatchDetected() {
    notifySync(DidDetectConsumerMismatch);
}

bool LOVirtualCameraController::hasProducerProtocolMismatch() {
    bool value = false;
    queue_.sync([&] { value = hasProducerProtocolMismatch_; });
    return value;
}

std::optional<std::vector<std::string>> LOVirtualCameraController::incompatibleConsumerExecutablePaths() {
    std::optional<std::vector<std::string>> value;
    queue_.sync([&] { value = incompatiblePaths_; });
    return value;
}

std::vector<std::shared_ptr<LOVirtualCameraControllerDelegate>> LOVirtualCameraController::observers() {
    std::vector<std::shared_ptr<LOVirtualCameraControllerDelegate>> value;
    queue_.sync([&] { value = observers_; });
    return value;
}

}  // namespace lorimo::bridge
