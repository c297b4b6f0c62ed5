#include "engine/platform/linux/qt/QtKeys.h"

#include <linux/input-event-codes.h>

#include <utility>

#include "engine/runtime/InputEvent.h"
#include "engine/runtime/KeyCodes.h"

namespace lorimo::platform {
namespace {

// X11 key codes are the kernel's input key codes plus 8.
constexpr uint32_t kX11KeyCodeOffset = 8;

// X11 key codes of the right-hand modifier keys.
constexpr uint32_t kX11RightShift = KEY_RIGHTSHIFT + kX11KeyCodeOffset;
constexpr uint32_t kX11RightCtrl = KEY_RIGHTCTRL + kX11KeyCodeOffset;
constexpr uint32_t kX11RightAlt = KEY_RIGHTALT + kX11KeyCodeOffset;
constexpr uint32_t kX11RightSuper = KEY_RIGHTMETA + kX11KeyCodeOffset;

struct PositionKey {
    uint16_t input;  // the kernel's key code: a position on the keyboard
    int64_t engine;
};

// The engine key of each key position, as a US keyboard labels it: the same code whatever the
// layout and whatever modifier is held (Shift+1 is the "1" key).
constexpr PositionKey kPositionKeys[] = {
    {KEY_ESC, kKeyEscape}, {KEY_1, '1'}, {KEY_2, '2'}, {KEY_3, '3'}, {KEY_4, '4'}, {KEY_5, '5'},
    {KEY_6, '6'}, {KEY_7, '7'}, {KEY_8, '8'}, {KEY_9, '9'}, {KEY_0, '0'}, {KEY_MINUS, '-'},
    {KEY_EQUAL, '='}, {KEY_BACKSPACE, kKeyBackspace}, {KEY_TAB, kKeyTab}, {KEY_Q, 'q'}, {KEY_W, 'w'},
    {KEY_E, 'e'}, {KEY_R, 'r'}, {KEY_T, 't'}, {KEY_Y, 'y'}, {KEY_U, 'u'}, {KEY_I, 'i'}, {KEY_O, 'o'},
    {KEY_P, 'p'}, {KEY_LEFTBRACE, '['}, {KEY_RIGHTBRACE, ']'}, {KEY_ENTER, kKeyReturn},
    {KEY_LEFTCTRL, kKeyLeftCtrl}, {KEY_A, 'a'}, {KEY_S, 's'}, {KEY_D, 'd'}, {KEY_F, 'f'}, {KEY_G, 'g'},
    {KEY_H, 'h'}, {KEY_J, 'j'}, {KEY_K, 'k'}, {KEY_L, 'l'}, {KEY_SEMICOLON, ';'}, {KEY_APOSTROPHE, '\''},
    {KEY_GRAVE, kKeyGraveScancode}, {KEY_LEFTSHIFT, kKeyLeftShift}, {KEY_BACKSLASH, '\\'}, {KEY_Z, 'z'},
    {KEY_X, 'x'}, {KEY_C, 'c'}, {KEY_V, 'v'}, {KEY_B, 'b'}, {KEY_N, 'n'}, {KEY_M, 'm'}, {KEY_COMMA, ','},
    {KEY_DOT, '.'}, {KEY_SLASH, '/'}, {KEY_RIGHTSHIFT, kKeyRightShift}, {KEY_KPASTERISK, kKeyKpMultiply},
    {KEY_LEFTALT, kKeyLeftAlt}, {KEY_SPACE, kKeySpace}, {KEY_CAPSLOCK, kKeyCapsLock},
    {KEY_F1, kKeyF1}, {KEY_F2, kKeyF1 + 1}, {KEY_F3, kKeyF1 + 2}, {KEY_F4, kKeyF1 + 3},
    {KEY_F5, kKeyF1 + 4}, {KEY_F6, kKeyF1 + 5}, {KEY_F7, kKeyF1 + 6}, {KEY_F8, kKeyF1 + 7},
    {KEY_F9, kKeyF1 + 8}, {KEY_F10, kKeyF1 + 9}, {KEY_F11, kKeyF1 + 10}, {KEY_F12, kKeyF1 + 11},
    {KEY_NUMLOCK, kKeyNumLock}, {KEY_SCROLLLOCK, kKeyScrollLock}, {KEY_KP7, kKeyKp1 + 6},
    {KEY_KP8, kKeyKp1 + 7}, {KEY_KP9, kKeyKp1 + 8}, {KEY_KPMINUS, kKeyKpMinus}, {KEY_KP4, kKeyKp1 + 3},
    {KEY_KP5, kKeyKp1 + 4}, {KEY_KP6, kKeyKp1 + 5}, {KEY_KPPLUS, kKeyKpPlus}, {KEY_KP1, kKeyKp1},
    {KEY_KP2, kKeyKp1 + 1}, {KEY_KP3, kKeyKp1 + 2}, {KEY_KP0, kKeyKp0}, {KEY_KPDOT, kKeyKpPeriod},
    {KEY_102ND, KeyFromUsage(0x64)}, {KEY_RO, '_'}, {KEY_KPENTER, kKeyKpEnter}, {KEY_RIGHTCTRL, kKeyRightCtrl},
    {KEY_KPSLASH, kKeyKpDivide}, {KEY_SYSRQ, kKeyPrintScreen}, {KEY_RIGHTALT, kKeyRightAlt},
    {KEY_HOME, kKeyHome}, {KEY_UP, kKeyUp}, {KEY_PAGEUP, kKeyPageUp}, {KEY_LEFT, kKeyLeft},
    {KEY_RIGHT, kKeyRight}, {KEY_END, kKeyEnd}, {KEY_DOWN, kKeyDown}, {KEY_PAGEDOWN, kKeyPageDown},
    {KEY_INSERT, kKeyInsert}, {KEY_DELETE, kKeyDelete}, {KEY_MUTE, KeyFromUsage(0x7F)},
    {KEY_VOLUMEDOWN, KeyFromUsage(0x81)}, {KEY_VOLUMEUP, KeyFromUsage(0x80)}, {KEY_KPEQUAL, kKeyKpEquals},
    {KEY_PAUSE, kKeyPause}, {KEY_KPCOMMA, kKeyKpComma}, {KEY_YEN, KeyFromUsage(0x89)},
    {KEY_LEFTMETA, kKeyLeftGui}, {KEY_RIGHTMETA, kKeyRightGui}, {KEY_COMPOSE, kKeyMenu},
    {KEY_HELP, KeyFromUsage(0x75)}, {KEY_F13, kKeyF13}, {KEY_F14, kKeyF13 + 1}, {KEY_F15, kKeyF13 + 2},
    {KEY_F16, kKeyF13 + 3}, {KEY_F17, kKeyF13 + 4}, {KEY_F18, kKeyF13 + 5}, {KEY_F19, kKeyF13 + 6},
    {KEY_F20, kKeyF13 + 7}, {KEY_F21, kKeyF13 + 8}, {KEY_F22, kKeyF13 + 9}, {KEY_F23, kKeyF13 + 10},
    {KEY_F24, kKeyF13 + 11},
};

int64_t KeyAtPosition(uint32_t x11KeyCode) {
    if (x11KeyCode < kX11KeyCodeOffset) return 0;
    const uint32_t input = x11KeyCode - kX11KeyCodeOffset;
    for (const PositionKey& k : kPositionKeys)
        if (k.input == input) return k.engine;
    return 0;
}

// Without a key code (synthetic events, platforms that give none) the character stands in for
// the position: a shifted US symbol goes back to its key.
int UnshiftedUSKey(int key) {
    constexpr std::pair<int, int> kShifted[] = {
        {Qt::Key_Exclam, Qt::Key_1},       {Qt::Key_At, Qt::Key_2},           {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4},       {Qt::Key_Percent, Qt::Key_5},      {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7},    {Qt::Key_Asterisk, Qt::Key_8},     {Qt::Key_ParenLeft, Qt::Key_9},
        {Qt::Key_ParenRight, Qt::Key_0},   {Qt::Key_Underscore, Qt::Key_Minus}, {Qt::Key_Plus, Qt::Key_Equal},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft}, {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_Bar, Qt::Key_Backslash},  {Qt::Key_Colon, Qt::Key_Semicolon}, {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
        {Qt::Key_Less, Qt::Key_Comma},     {Qt::Key_Greater, Qt::Key_Period}, {Qt::Key_Question, Qt::Key_Slash},
        {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
    };
    for (const auto& [shifted, plain] : kShifted)
        if (key == shifted) return plain;
    return key;
}

}  // namespace

int64_t QtKeyToEngineKey(int key, Qt::KeyboardModifiers modifiers, uint32_t scanCode) {
    if (const int64_t positional = KeyAtPosition(scanCode)) return positional;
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
    if (!keypad) key = UnshiftedUSKey(key);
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
