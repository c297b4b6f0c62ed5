#pragma once

// The application's dependency container. A registration maps an interface (or class), an
// optional name and the types of its run-time arguments to a factory and an object scope:
//   container  one instance, made by the first resolution and kept for the life of the container;
//   graph      one instance per top-level resolution, shared by every resolution made through the
//              resolver handed to the factories while that resolution runs (the default);
//   transient  a new instance on every resolution.
// A named registration is found only with its name, an unnamed one only without; one with
// arguments only when resolved with arguments of those types (1 to 5). A registration may also
// answer for a second interface: same factory, same scope, same instance.
//
// Every resolution must find its registration: a missing one is a wiring fault with no recovery,
// and the process stops with a message naming what was asked for. Resolution happens on the main
// thread only; the container takes no lock.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace lorimo::shell {

enum class ObjectScope { container, graph, transient };

class Container;
class Resolver;

namespace di_detail {

struct Key {
    std::type_index service;
    std::string name;
    std::vector<std::type_index> arguments;
    bool operator<(const Key& other) const {
        return std::tie(service, name, arguments) < std::tie(other.service, other.name, other.arguments);
    }
};

struct Entry {
    ObjectScope scope = ObjectScope::graph;
    // Makes the registered type's instance; `arguments` points at a tuple of the argument types.
    std::function<std::shared_ptr<void>(Resolver&, const void* arguments)> factory;
    std::shared_ptr<void> instance;  // container scope, once made
    std::string description;         // for messages: the registered type
};

// Turns the registered type's instance into the one of the interface asked for.
using Caster = std::shared_ptr<void> (*)(const std::shared_ptr<void>&);

template <typename T>
std::shared_ptr<void> identityCast(const std::shared_ptr<void>& p) {
    return p;
}
template <typename Registered, typename Interface>
std::shared_ptr<void> upcast(const std::shared_ptr<void>& p) {
    std::shared_ptr<Interface> asInterface = std::static_pointer_cast<Registered>(p);
    return asInterface;
}

std::string typeName(const char* mangledName);

}  // namespace di_detail

// What the factories resolve through: the graph of one top-level resolution.
class Resolver {
public:
    template <typename T, typename... Args>
    std::shared_ptr<T> resolve(Args&&... args) {
        return resolveNamed<T>(std::string(), std::forward<Args>(args)...);
    }
    template <typename T, typename... Args>
    std::shared_ptr<T> resolveNamed(const std::string& name, Args&&... args) {
        std::tuple<std::decay_t<Args>...> arguments(std::forward<Args>(args)...);
        di_detail::Key key{typeid(T), name, {std::type_index(typeid(std::decay_t<Args>))...}};
        return std::static_pointer_cast<T>(resolveErased(key, &arguments));
    }

    Container& container() const { return container_; }

private:
    friend class Container;
    explicit Resolver(Container& container) : container_(container) {}
    std::shared_ptr<void> resolveErased(const di_detail::Key& key, const void* arguments);

    Container& container_;
    std::map<const di_detail::Entry*, std::shared_ptr<void>> graph_;
    std::set<const di_detail::Entry*> underway_;
};

// Returned by a registration to set its scope and a second interface.
template <typename T>
class ServiceEntry {
public:
    ServiceEntry& inObjectScope(ObjectScope scope) {
        entry_->scope = scope;
        return *this;
    }
    // The registration also answers for Interface (a base of T), under the same name and arguments.
    template <typename Interface>
    ServiceEntry& implements();

private:
    friend class Container;
    ServiceEntry(Container& container, di_detail::Key key, std::shared_ptr<di_detail::Entry> entry)
        : container_(container), key_(std::move(key)), entry_(std::move(entry)) {}
    Container& container_;
    di_detail::Key key_;
    std::shared_ptr<di_detail::Entry> entry_;
};

class Container {
public:
    Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Registers a factory taking the resolver and the run-time arguments Args (value types).
    // A later registration under the same key replaces the earlier one.
    template <typename T, typename... Args>
    ServiceEntry<T> registerFactory(
        std::type_identity_t<std::function<std::shared_ptr<T>(Resolver&, Args...)>> factory) {
        return registerNamed<T, Args...>(std::string(), std::move(factory));
    }
    template <typename T, typename... Args>
    ServiceEntry<T> registerNamed(
        const std::string& name,
        std::type_identity_t<std::function<std::shared_ptr<T>(Resolver&, Args...)>> factory) {
        static_assert(sizeof...(Args) <= 5, "a registration takes at most five run-time arguments");
        static_assert((std::is_same_v<Args, std::decay_t<Args>> && ...), "run-time arguments are value types");
        auto entry = std::make_shared<di_detail::Entry>();
        entry->description = di_detail::typeName(typeid(T).name());
        entry->factory = [factory = std::move(factory)](Resolver& resolver, const void* arguments) {
            const auto& tuple = *static_cast<const std::tuple<Args...>*>(arguments);
            std::shared_ptr<T> made = std::apply(
                [&](const Args&... values) { return factory(resolver, values...); }, tuple);
            return std::shared_ptr<void>(std::move(made));
        };
        di_detail::Key key{typeid(T), name, {std::type_index(typeid(Args))...}};
        add(key, entry, &di_detail::identityCast<T>);
        return ServiceEntry<T>(*this, key, entry);
    }

    // A top-level resolution (a new graph).
    template <typename T, typename... Args>
    std::shared_ptr<T> resolve(Args&&... args) {
        Resolver resolver(*this);
        return resolver.resolve<T>(std::forward<Args>(args)...);
    }
    template <typename T, typename... Args>
    std::shared_ptr<T> resolveNamed(const std::string& name, Args&&... args) {
        Resolver resolver(*this);
        return resolver.resolveNamed<T>(name, std::forward<Args>(args)...);
    }

    // Whether a registration answers for T under the name with these argument types.
    template <typename T, typename... Args>
    bool hasRegistration(const std::string& name = {}) const {
        return registrations_.count(di_detail::Key{typeid(T), name, {std::type_index(typeid(Args))...}}) != 0;
    }

private:
    template <typename T>
    friend class ServiceEntry;
    friend class Resolver;
    void add(const di_detail::Key& key, std::shared_ptr<di_detail::Entry> entry, di_detail::Caster caster) {
        registrations_[key] = {std::move(entry), caster};
    }

    std::map<di_detail::Key, std::pair<std::shared_ptr<di_detail::Entry>, di_detail::Caster>> registrations_;
};

template <typename T>
template <typename Interface>
ServiceEntry<T>& ServiceEntry<T>::implements() {
    static_assert(std::is_base_of_v<Interface, T>, "a second interface must be a base of the registered type");
    di_detail::Key key{typeid(Interface), key_.name, key_.arguments};
    container_.add(key, entry_, &di_detail::upcast<T, Interface>);
    return *this;
}

}  // namespace lorimo::shell
