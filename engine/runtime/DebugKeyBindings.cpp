#include "engine/runtime/DebugKeyBindings.h"

#include <unordered_map>

namespace lorimo {
namespace {

std::unordered_map<int32_t, std::function<void()>>& Bindings() {
    static std::unordered_map<int32_t, std::function<void()>> bindings;
    return bindings;
}

}  // namespace

void RegisterDebugKeyBinding(int32_t key, std::function<void()> action) { Bindings()[key] = std::move(action); }

void UnregisterDebugKeyBinding(int32_t key) { Bindings().erase(key); }

void ClearDebugKeyBindings() { Bindings().clear(); }

bool DispatchDebugKeyBinding(int32_t key) {
    auto found = Bindings().find(key);
    if (found == Bindings().end()) return false;
    // A copy: the action may rebind or unbind its own key.
    auto action = found->second;
    if (action) action();
    return true;
}

bool HasDebugKeyBinding(int32_t key) { return Bindings().count(key) != 0; }

}  // namespace lorimo
