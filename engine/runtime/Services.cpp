#include "engine/runtime/Services.h"

namespace lorimo {

ServicesImpl& ServicesImpl::Get() {
    static ServicesImpl registry;
    return registry;
}

std::shared_ptr<Service> ServicesImpl::GetService(int32_t id) {
    Provider provider;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto cached = cache_.find(id);
        if (cached != cache_.end()) {
            if (std::shared_ptr<Service> live = cached->second.lock()) return live;
        }
        auto it = providers_.find(id);
        if (it == providers_.end()) return nullptr;
        provider = it->second;
    }
    // The provider runs outside the lock: it may itself look services up.
    std::shared_ptr<Service> service = provider ? provider() : nullptr;
    std::lock_guard<std::mutex> guard(mutex_);
    cache_[id] = service;
    return service;
}

}  // namespace lorimo
