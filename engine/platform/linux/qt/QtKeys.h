#pragma once
// Qt key events in the engine's key codes (SDL 2 scheme) and modifier masks.
//
// The Ctrl key plays the role that Command plays on a Mac keyboard, and also that of Control: it
// sets both the Command (GUI) and the Control masks, so that engine shortcuts written for either
// answer to it. Left and right modifier keys are told apart by their X11 key codes.

#include <Qt>

#include <cstdint>

namespace lorimo::platform {

int64_t QtKeyToEngineKey(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode);
uint64_t QtModifiersToEngine(Qt::KeyboardModifiers modifiers);

}  // namespace lorimo::platform
