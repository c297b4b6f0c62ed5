#include "engine/runtime/Host.h"

#include <mutex>

namespace lorimo::platform {

namespace {
struct HostState {
    std::mutex mutex;
    HostFactory factory;
    std::shared_ptr<HostInterface> host;
};
HostState& State() {
    static HostState state;
    return state;
}
}  // namespace

void SetHostFactory(HostFactory factory) {
    std::lock_guard<std::mutex> guard(State().mutex);
    State().factory = std::move(factory);
}

void Init() {
    HostFactory factory;
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        factory = State().factory;
    }
    std::shared_ptr<HostInterface> host = factory ? factory() : nullptr;
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        State().host = std::move(host);
    }
    ServicesImpl::Get().RegisterProvider<HostInterface>([]() -> std::shared_ptr<Service> { return GetHostInterface(); });
}

std::shared_ptr<HostInterface> GetHostInterface() {
    std::lock_guard<std::mutex> guard(State().mutex);
    return State().host;
}

void ReleaseHostInterface() {
    std::shared_ptr<HostInterface> released;
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        released = std::move(State().host);
    }
}

}  // namespace lorimo::platform
