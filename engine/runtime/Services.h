#pragma once
// The engine's service registry: a provider function per service kind, with the live service
// cached as a weak reference. Engine code asks for a service by its type.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace lorimo {

// Base of every registered service.
class Service {
public:
    virtual ~Service() = default;
};

// A number per service type: -1 until the type is first registered, then the count of
// providers registered before it.
template <class T>
struct StaticObjectId {
    static inline int32_t value = -1;
};

class ServicesImpl {
public:
    using Provider = std::function<std::shared_ptr<Service>()>;

    static ServicesImpl& Get();

    // Registers (or replaces) the provider of T, assigning T its id on first registration.
    template <class T>
    void RegisterProvider(Provider provider) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (StaticObjectId<T>::value < 0) StaticObjectId<T>::value = static_cast<int32_t>(providers_.size());
        providers_[StaticObjectId<T>::value] = std::move(provider);
        cache_.erase(StaticObjectId<T>::value);
    }

    // The live service of that id, or null when none is registered or the provider gives none.
    std::shared_ptr<Service> GetService(int32_t id);

    template <class T>
    std::shared_ptr<T> GetService() {
        return std::static_pointer_cast<T>(GetService(StaticObjectId<T>::value));
    }

private:
    std::mutex mutex_;
    std::map<int32_t, Provider> providers_;
    std::map<int32_t, std::weak_ptr<Service>> cache_;
};

}  // namespace lorimo
