#pragma once
// Qt key events in the engine's key codes (SDL 2 scheme) and modifier masks.
//
// A key code names a position on the keyboard, not a character: it comes from the event's native
// (X11) key code through a table of positions, whatever the layout and the modifiers held, so
// Shift+1 is the "1" key with the Shift mask. Only an event without a native key code falls back
// to Qt's key, with shifted US symbols taken back to their keys.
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
