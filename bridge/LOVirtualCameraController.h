#pragma once
// The application's side of the virtual camera: casting the composited picture on and off, the
// applications consuming the camera, and conflicts of the virtual-camera protocol. The engine
// reports consumer changes from its own threads; observers hear about them on the main thread,
// in registration order (an observer registered twice hears everything twice).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/SerialQueue.h"
#include "engine/application/VirtualCamera.h"

namespace lorimo::bridge {

class LOVirtualCameraControllerProtocol;

// Every message names the wrapper that sends it.
class LOVirtualCameraControllerDelegate {
public:
    virtual ~LOVirtualCameraControllerDelegate() = default;
    virtual void virtualCameraDidStartCasting(const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera) = 0;
    virtual void virtualCameraDidStopCasting(const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera) = 0;
    // The executable paths of the compatible consumers, in the engine's order.
    virtual void virtualCameraDidUpdateConsumerList(const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera,
                                                    const std::vector<std::string>& consumerList) = 0;
    // The application's producer was rejected (again on every later registration while pending).
    virtual void virtualCameraDidDetectProducerProtocolMismatch(
        const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera) = 0;
    // A consumer that speaks another protocol version joined.
    virtual void virtualCameraDidDetectConsumerProtocolMismatch(
        const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera) = 0;
};

// Main thread.
class LOVirtualCameraControllerProtocol {
public:
    virtual ~LOVirtualCameraControllerProtocol() = default;
    virtual void registerObserver(std::shared_ptr<LOVirtualCameraControllerDelegate> observer) = 0;
    // Removes every registration of the observer.
    virtual void removeObserver(const std::shared_ptr<LOVirtualCameraControllerDelegate>& observer) = 0;
    virtual void startCast() = 0;
    virtual void stopCast() = 0;
    virtual bool isCasting() = 0;
    virtual std::vector<std::string> consumerFilePaths() = 0;
    // 1 and 2 for the engine's two known errors, else 0.
    virtual int64_t virtualCameraError() = 0;
    // 0: the socket producer; 1: the v4l2loopback output.
    virtual uint64_t virtualCameraType() const = 0;
};

// What the engine-side listener calls; from the engine's threads.
class LOVirtualCameraEventListener {
public:
    virtual ~LOVirtualCameraEventListener() = default;
    virtual void onConsumerListUpdated(const std::vector<nimbo::ConsumerInfo>* consumers) = 0;
    virtual void onProtocolMismatchDetected() = 0;
};

// The listener registered with the engine: holds its wrapper weakly.
class VirtualCameraEventListenerImpl final : public nimbo::IVirtualCameraEventListener {
public:
    explicit VirtualCameraEventListenerImpl(std::weak_ptr<LOVirtualCameraEventListener> wrapper)
        : wrapper_(std::move(wrapper)) {}
    ~VirtualCameraEventListenerImpl() = default;
    void OnConsumerListUpdated(const std::vector<nimbo::ConsumerInfo>* consumers) override;
    void OnProtocolMismatchDetected() override;

private:
    std::weak_ptr<LOVirtualCameraEventListener> wrapper_;
};

class LOVirtualCameraController final : public LOVirtualCameraControllerProtocol,
                                        public LOVirtualCameraEventListener,
                                        public std::enable_shared_from_this<LOVirtualCameraController> {
public:
    // The label of the observer queue.
    static constexpr const char* kQueueLabel = "NBObservable";

    // initWithVirtualCameraController:ofType:. Registers the listener with the engine controller;
    // a null controller gives a wrapper that does nothing.
    static std::shared_ptr<LOVirtualCameraController> create(nimbo::IVirtualCameraController* controller,
                                                             uint64_t type);
    // Does not detach from the engine: call reset first while the engine controller lives.
    ~LOVirtualCameraController() override;

    void registerObserver(std::shared_ptr<LOVirtualCameraControllerDelegate> observer) override;
    void removeObserver(const std::shared_ptr<LOVirtualCameraControllerDelegate>& observer) override;
    void startCast() override;
    void stopCast() override;
    bool isCasting() override;
    std::vector<std::string> consumerFilePaths() override;
    int64_t virtualCameraError() override;
    uint64_t virtualCameraType() const override { return type_; }

    // Detaches the listener, forgets the engine controller and empties the observer list.
    void reset();

    void onConsumerListUpdated(const std::vector<nimbo::ConsumerInfo>* consumers) override;
    void onProtocolMismatchDetected() override;

    // The fan-out: one main-thread delivery per observer, in order. Observers always receive this
    // wrapper, whatever `virtualCamera` names.
    void notifyObserversOnVirtualCameraDidStartCasting(const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera);
    void notifyObserversOnVirtualCameraDidStopCasting(const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera);
    void notifyObserversOnVirtualCameraDidUpdateConsumerList(
        const std::shared_ptr<LOVirtualCameraControllerProtocol>& virtualCamera, const std::vector<std::string>& list);
    void notifyObserversOnProducerProtocolMismatchDetected();
    void notifyObserversOnConsumerProtocolMismatchDetected();

    // Read on the observer queue.
    bool hasProducerProtocolMismatch();
    // Absent until the first consumer-list update.
    std::optional<std::vector<std::string>> incompatibleConsumerExecutablePaths();
    std::vector<std::shared_ptr<LOVirtualCameraControllerDelegate>> observers();
    SerialQueue& queue() { return queue_; }

private:
    using Message = void (*)(LOVirtualCameraControllerDelegate&, const std::shared_ptr<LOVirtualCameraControllerProtocol>&,
                             const std::vector<std::string>&);
    LOVirtualCameraController(nimbo::IVirtualCameraController* controller, uint64_t type);
    // On the observer queue: posts `message` for every observer.
    void fanOut(Message message, std::vector<std::string> list = {});
    void notifySync(Message message, std::vector<std::string> list = {});

    nimbo::IVirtualCameraController* controller_;  // main thread; null after reset
    std::unique_ptr<VirtualCameraEventListenerImpl> listener_;
    const uint64_t type_;
    // Touched on the observer queue only.
    bool hasProducerProtocolMismatch_ = false;
    std::vector<std::shared_ptr<LOVirtualCameraControllerDelegate>> observers_;
    std::optional<std::vector<std::string>> incompatiblePaths_;
    // Last: destroyed first, running its queued work while the fields above still exist.
    SerialQueue queue_{kQueueLabel};
};

}  // namespace lorimo::bridge
