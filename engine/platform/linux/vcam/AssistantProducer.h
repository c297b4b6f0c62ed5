#pragma once
// The producer side of the virtual-camera protocol (version 6) over local sockets. The producer
// listens on a socket of its own (its endpoint), registers that endpoint with the virtual-camera
// assistant, and every camera plug-in connects to the endpoint and says its protocol version and
// the frame size it wants. Casting sends each compatible consumer the shared-memory surface of
// its size once; the surfaces' contents change every frame without further messages.
//
// Messages (typed dictionaries; a missing integer reads as 0, a missing boolean as false):
//   producer -> assistant  at Init and after each reconnection: "version": 6, "endpoint": path
//   assistant -> producer  refusal: "clientRejected": true
//   consumer -> producer   "version", "preferredFormat" (0: 1280x720, 1: 1920x1080)
//   producer -> consumer   another version: "clientRejected": true
//   producer -> consumer   StartCast: "broadcastState": 3, "surface": the surface's memfd
//   producer -> consumer   StopCast: "broadcastState": 2
//
// Every peer runs as our user (checked on connection) and what it sends is range-checked. The
// sockets are served by a thread of the producer's own; the delegate hears from that thread.
// Errors are printed to standard error.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/application/VirtualCamera.h"

namespace lorimo::nimbo::internal::AssistantAPI {

inline constexpr uint64_t kProtocolVersion = 6;
// The assistant's socket is this name in the runtime folder.
inline constexpr const char* kAssistantServiceName = "com.lorimo.lorimovideo.vcam.assistant";
inline constexpr size_t kMaxConsumers = 32;

enum BroadcastState : int32_t { kIdle = 1, kStopped = 2, kCasting = 3 };

// 0: 1280 by 720; 1: 1920 by 1080; anything else 0 by 0.
FrameSize2 GetFormatSize(int64_t code);

struct ConsumerConnection {
    std::string path;
    int32_t preferredFormat = 0;  // -1 for a code beyond 32 bits
    bool formatReceived = false;
    int32_t processId = 0;
    int socket = -1;
    bool compatible = false;
};

struct SurfaceRef {
    int32_t width = 0;
    int32_t height = 0;
    int fd = -1;
};

struct ProducerSettings {
    std::string runtimeDirectory;  // empty: $XDG_RUNTIME_DIR/lorimo-video
    std::string assistantSocket;   // empty: the service name in the runtime folder
    std::string procRoot = "/proc";
    int32_t reconnectMs = 1000;    // between attempts to reach the assistant
};

class Producer {
public:
    class IDelegate {
    public:
        virtual void OnClientRejected() = 0;
        virtual void OnConsumersUpdated(const std::vector<ConsumerConnection>& consumers) = 0;

    protected:
        ~IDelegate() = default;
    };

    Producer();
    ~Producer();
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;

    // Listens at a new endpoint, connects to the assistant and registers. False (printed) when
    // the endpoint cannot be made; an absent assistant is retried.
    bool Init(IDelegate* delegate, const ProducerSettings& settings = {});
    void Register();
    void StartCast(const std::vector<SurfaceRef>& surfaces);
    void StopCast();
    void Shutdown();

    int32_t GetBroadcastState() const { return state_.load(); }
    std::string GetEndpoint() const;
    std::vector<ConsumerConnection> GetConsumers() const;

private:
    void Run();
    void RegisterLocked();
    void ConnectAssistantLocked();
    void CloseAssistantLocked();
    void CloseListenerLocked();
    bool HandleAssistantLocked(bool& rejected);
    bool HandleConsumerLocked(ConsumerConnection& consumer);
    void AcceptLocked(bool& changed);
    void Wake();

    std::atomic<int32_t> state_{kIdle};
    IDelegate* delegate_ = nullptr;
    ProducerSettings settings_;
    mutable std::mutex mutex_;
    int assistant_ = -1;
    bool rejected_ = false;
    int64_t nextConnectNs_ = 0;
    std::vector<ConsumerConnection> consumers_;
    int listener_ = -1;
    std::string endpoint_;
    int wakeFd_ = -1;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace lorimo::nimbo::internal::AssistantAPI
