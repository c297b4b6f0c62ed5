#include "app/shell/di/Container.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

namespace lorimo::shell {
namespace di_detail {

std::string typeName(const char* mangledName) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangledName;
    std::free(demangled);
    return name;
}

}  // namespace di_detail

namespace {

[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "Dependency container: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string describe(const di_detail::Key& key) {
    std::string text = di_detail::typeName(key.service.name());
    if (!key.name.empty()) text += " named \"" + key.name + "\"";
    if (!key.arguments.empty()) {
        text += " with arguments (";
        for (std::size_t i = 0; i < key.arguments.size(); ++i)
            text += (i ? ", " : "") + di_detail::typeName(key.arguments[i].name());
        text += ")";
    }
    return text;
}

}  // namespace

std::shared_ptr<void> Resolver::resolveErased(const di_detail::Key& key, const void* arguments) {
    const auto found = container_.registrations_.find(key);
    if (found == container_.registrations_.end()) stop("no registration for " + describe(key));
    const auto& [entry, caster] = found->second;

    std::shared_ptr<void> instance;
    if (entry->scope == ObjectScope::container && entry->instance) {
        instance = entry->instance;
    } else if (entry->scope == ObjectScope::graph) {
        if (auto made = graph_.find(entry.get()); made != graph_.end()) instance = made->second;
    }
    if (!instance) {
        if (!underway_.insert(entry.get()).second)
            stop("circular dependency while making " + entry->description + " for " + describe(key));
        instance = entry->factory(*this, arguments);
        underway_.erase(entry.get());
        if (!instance) stop("the factory of " + entry->description + " made nothing for " + describe(key));
        if (entry->scope == ObjectScope::container) entry->instance = instance;
        if (entry->scope == ObjectScope::graph) graph_[entry.get()] = instance;
    }
    return caster(instance);
}

}  // namespace lorimo::shell
