#pragma once
// Process-wide debug key bindings: an engine key code runs an action. Main thread only.

#include <cstdint>
#include <functional>

namespace lorimo {

void RegisterDebugKeyBinding(int32_t key, std::function<void()> action);
void UnregisterDebugKeyBinding(int32_t key);
void ClearDebugKeyBindings();
// Runs the key's action and returns true; false when the key has none.
bool DispatchDebugKeyBinding(int32_t key);
bool HasDebugKeyBinding(int32_t key);

}  // namespace lorimo
