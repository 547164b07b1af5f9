/*
 * Translates a stored hotkey between its key code, its X keysym, Qt's key values and the text
 * shown to the user. Two constant tables carry the data, one for keys and one for side-specific
 * modifiers, and most functions scan one of them or map single bits. The recorder's direction goes
 * from Qt or X values to stored ones; installing and display go from stored values outwards.
 * Because isValid uses the same tables, a combination it accepts has a keysym to install and a
 * name to show.
 */
#include "dictation/HotkeyNames.h"

#include <Qt>

#include <array>
#include <bit>

namespace ph::dictation::hotkeys {

namespace {

// One stored key with its counterparts in X and Qt. The code is the stored identity; the other
// fields are looked up from it or searched to find it.
struct KeyEntry
{
    quint32 code;
    const char *name; // UTF-8
    quint32 keysym;
    int qtKey;
    // Tells apart keys that share a Qt value: Qt::Key_5 is code 23 in the digit row and code 87 on
    // the keypad.
    bool keypad = false;
};

// X keysyms used below (X11/keysymdef.h).
constexpr quint32 XK_Return = 0xff0d, XK_Tab = 0xff09, XK_BackSpace = 0xff08, XK_Escape = 0xff1b, XK_Delete = 0xffff,
                  XK_Help = 0xff6a, XK_Home = 0xff50, XK_Prior = 0xff55, XK_End = 0xff57, XK_Next = 0xff56,
                  XK_Left = 0xff51, XK_Up = 0xff52, XK_Right = 0xff53, XK_Down = 0xff54, XK_F1 = 0xffbe,
                  XK_KP_0 = 0xffb0, XK_KP_Add = 0xffab, XK_KP_Subtract = 0xffad, XK_KP_Multiply = 0xffaa,
                  XK_KP_Divide = 0xffaf, XK_KP_Enter = 0xff8d, XK_KP_Decimal = 0xffae, XK_KP_Equal = 0xffbd,
                  XK_Clear = 0xff0b;
// The Meta and Level3 keysyms have no row in the modifier table; modifierBitForKeysym maps them to
// the Alt bits by hand.
constexpr quint32 XK_Shift_L = 0xffe1, XK_Shift_R = 0xffe2, XK_Control_L = 0xffe3, XK_Control_R = 0xffe4,
                  XK_Alt_L = 0xffe9, XK_Alt_R = 0xffea, XK_Super_L = 0xffeb, XK_Super_R = 0xffec, XK_Meta_L = 0xffe7,
                  XK_Meta_R = 0xffe8, XK_ISO_Level3_Shift = 0xfe03;

// For these characters the X keysym and the Qt key both equal the character code, with letters in
// upper case. So 'D' gives 0x44 for both, while the stored code 2 is unrelated to the character.
constexpr KeyEntry ascii(quint32 code, const char *name, char c)
{
    return {code, name, quint32(uchar(c)), int(uchar(c)), false};
}

// Function keys are consecutive in X and in Qt, so the number gives both values: n = 5 yields
// 0xffbe + 4 = 0xffc2, which is XK_F5, and Qt::Key_F5. The stored codes follow no such order and
// are passed in.
constexpr KeyEntry fkey(quint32 code, const char *name, int n)
{
    return {code, name, XK_F1 + quint32(n - 1), Qt::Key_F1 + (n - 1), false};
}

// Keypad keys have keysyms of their own but share Qt values with the main keys, hence the flag set
// here.
constexpr KeyEntry pad(quint32 code, const char *name, quint32 keysym, int qtKey)
{
    return {code, name, keysym, qtKey, true};
}

// The 100 stored key codes.
constexpr std::array kKeys {
    // Letters
    ascii(0, "A", 'A'),
    ascii(11, "B", 'B'),
    ascii(8, "C", 'C'),
    ascii(2, "D", 'D'),
    ascii(14, "E", 'E'),
    ascii(3, "F", 'F'),
    ascii(5, "G", 'G'),
    ascii(4, "H", 'H'),
    ascii(34, "I", 'I'),
    ascii(38, "J", 'J'),
    ascii(40, "K", 'K'),
    ascii(37, "L", 'L'),
    ascii(46, "M", 'M'),
    ascii(45, "N", 'N'),
    ascii(31, "O", 'O'),
    ascii(35, "P", 'P'),
    ascii(12, "Q", 'Q'),
    ascii(15, "R", 'R'),
    ascii(1, "S", 'S'),
    ascii(17, "T", 'T'),
    ascii(32, "U", 'U'),
    ascii(9, "V", 'V'),
    ascii(13, "W", 'W'),
    ascii(7, "X", 'X'),
    ascii(16, "Y", 'Y'),
    ascii(6, "Z", 'Z'),
    // Digits
    ascii(29, "0", '0'),
    ascii(18, "1", '1'),
    ascii(19, "2", '2'),
    ascii(20, "3", '3'),
    ascii(21, "4", '4'),
    ascii(23, "5", '5'),
    ascii(22, "6", '6'),
    ascii(26, "7", '7'),
    ascii(28, "8", '8'),
    ascii(25, "9", '9'),
    // Punctuation
    ascii(24, "=", '='),
    ascii(27, "-", '-'),
    ascii(33, "[", '['),
    ascii(30, "]", ']'),
    ascii(39, "'", '\''),
    ascii(41, ";", ';'),
    ascii(42, "\\", '\\'),
    ascii(43, ",", ','),
    ascii(44, "/", '/'),
    ascii(47, ".", '.'),
    ascii(50, "`", '`'),
    // Editing and navigation
    KeyEntry {36, "Return", XK_Return, Qt::Key_Return},
    KeyEntry {48, "Tab", XK_Tab, Qt::Key_Tab},
    KeyEntry {49, "Space", 0x20, Qt::Key_Space},
    KeyEntry {51, "Backspace", XK_BackSpace, Qt::Key_Backspace},
    KeyEntry {53, "Escape", XK_Escape, Qt::Key_Escape},
    KeyEntry {117, "Delete", XK_Delete, Qt::Key_Delete},
    KeyEntry {114, "Help", XK_Help, Qt::Key_Help},
    KeyEntry {115, "Home", XK_Home, Qt::Key_Home},
    KeyEntry {116, "Page Up", XK_Prior, Qt::Key_PageUp},
    KeyEntry {119, "End", XK_End, Qt::Key_End},
    KeyEntry {121, "Page Down", XK_Next, Qt::Key_PageDown},
    KeyEntry {123, "Left", XK_Left, Qt::Key_Left},
    KeyEntry {124, "Right", XK_Right, Qt::Key_Right},
    KeyEntry {125, "Down", XK_Down, Qt::Key_Down},
    KeyEntry {126, "Up", XK_Up, Qt::Key_Up},
    // Function keys
    fkey(122, "F1", 1),
    fkey(120, "F2", 2),
    fkey(99, "F3", 3),
    fkey(118, "F4", 4),
    fkey(96, "F5", 5),
    fkey(97, "F6", 6),
    fkey(98, "F7", 7),
    fkey(100, "F8", 8),
    fkey(101, "F9", 9),
    fkey(109, "F10", 10),
    fkey(103, "F11", 11),
    fkey(111, "F12", 12),
    fkey(105, "F13", 13),
    fkey(107, "F14", 14),
    fkey(113, "F15", 15),
    fkey(106, "F16", 16),
    fkey(64, "F17", 17),
    fkey(79, "F18", 18),
    fkey(80, "F19", 19),
    fkey(90, "F20", 20),
    // Keypad
    pad(82, "Keypad 0", XK_KP_0, Qt::Key_0),
    pad(83, "Keypad 1", XK_KP_0 + 1, Qt::Key_1),
    pad(84, "Keypad 2", XK_KP_0 + 2, Qt::Key_2),
    pad(85, "Keypad 3", XK_KP_0 + 3, Qt::Key_3),
    pad(86, "Keypad 4", XK_KP_0 + 4, Qt::Key_4),
    pad(87, "Keypad 5", XK_KP_0 + 5, Qt::Key_5),
    pad(88, "Keypad 6", XK_KP_0 + 6, Qt::Key_6),
    pad(89, "Keypad 7", XK_KP_0 + 7, Qt::Key_7),
    pad(91, "Keypad 8", XK_KP_0 + 8, Qt::Key_8),
    pad(92, "Keypad 9", XK_KP_0 + 9, Qt::Key_9),
    pad(69, "Keypad +", XK_KP_Add, Qt::Key_Plus),
    pad(78, "Keypad \u2212", XK_KP_Subtract, Qt::Key_Minus),
    pad(67, "Keypad *", XK_KP_Multiply, Qt::Key_Asterisk),
    pad(75, "Keypad /", XK_KP_Divide, Qt::Key_Slash),
    pad(76, "Keypad Enter", XK_KP_Enter, Qt::Key_Enter),
    pad(65, "Keypad .", XK_KP_Decimal, Qt::Key_Period),
    pad(81, "Keypad =", XK_KP_Equal, Qt::Key_Equal),
    pad(71, "Clear", XK_Clear, Qt::Key_Clear),
};
// A row added or dropped by accident stops the build.
static_assert(kKeys.size() == 100);

// Returns a pointer because code 0 is a real key (A) and so cannot mean "not found". The table is
// constant, so the pointer stays valid for the life of the program.
const KeyEntry *entry(quint32 code)
{
    for (const KeyEntry &key : kKeys)
        if (key.code == code)
            return &key;
    return nullptr;
}

struct ModifierEntry
{
    quint32 bit;
    const char *name;
    quint32 keysym;
};

// Read in both directions, from bit to name or keysym and from keysym to bit. Fn has a name for
// display but keysym 0, which marks it as a key X cannot deliver.
constexpr std::array kModifierBits {
    ModifierEntry {kLeftControl, "Left Ctrl", XK_Control_L},
    ModifierEntry {kLeftShift, "Left Shift", XK_Shift_L},
    ModifierEntry {kRightShift, "Right Shift", XK_Shift_R},
    ModifierEntry {kLeftCommand, "Left Super", XK_Super_L},
    ModifierEntry {kRightCommand, "Right Super", XK_Super_R},
    ModifierEntry {kLeftOption, "Left Alt", XK_Alt_L},
    ModifierEntry {kRightOption, "Right Alt", XK_Alt_R},
    ModifierEntry {kRightControl, "Right Ctrl", XK_Control_R},
    ModifierEntry {kFn, "Fn", 0},
};

// X modifier state bits.
constexpr quint16 kXShift = 1 << 0, kXControl = 1 << 2, kXMod1 = 1 << 3, kXMod4 = 1 << 6;

} // namespace

QString keyName(quint32 keyCode)
{
    const KeyEntry *key = entry(keyCode);
    return key ? QString::fromUtf8(key->name) : QString();
}

bool isKnownKeyCode(quint32 keyCode)
{
    return entry(keyCode) != nullptr;
}

bool isUsableWithoutModifier(quint32 keyCode)
{
    switch (keyCode) {
    case 114: // Help
    case 115: // Home
    case 116: // Page Up
    case 119: // End
    case 121: // Page Down
        return true;
    default: break;
    }
    // The function keys are recognised by keysym, since their stored codes are scattered (F1 is
    // 122, F5 is 96). The range runs from 0xffbe (F1) to 0xffd1 (F20); a code outside the table
    // gives false.
    const KeyEntry *key = entry(keyCode);
    return key && key->keysym >= XK_F1 && key->keysym < XK_F1 + 20;
}

// Looks only at the four mask bits; side-specific bits add nothing. 0x1200 (kControl and kShift)
// gives "Ctrl+Shift+", and 0 gives an empty string, so a key without modifiers shows as its bare
// name.
QString modifierSymbols(quint32 modifiers)
{
    QString text;
    if (modifiers & kControl)
        text += QStringLiteral("Ctrl+");
    if (modifiers & kOption)
        text += QStringLiteral("Alt+");
    if (modifiers & kShift)
        text += QStringLiteral("Shift+");
    if (modifiers & kCommand)
        text += QStringLiteral("Super+");
    return text;
}

// Compares the whole value, not single bits, so two bits together, such as 0x60, also end in the
// fallback text "Modifier(0x60)".
QString modifierName(quint32 bit)
{
    for (const ModifierEntry &modifier : kModifierBits)
        if (modifier.bit == bit)
            return QString::fromUtf8(modifier.name);
    return QStringLiteral("Modifier(0x%1)").arg(QString::number(bit, 16).toUpper());
}

QString displayName(quint32 keyCode, quint32 modifiers)
{
    // For a modifier-only hotkey the second argument is a side-specific bit and not a mask, so it
    // has to be named by the other table.
    if (keyCode == kModifierOnly)
        return modifierName(modifiers);
    const QString name = keyName(keyCode);
    if (name.isEmpty())
        return QStringLiteral("—");
    return modifierSymbols(modifiers) + name;
}

bool isValid(quint32 keyCode, quint32 modifiers)
{
    // The single-bit test refuses 0 and pairs such as 0x60. The keysym test refuses a lone bit
    // that is not side-specific: kOption (0x800) passes the count but has no row in the modifier
    // table.
    if (keyCode == kModifierOnly)
        return modifiers != kFn && std::popcount(modifiers) == 1 && keysymForModifierBit(modifiers) != 0;
    if (!isKnownKeyCode(keyCode))
        return false;
    // One mask bit is enough, and other bits are not looked at. Code 2 (D) with 0x1200 is
    // accepted, D with 0 or with only kRightOption (0x40) is refused, and F5 (96) with 0 passes
    // through the last line.
    if (modifiers & kModifierMask)
        return true;
    return isUsableWithoutModifier(keyCode);
}

quint32 keysymForKeyCode(quint32 keyCode)
{
    const KeyEntry *key = entry(keyCode);
    return key ? key->keysym : 0;
}

// An empty result and not 0 means "no such key", because 0 is the stored code of A.
std::optional<quint32> keyCodeForKeysym(quint32 keysym)
{
    // The table holds letters as upper-case keysyms, while an unshifted key gives the lower-case
    // one: 'd' (0x64) becomes 'D' (0x44) and finds code 2.
    if (keysym >= 'a' && keysym <= 'z')
        keysym -= 'a' - 'A';
    for (const KeyEntry &key : kKeys)
        if (key.keysym == keysym)
            return key.code;
    return std::nullopt;
}

// Translates bit by bit, as the two encodings order their bits differently: 0x1200 (Ctrl and
// Shift) becomes 0x5. Side-specific bits are dropped.
quint16 xModifiersForMask(quint32 modifiers)
{
    quint16 state = 0;
    if (modifiers & kShift)
        state |= kXShift;
    if (modifiers & kControl)
        state |= kXControl;
    if (modifiers & kOption)
        state |= kXMod1;
    if (modifiers & kCommand)
        state |= kXMod4;
    return state;
}

// Reverses xModifiersForMask. Other state bits fall away, so Shift and Ctrl with Num Lock on Mod2
// (0x15) still give 0x1200.
quint32 maskForXModifiers(quint16 state)
{
    quint32 modifiers = 0;
    if (state & kXShift)
        modifiers |= kShift;
    if (state & kXControl)
        modifiers |= kControl;
    if (state & kXMod1)
        modifiers |= kOption;
    if (state & kXMod4)
        modifiers |= kCommand;
    return modifiers;
}

// Returns 0 both for an unknown bit and for Fn; isValid relies on this to refuse them.
quint32 keysymForModifierBit(quint32 bit)
{
    for (const ModifierEntry &modifier : kModifierBits)
        if (modifier.bit == bit)
            return modifier.keysym;
    return 0;
}

quint32 modifierBitForKeysym(quint32 keysym)
{
    // These keysyms come before the table scan because the table has one keysym per modifier, and
    // Alt keys can carry Meta or Level3 instead.
    switch (keysym) {
    case XK_ISO_Level3_Shift: // right Alt on many layouts
        return kRightOption;
    case XK_Meta_L: return kLeftOption;
    case XK_Meta_R: return kRightOption;
    default: break;
    }
    // The zero check keeps keysym 0, meaning no symbol, from matching the Fn row.
    for (const ModifierEntry &modifier : kModifierBits)
        if (modifier.keysym != 0 && modifier.keysym == keysym)
            return modifier.bit;
    return 0;
}

// Goes by the key's position, so the answer does not depend on which keysym the layout puts there.
// An evdev keycode is the kernel's key code plus 8: left Ctrl is 29 and arrives as 37.
quint32 modifierBitForXKeycode(quint32 keycode)
{
    switch (keycode) {
    case 37: return kLeftControl;
    case 105: return kRightControl;
    case 50: return kLeftShift;
    case 62: return kRightShift;
    case 64: return kLeftOption;
    case 108: return kRightOption;
    case 133: return kLeftCommand;
    case 134: return kRightCommand;
    default: return 0;
    }
}

std::optional<quint32> keyCodeForQtKey(int qtKey, int qtModifiers)
{
    const bool keypad = qtModifiers & Qt::KeypadModifier;
    // Shifted digits and punctuation arrive as their shifted character; the
    // stored key is the unshifted one.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z && !keypad)
        return keyCodeForKeysym(quint32(qtKey));
    // Both the value and the keypad flag must match. A navigation key sent with the keypad flag,
    // such as Home from the keypad, therefore finds no row and gives no stored key.
    for (const KeyEntry &key : kKeys)
        if (key.qtKey == qtKey && key.keypad == keypad)
            return key.code;
    // Keys that exist only once (Enter and Clear on the keypad) match with or
    // without the keypad flag.
    if (qtKey == Qt::Key_Enter || qtKey == Qt::Key_Clear)
        for (const KeyEntry &key : kKeys)
            if (key.qtKey == qtKey)
                return key.code;
    return std::nullopt;
}

// Qt's keypad flag is left out, since it belongs to the key and is used by keyCodeForQtKey: Ctrl
// with keypad 5 gives just kControl (0x1000).
quint32 maskForQtModifiers(int qtModifiers)
{
    quint32 modifiers = 0;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= kShift;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= kControl;
    if (qtModifiers & Qt::AltModifier)
        modifiers |= kOption;
    if (qtModifiers & Qt::MetaModifier)
        modifiers |= kCommand;
    return modifiers;
}

} // namespace ph::dictation::hotkeys
