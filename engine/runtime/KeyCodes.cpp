#include "engine/runtime/KeyCodes.h"

namespace lorimo {

const char* GetKeyName(int64_t key) {
    // One-character names live in a table so that the returned text stays valid.
    struct Names {
        char text[128][2] = {};
        Names() {
            for (int c = 33; c < 127; ++c) text[c][0] = char(c >= 97 && c <= 122 ? c - 32 : c);
        }
    };
    static const Names single;
    switch (key) {
        case kKeyBackspace: return "Backspace";
        case kKeyTab: return "Tab";
        case kKeyReturn: return "Enter";
        case kKeyEscape: return "Esc";
        case kKeySpace: return "Space";
        case kKeyDelete: return "Delete";
        case kKeyRight: return "Right";
        case kKeyLeft: return "Left";
        case kKeyDown: return "Down";
        case kKeyUp: return "Up";
        case kKeyLeftCtrl: return "Left Ctrl";
        case kKeyLeftShift: return "Left Shift";
        case kKeyLeftAlt: return "Left Alt";
        case kKeyRightCtrl: return "Right Ctrl";
        case kKeyRightShift: return "Right Shift";
        case kKeyRightAlt: return "Right Alt";
        default: break;
    }
    static const char* const fkeys[12] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    if (key >= kKeyF1 && key <= kKeyF1 + 11) return fkeys[key - kKeyF1];
    const bool printable = (key >= 33 && key <= 64) || (key >= 91 && key <= 96);
    const bool letter = key >= 97 && key <= 122;
    if (printable || letter) {
        return single.text[key];
    }
    return "???";
}

}  // namespace lorimo
