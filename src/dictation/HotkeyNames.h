#pragma once

// The dictation hotkey as it is stored ("hotkey.keyCode", "hotkey.modifiers")
// and everything pure about it: the table of stored key codes with their
// names, the X keysym each one stands for, the modifier bits, the text the
// settings show and whether a combination may be used at all.
//
// Stored encoding (kept as written by earlier versions, so stored settings
// stay valid):
// - a key hotkey: a key code from the table below plus a mask of kCommand
//   (Super), kShift, kOption (Alt) and kControl;
// - a modifier-only hotkey: key code kModifierOnly plus exactly one of the
//   side-specific modifier bits (kLeftControl ... kRightControl). kFn is
//   stored by some older settings; X11 never sees that key, so it is refused.
//
// The tables are built on first use and never change; every function here is
// thread-safe.

#include <QString>

#include <optional>

namespace ph::dictation::hotkeys {

inline constexpr quint32 kModifierOnly = 0xFFFF;

// The modifier mask of a key hotkey.
inline constexpr quint32 kCommand = 0x100; // Super
inline constexpr quint32 kShift = 0x200;
inline constexpr quint32 kOption = 0x800; // Alt
inline constexpr quint32 kControl = 0x1000;
inline constexpr quint32 kModifierMask = kCommand | kShift | kOption | kControl;

// The one bit of a modifier-only hotkey.
inline constexpr quint32 kLeftControl = 0x1;
inline constexpr quint32 kLeftShift = 0x2;
inline constexpr quint32 kRightShift = 0x4;
inline constexpr quint32 kLeftCommand = 0x8;
inline constexpr quint32 kRightCommand = 0x10;
inline constexpr quint32 kLeftOption = 0x20;
inline constexpr quint32 kRightOption = 0x40;
inline constexpr quint32 kRightControl = 0x2000;
inline constexpr quint32 kFn = 0x800000;

// The default: F5 alone.
inline constexpr quint32 kDefaultKeyCode = 96;

// The stored key code's name ("F5", "A", "Page Up"); empty when the code is
// not in the table.
QString keyName(quint32 keyCode);
bool isKnownKeyCode(quint32 keyCode);
// The function keys and Help, Home, Page Up, End and Page Down.
bool isUsableWithoutModifier(quint32 keyCode);

// The modifiers of a key hotkey as text, in the order Ctrl, Alt, Shift,
// Super, each followed by "+" ("Ctrl+Shift+").
QString modifierSymbols(quint32 modifiers);
// The name of a modifier-only hotkey's bit ("Right Alt"); an unknown value
// gives "Modifier(0x80)".
QString modifierName(quint32 bit);
// The whole hotkey as the settings show it: "F5", "Ctrl+Shift+D",
// "Right Alt"; "—" for a key code outside the table.
QString displayName(quint32 keyCode, quint32 modifiers);
// Whether the combination may be installed: a modifier-only hotkey needs
// exactly one known side-specific bit other than Fn; a key hotkey needs a
// key from the table, and a modifier unless the key is usable without one.
bool isValid(quint32 keyCode, quint32 modifiers);

// X11: the keysym a stored key code stands for (96 → XK_F5), 0 when none.
quint32 keysymForKeyCode(quint32 keyCode);
// The stored key code of a keysym (either case of a letter), if any.
std::optional<quint32> keyCodeForKeysym(quint32 keysym);
// The X modifier mask (ShiftMask, ControlMask, Mod1 for Alt, Mod4 for
// Super) of a stored mask.
quint16 xModifiersForMask(quint32 modifiers);
// The stored mask of an X modifier state (the same four bits; locks
// ignored).
quint32 maskForXModifiers(quint16 state);
// The keysym of a modifier-only bit (kRightOption → XK_Alt_R), 0 when none.
quint32 keysymForModifierBit(quint32 bit);
// The modifier-only bit of a keysym (XK_Alt_R and XK_ISO_Level3_Shift →
// kRightOption), 0 when the keysym is no modifier key.
quint32 modifierBitForKeysym(quint32 keysym);
// The modifier-only bit of an X keycode on the standard (evdev) keyboard:
// 37 Left Ctrl, 105 Right Ctrl, 50/62 Shift, 64/108 Alt, 133/134 Super; 0
// for any other keycode.
quint32 modifierBitForXKeycode(quint32 keycode);

// Qt key events (the shortcut recorder): the stored key code of a Qt::Key,
// if any, and the stored mask of Qt::KeyboardModifiers.
// A key on the keypad carries Qt::KeypadModifier in `qtModifiers`.
std::optional<quint32> keyCodeForQtKey(int qtKey, int qtModifiers);
quint32 maskForQtModifiers(int qtModifiers);

} // namespace ph::dictation::hotkeys
