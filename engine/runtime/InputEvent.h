#pragma once
// One input event as the platform view hands it to the engine: a 64-bit kind and per-kind
// fields. Key codes follow the SDL 2 key-code scheme and modifiers the SDL 2 modifier masks;
// positions are view points with the origin at the top left.

#include <cstdint>
#include <string_view>
#include <vector>

namespace lorimo {

enum InputEventType : uint64_t {
    kInputTextInput = 256,
    kInputKeyDown = 512,
    kInputKeyUp = 513,
    kInputMouseButtonDown = 1024,
    kInputMouseButtonUp = 1025,
    kInputMouseMove = 1026,
    kInputMouseEntered = 1027,
    kInputMouseExited = 1028,
    kInputMouseWheel = 1029,
    kInputPinchBegin = 0x2040,
    kInputPinchEnd = 0x2041,
    kInputPinchChange = 0x2042,
};

// Modifier masks.
inline constexpr uint64_t kModShift = 0x0003;
inline constexpr uint64_t kModCtrl = 0x00C0;
inline constexpr uint64_t kModAlt = 0x0300;
inline constexpr uint64_t kModGui = 0x0C00;
inline constexpr uint64_t kModNum = 0x1000;
inline constexpr uint64_t kModCaps = 0x2000;

// Mouse buttons.
inline constexpr uint8_t kMouseButtonLeft = 1;
inline constexpr uint8_t kMouseButtonRight = 2;
inline constexpr uint8_t kMouseButtonMiddle = 4;

inline constexpr size_t kInputTextCapacity = 32;  // 31 bytes of UTF-8 and a terminating zero

struct InputEvent {
    uint64_t type = 0;
    union {
        struct {
            char text[kInputTextCapacity];
        } text;
        struct {
            uint64_t keyCode;
            uint64_t modifiers;
            uint8_t repeat;
        } key;
        struct {
            int32_t x, y;
            int32_t deltaX, deltaY;
            int32_t wheelDeltaX, wheelDeltaY;
            uint8_t buttons;
            uint8_t clickCount;
            uint8_t preciseDeltas;
            uint8_t controlHeld;
        } mouse;
        struct {
            float centerX, centerY, scale;
        } pinch;
    };

    InputEvent() : text{} {}
    explicit InputEvent(uint64_t kind) : type(kind), text{} {}
};

// Text input events for `utf8`: as many as needed so that none holds more than 31 bytes, split
// only between whole characters. Invalid sequences are carried byte by byte.
std::vector<InputEvent> MakeTextInputEvents(std::string_view utf8);

}  // namespace lorimo
