#include "engine/platform/linux/qt/QtKeys.h"

#include "engine/runtime/InputEvent.h"
#include "engine/runtime/KeyCodes.h"

namespace lorimo::platform {
namespace {

// X11 key codes of the right-hand modifier keys (evdev code + 8).
constexpr uint32_t kX11RightShift = 62;
constexpr uint32_t kX11RightCtrl = 105;
constexpr uint32_t kX11RightAlt = 108;
constexpr uint32_t kX11RightSuper = 134;

}  // namespace

int64_t QtKeyToEngineKey(int key, Qt::KeyboardModifiers modifiers, uint32_t scanCode) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (key >= Qt::Key_1 && key <= Qt::Key_9) return kKeyKp1 + (key - Qt::Key_1);
        switch (key) {
            case Qt::Key_0: return kKeyKp0;
            case Qt::Key_Slash: return kKeyKpDivide;
            case Qt::Key_Asterisk: return kKeyKpMultiply;
            case Qt::Key_Minus: return kKeyKpMinus;
            case Qt::Key_Plus: return kKeyKpPlus;
            case Qt::Key_Enter: return kKeyKpEnter;
            case Qt::Key_Period: return kKeyKpPeriod;
            case Qt::Key_Comma: return kKeyKpComma;
            case Qt::Key_Equal: return kKeyKpEquals;
            default: break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'a' + (key - Qt::Key_A);
    if (key == Qt::Key_QuoteLeft) return kKeyGraveScancode;  // the scancode form, as on a Mac keyboard
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kKeyF1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_F13 && key <= Qt::Key_F24) return kKeyF13 + (key - Qt::Key_F13);
    switch (key) {
        case Qt::Key_Return: return kKeyReturn;
        case Qt::Key_Enter: return kKeyKpEnter;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return kKeyTab;
        case Qt::Key_Backspace: return kKeyBackspace;
        case Qt::Key_Escape: return kKeyEscape;
        case Qt::Key_Delete: return kKeyDelete;
        case Qt::Key_Insert: return kKeyInsert;
        case Qt::Key_Home: return kKeyHome;
        case Qt::Key_End: return kKeyEnd;
        case Qt::Key_PageUp: return kKeyPageUp;
        case Qt::Key_PageDown: return kKeyPageDown;
        case Qt::Key_Right: return kKeyRight;
        case Qt::Key_Left: return kKeyLeft;
        case Qt::Key_Down: return kKeyDown;
        case Qt::Key_Up: return kKeyUp;
        case Qt::Key_CapsLock: return kKeyCapsLock;
        case Qt::Key_NumLock: return kKeyNumLock;
        case Qt::Key_ScrollLock: return kKeyScrollLock;
        case Qt::Key_Print: return kKeyPrintScreen;
        case Qt::Key_Pause: return kKeyPause;
        case Qt::Key_Menu: return kKeyMenu;
        case Qt::Key_Shift: return scanCode == kX11RightShift ? kKeyRightShift : kKeyLeftShift;
        case Qt::Key_Control: return scanCode == kX11RightCtrl ? kKeyRightCtrl : kKeyLeftCtrl;
        case Qt::Key_Alt:
        case Qt::Key_AltGr: return scanCode == kX11RightAlt || key == Qt::Key_AltGr ? kKeyRightAlt : kKeyLeftAlt;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: return scanCode == kX11RightSuper || key == Qt::Key_Super_R ? kKeyRightGui : kKeyLeftGui;
        default: return 0;
    }
}

uint64_t QtModifiersToEngine(Qt::KeyboardModifiers modifiers) {
    uint64_t mask = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) mask |= kModShift;
    if (modifiers.testFlag(Qt::ControlModifier)) mask |= kModCtrl | kModGui;
    if (modifiers.testFlag(Qt::AltModifier)) mask |= kModAlt;
    if (modifiers.testFlag(Qt::KeypadModifier)) mask |= kModNum;
    return mask;
}

}  // namespace lorimo::platform
