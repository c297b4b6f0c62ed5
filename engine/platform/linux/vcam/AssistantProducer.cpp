#include "engine/platform/linux/vcam/AssistantProducer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include "engine/platform/linux/ipc/LocalSocket.h"

namespace lorimo::nimbo::internal::AssistantAPI {
namespace {

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Messages a peer may send before the others get their turn.
constexpr int kMessagesPerTurn = 16;

std::atomic<uint32_t> g_endpointCounter{0};

}  // namespace

FrameSize2 GetFormatSize(int64_t code) {
    switch (code) {
        case 0: return FrameSize2{1280, 720};
        case 1: return FrameSize2{1920, 1080};
        default: return FrameSize2{0, 0};
    }
}

Producer::Producer() = default;

Producer::~Producer() { Shutdown(); }

bool Producer::Init(IDelegate* delegate, const ProducerSettings& settings) {
    Shutdown();
    settings_ = settings;
    std::string error;
    std::string runtime = settings_.runtimeDirectory;
    if (runtime.empty()) {
        runtime = ipc::RuntimeDirectory(error);
    } else if (!ipc::PreparePrivateDirectory(runtime, error)) {
        runtime.clear();
    }
    if (runtime.empty()) {
        std::fprintf(stderr, "Producer::Init: no runtime folder: %s\n", error.c_str());
        return false;
    }
    if (settings_.assistantSocket.empty()) settings_.assistantSocket = runtime + "/" + kAssistantServiceName;
    const std::string endpoint = runtime + "/vcam-producer-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(g_endpointCounter.fetch_add(1));
    const int listener = ipc::ListenLocal(endpoint, error);
    if (listener < 0) {
        std::fprintf(stderr, "Producer::Init: cannot listen at %s: %s\n", endpoint.c_str(), error.c_str());
        return false;
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delegate_ = delegate;
        listener_ = listener;
        endpoint_ = endpoint;
        stop_ = false;
        rejected_ = false;
        nextConnectNs_ = 0;
        state_ = kIdle;
        ConnectAssistantLocked();
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void Producer::Register() {
    std::lock_guard<std::mutex> lock(mutex_);
    RegisterLocked();
}

void Producer::RegisterLocked() {
    if (assistant_ < 0) return;
    ipc::Dictionary message;
    message.SetInteger("version", kProtocolVersion);
    message.SetEndpoint("endpoint", endpoint_);
    std::string error;
    if (!ipc::SendMessage(assistant_, message, error))
        std::fprintf(stderr, "Producer::Register: cannot reach the assistant: %s\n", error.c_str());
}

void Producer::ConnectAssistantLocked() {
    if (assistant_ >= 0 || rejected_ || listener_ < 0) return;
    std::string error;
    const int fd = ipc::ConnectLocal(settings_.assistantSocket, error);
    nextConnectNs_ = MonotonicNs() + int64_t(std::max(settings_.reconnectMs, 1)) * 1000000LL;
    if (fd < 0) return;  // not running (yet): tried again later
    if (!ipc::CheckPeer(fd, nullptr)) {
        std::fprintf(stderr, "Producer::Init: the assistant's socket belongs to another user\n");
        ::close(fd);
        return;
    }
    assistant_ = fd;
    RegisterLocked();
}

void Producer::CloseAssistantLocked() {
    if (assistant_ >= 0) ::close(assistant_);
    assistant_ = -1;
}

void Producer::CloseListenerLocked() {
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(endpoint_.c_str());
    }
    listener_ = -1;
    endpoint_.clear();
}

std::string Producer::GetEndpoint() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return endpoint_;
}

std::vector<ConsumerConnection> Producer::GetConsumers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return consumers_;
}

void Producer::Wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void Producer::AcceptLocked(bool&) {
    for (;;) {
        const int fd = ipc::AcceptLocal(listener_);
        if (fd < 0) return;
        int32_t pid = 0;
        if (!ipc::CheckPeer(fd, &pid)) {
            std::fprintf(stderr, "Producer: refused a consumer of another user\n");
            ::close(fd);
            continue;
        }
        if (consumers_.size() >= kMaxConsumers) {
            std::fprintf(stderr, "Producer: refused a consumer beyond %zu\n", kMaxConsumers);
            ::close(fd);
            continue;
        }
        ConsumerConnection consumer;
        consumer.path = ipc::ExecutablePath(pid, settings_.procRoot);
        consumer.processId = pid;
        consumer.socket = fd;
        // The delegate hears of the consumer with its first message.
        consumers_.push_back(std::move(consumer));
    }
}

bool Producer::HandleAssistantLocked(bool& rejected) {
    for (int i = 0; i < kMessagesPerTurn; ++i) {
        ipc::Dictionary message;
        std::string error;
        switch (ipc::ReceiveMessage(assistant_, message, error)) {
            case ipc::ReceiveStatus::WouldBlock:
                return true;
            case ipc::ReceiveStatus::Refused:
                std::fprintf(stderr, "Producer::Init: bad message from assistant: %s\n", error.c_str());
                continue;
            case ipc::ReceiveStatus::Closed:
                std::fprintf(stderr, "Producer::Init: error from assistant: %s\n", "Connection interrupted");
                CloseAssistantLocked();
                state_ = kIdle;
                // Reconnect (and register again) at once; then at the usual pace.
                nextConnectNs_ = 0;
                return false;
            case ipc::ReceiveStatus::Message:
                if (message.GetBool("clientRejected")) {
                    CloseAssistantLocked();
                    CloseListenerLocked();
                    rejected_ = true;
                    rejected = true;
                    return false;
                }
                break;
        }
    }
    return true;
}

