#pragma once
// Engine key codes (the SDL 2 key-code scheme): a printable key is its lower-case ASCII code,
// return 13, tab 9, backspace 8, escape 27, delete 127, space 32; every other key is 0x40000000
// plus its USB HID keyboard usage. 0 means no key.

#include <cstdint>

namespace lorimo {

inline constexpr int64_t kKeyScancodeBit = 0x40000000;
constexpr int64_t KeyFromUsage(int usage) { return kKeyScancodeBit | usage; }

inline constexpr int64_t kKeyBackspace = 8;
inline constexpr int64_t kKeyTab = 9;
inline constexpr int64_t kKeyReturn = 13;
inline constexpr int64_t kKeyEscape = 27;
inline constexpr int64_t kKeySpace = 32;
inline constexpr int64_t kKeyDelete = 127;
inline constexpr int64_t kKeyCapsLock = KeyFromUsage(0x39);
inline constexpr int64_t kKeyF1 = KeyFromUsage(0x3A);  // ... F12 = kKeyF1 + 11
inline constexpr int64_t kKeyF13 = KeyFromUsage(0x68);  // ... F24 = kKeyF13 + 11
inline constexpr int64_t kKeyPrintScreen = KeyFromUsage(0x46);
inline constexpr int64_t kKeyScrollLock = KeyFromUsage(0x47);
inline constexpr int64_t kKeyPause = KeyFromUsage(0x48);
inline constexpr int64_t kKeyInsert = KeyFromUsage(0x49);
inline constexpr int64_t kKeyHome = KeyFromUsage(0x4A);
inline constexpr int64_t kKeyPageUp = KeyFromUsage(0x4B);
inline constexpr int64_t kKeyEnd = KeyFromUsage(0x4D);
inline constexpr int64_t kKeyPageDown = KeyFromUsage(0x4E);
inline constexpr int64_t kKeyRight = KeyFromUsage(0x4F);
inline constexpr int64_t kKeyLeft = KeyFromUsage(0x50);
inline constexpr int64_t kKeyDown = KeyFromUsage(0x51);
inline constexpr int64_t kKeyUp = KeyFromUsage(0x52);
inline constexpr int64_t kKeyNumLock = KeyFromUsage(0x53);
inline constexpr int64_t kKeyKpDivide = KeyFromUsage(0x54);
inline constexpr int64_t kKeyKpMultiply = KeyFromUsage(0x55);
inline constexpr int64_t kKeyKpMinus = KeyFromUsage(0x56);
inline constexpr int64_t kKeyKpPlus = KeyFromUsage(0x57);
inline constexpr int64_t kKeyKpEnter = KeyFromUsage(0x58);
inline constexpr int64_t kKeyKp1 = KeyFromUsage(0x59);  // ... Kp9 = kKeyKp1 + 8
inline constexpr int64_t kKeyKp0 = KeyFromUsage(0x62);
inline constexpr int64_t kKeyKpPeriod = KeyFromUsage(0x63);
inline constexpr int64_t kKeyGraveScancode = KeyFromUsage(0x35);
inline constexpr int64_t kKeyKpEquals = KeyFromUsage(0x67);
inline constexpr int64_t kKeyMenu = KeyFromUsage(0x76);
inline constexpr int64_t kKeyKpComma = KeyFromUsage(0x85);
inline constexpr int64_t kKeyLeftCtrl = KeyFromUsage(0xE0);
inline constexpr int64_t kKeyLeftShift = KeyFromUsage(0xE1);
inline constexpr int64_t kKeyLeftAlt = KeyFromUsage(0xE2);
inline constexpr int64_t kKeyLeftGui = KeyFromUsage(0xE3);
inline constexpr int64_t kKeyRightCtrl = KeyFromUsage(0xE4);
inline constexpr int64_t kKeyRightShift = KeyFromUsage(0xE5);
inline constexpr int64_t kKeyRightAlt = KeyFromUsage(0xE6);
inline constexpr int64_t kKeyRightGui = KeyFromUsage(0xE7);

// The name the debug menu shows for a key; "???" for keys without one.
const char* GetKeyName(int64_t key);

}  // namespace lorimo