bool Producer::HandleConsumerLocked(ConsumerConnection& consumer) {
    bool changed = false;
    for (int i = 0; i < kMessagesPerTurn; ++i) {
        ipc::Dictionary message;
        std::string error;
        const ipc::ReceiveStatus status = ipc::ReceiveMessage(consumer.socket, message, error);
        if (status == ipc::ReceiveStatus::WouldBlock) break;
        if (status == ipc::ReceiveStatus::Closed) {
            ::close(consumer.socket);
            consumer.socket = -1;
            return true;
        }
        if (status == ipc::ReceiveStatus::Refused) {
            std::fprintf(stderr, "Producer: bad message from consumer %s: %s\n", consumer.path.c_str(), error.c_str());
            continue;
        }
        const uint64_t version = message.GetInteger("version");
        const uint64_t format = message.GetInteger("preferredFormat");
        consumer.compatible = version == kProtocolVersion;
        consumer.preferredFormat = format <= uint64_t(INT32_MAX) ? int32_t(format) : -1;
        consumer.formatReceived = true;
        changed = true;
        if (!consumer.compatible) {
            ipc::Dictionary reply;
            reply.SetBool("clientRejected", true);
            if (!ipc::SendMessage(consumer.socket, reply, error))
                std::fprintf(stderr, "Producer: cannot reject consumer %s: %s\n", consumer.path.c_str(), error.c_str());
        }
    }
    return changed;
}

void Producer::Run() {
    for (;;) {
        std::vector<pollfd> fds;
        int timeoutMs = -1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            if (assistant_ < 0 && MonotonicNs() >= nextConnectNs_) ConnectAssistantLocked();
            fds.push_back({wakeFd_, POLLIN, 0});
            if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
            if (assistant_ >= 0) fds.push_back({assistant_, POLLIN, 0});
            for (const ConsumerConnection& c : consumers_) fds.push_back({c.socket, POLLIN, 0});
            if (assistant_ < 0 && !rejected_ && listener_ >= 0)
                timeoutMs = int(std::clamp<int64_t>((nextConnectNs_ - MonotonicNs()) / 1000000LL + 1, 0, INT_MAX));
        }
        int ready;
        do {
            ready = ::poll(fds.data(), fds.size(), timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        bool changed = false;
        bool rejected = false;
        std::vector<ConsumerConnection> snapshot;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                const int fd = fds[i].fd;
                if (fd == listener_) {
                    AcceptLocked(changed);
                } else if (fd == assistant_) {
                    HandleAssistantLocked(rejected);
                } else {
                    auto it = std::find_if(consumers_.begin(), consumers_.end(),
                                           [fd](const ConsumerConnection& c) { return c.socket == fd; });
                    if (it == consumers_.end()) continue;
                    if (HandleConsumerLocked(*it)) changed = true;
                    if (it->socket < 0) consumers_.erase(it);
                }
            }
            if (changed) snapshot = consumers_;
        }
        if (rejected && delegate_) delegate_->OnClientRejected();
        if (changed && delegate_) delegate_->OnConsumersUpdated(snapshot);
    }
}

void Producer::StartCast(const std::vector<SurfaceRef>& surfaces) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = kCasting;
    for (const ConsumerConnection& consumer : consumers_) {
        if (!consumer.compatible || !consumer.formatReceived) continue;
        const FrameSize2 size = GetFormatSize(consumer.preferredFormat);
        auto surface = std::find_if(surfaces.begin(), surfaces.end(), [&](const SurfaceRef& s) {
            return s.width == size.width && s.height == size.height && s.fd >= 0;
        });
        if (surface == surfaces.end()) {
            // Only this consumer goes without; the others still get theirs.
            std::fprintf(stderr, "Producer::StartCast: missing surface for consumer: %s, format: %d x %d\n",
                         consumer.path.c_str(), size.width, size.height);
            continue;
        }
        ipc::Dictionary message;
        message.SetInteger("broadcastState", kCasting);
        message.SetSurface("surface", surface->fd);
        std::string error;
        if (!ipc::SendMessage(consumer.socket, message, error))
            std::fprintf(stderr, "Producer::StartCast: cannot reach consumer %s: %s\n", consumer.path.c_str(),
                         error.c_str());
    }
}

void Producer::StopCast() {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = kStopped;
    for (const ConsumerConnection& consumer : consumers_) {
        if (!consumer.compatible) continue;
        ipc::Dictionary message;
        message.SetInteger("broadcastState", kStopped);
        std::string error;
        if (!ipc::SendMessage(consumer.socket, message, error))
            std::fprintf(stderr, "Producer::StopCast: cannot reach consumer %s: %s\n", consumer.path.c_str(),
                         error.c_str());
    }
}

void Producer::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (ConsumerConnection& consumer : consumers_)
        if (consumer.socket >= 0) ::close(consumer.socket);
    consumers_.clear();
    CloseAssistantLocked();
    CloseListenerLocked();
    state_ = kIdle;
    delegate_ = nullptr;
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
}

}  // namespace lorimo::nimbo::internal::AssistantAPI
