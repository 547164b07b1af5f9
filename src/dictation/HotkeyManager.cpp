/*
 * Turns presses of one stored hotkey into HotkeyAction calls on the owner's handler.
 * registerHotkey checks and stores the combination, and install then picks one of two sources: a
 * key grab for a normal key, or raw key events for a bare modifier. Both sources end in onPress
 * and onRelease, which ask the interpreter what the event means. m_registered says that a hotkey
 * is wanted and m_installed that it is active now, so a suspended hotkey is registered but not
 * installed.
 */
#include "dictation/HotkeyManager.h"

#include "core/Log.h"
#include "dictation/HotkeyControl.h"
#include "dictation/HotkeyNames.h"
#include "platform/x11/GlobalKeyGrab.h"
#include "platform/x11/RawKeyMonitor.h"

namespace ph::dictation {

using platform::x11::GlobalKeyGrab;
using platform::x11::RawKeyMonitor;

namespace {

constexpr quint32 XK_ISO_Level3_Shift = 0xfe03;

} // namespace

HotkeyManager::HotkeyManager(std::unique_ptr<GlobalKeyGrab> grab, std::unique_ptr<RawKeyMonitor> rawKeys,
                             HotkeyControl *control, QObject *parent)
    : QObject(parent)
    , m_grab(std::move(grab))
    , m_rawKeys(std::move(rawKeys))
    , m_control(control ? control : &HotkeyControl::instance())
{
    // Both sources stay connected for the manager's whole life; install and uninstall only start
    // and stop them.
    connect(m_grab.get(), &GlobalKeyGrab::pressed, this, &HotkeyManager::onPress);
    connect(m_grab.get(), &GlobalKeyGrab::released, this, &HotkeyManager::onRelease);
    connect(m_rawKeys.get(), &RawKeyMonitor::keyPressed, this, &HotkeyManager::onRawPress);
    connect(m_rawKeys.get(), &RawKeyMonitor::keyReleased, this, &HotkeyManager::onRawRelease);
    connect(m_control, &HotkeyControl::suspendedChanged, this, &HotkeyManager::setSuspended);
    // The signal tells of changes only, so a manager created while the recorder is already
    // capturing has to read the present state here.
    m_suspended = m_control->isSuspended();
}

HotkeyManager::~HotkeyManager()
{
    // The handler goes first: uninstall may report a held key as released, and that must not call
    // into an owner that is being torn down.
    m_onAction = nullptr;
    uninstall();
}

std::unique_ptr<HotkeyManager> HotkeyManager::create()
{
    return std::make_unique<HotkeyManager>(GlobalKeyGrab::create(), RawKeyMonitor::create());
}

bool HotkeyManager::registerHotkey(quint32 keyCode, quint32 modifiers, HotkeyMode mode, ActionHandler onAction)
{
    // The old hotkey goes first, even if the new combination is then refused, so after a false
    // result no hotkey is active.
    unregisterHotkey();
    if (!hotkeys::isValid(keyCode, modifiers)) {
        Log::hotkey().error(QStringLiteral("Failed to register hotkey: the stored combination (key %1, modifiers "
                                           "0x%2) cannot be used")
                                .arg(keyCode)
                                .arg(modifiers, 0, 16));
        return false;
    }
    m_keyCode = keyCode;
    m_modifiers = modifiers;
    m_interpreter = HotkeyModeInterpreter(mode);
    m_onAction = std::move(onAction);
    m_registered = true;
    if (m_suspended)
        return true; // installed when the recorder lets go
    // A failed install undoes the registration, so a later end of suspension does not try this
    // combination again.
    if (!install()) {
        m_registered = false;
        m_onAction = nullptr;
        return false;
    }
    return true;
}

void HotkeyManager::unregisterHotkey()
{
    // Removing the hotkey ends nothing by itself: its owner decides.
    m_onAction = nullptr;
    uninstall();
    m_registered = false;
}

QString HotkeyManager::displayName(quint32 keyCode, quint32 modifiers) const
{
    return hotkeys::displayName(keyCode, modifiers);
}

// Keeps the registration and its handler while the key is lifted. Unlike unregisterHotkey, the
// handler is still set when uninstall runs, so the release of a held key reaches it.
void HotkeyManager::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    if (!m_registered)
        return;
    if (suspended) {
        uninstall();
    } else if (!install()) {
        Log::hotkey().error(QStringLiteral("The hotkey could not be installed again after the shortcut recorder"));
        m_control->setRegistered(false);
    }
}

bool HotkeyManager::install()
{
    if (m_keyCode == hotkeys::kModifierOnly) {
        const quint32 keysym = hotkeys::keysymForModifierBit(m_modifiers);
        // One keysym can sit on several keycodes, and each of them counts as the hotkey.
        QList<quint32> keycodes = m_rawKeys->keycodesForKeysym(keysym);
        // Right Alt is the third-level key on many layouts.
        if (m_modifiers == hotkeys::kRightOption)
            for (const quint32 code : m_rawKeys->keycodesForKeysym(XK_ISO_Level3_Shift))
                if (!keycodes.contains(code))
                    keycodes << code;
        if (keycodes.isEmpty()) {
            Log::hotkey().error(QStringLiteral("Failed to register hotkey: no key of the keyboard gives %1")
                                    .arg(hotkeys::modifierName(m_modifiers)));
            return false;
        }
        if (!m_rawKeys->start()) {
            Log::hotkey().error(
                QStringLiteral("Failed to register hotkey: raw key events (XInput 2) are not available"));
            return false;
        }
        // Stored only once listening has started, so a failed attempt leaves no keycodes behind.
        m_modifierKeycodes = keycodes;
        m_modifierDown = false;
        m_installed = true;
        return true;
    }
    const GlobalKeyGrab::Result result
        = m_grab->grab(hotkeys::keysymForKeyCode(m_keyCode), hotkeys::xModifiersForMask(m_modifiers));
    switch (result) {
    case GlobalKeyGrab::Result::Grabbed: m_installed = true; return true;
    case GlobalKeyGrab::Result::Refused:
        Log::hotkey().error(QStringLiteral("Failed to register hotkey: %1 is held by another application")
                                .arg(hotkeys::displayName(m_keyCode, m_modifiers)));
        return false;
    case GlobalKeyGrab::Result::Unavailable:
        Log::hotkey().error(QStringLiteral("Failed to register hotkey: no X server or no key gives %1")
                                .arg(hotkeys::displayName(m_keyCode, m_modifiers)));
        return false;
    }
    return false;
}

void HotkeyManager::uninstall()
{
    if (!m_installed)
        return;
    // Cleared before the sources stop: raw events arriving from here on are ignored, and a nested
    // call returns at once.
    m_installed = false;
    // The grab reports a held key as released as it lets go.
    m_grab->ungrab();
    m_rawKeys->stop();
    // The raw monitor's release would now be ignored, so a modifier still held is released here,
    // exactly once.
    if (m_modifierDown) {
        m_modifierDown = false;
        onRelease();
    }
    m_modifierKeycodes.clear();
}

void HotkeyManager::onPress()
{
    // The argument tells the interpreter whether the key went up: false for a press, true for a
    // release.
    const HotkeyAction action = m_interpreter.handle(false);
    if (m_onAction)
        m_onAction(action);
}

void HotkeyManager::onRelease()
{
    const HotkeyAction action = m_interpreter.handle(true);
    if (m_onAction)
        m_onAction(action);
}

void HotkeyManager::onRawPress(quint32 keycode)
{
    // m_modifierDown lets one press through until the release, so repeated presses and a second
    // keycode of the same modifier do not start another action.
    if (!m_installed || !m_modifierKeycodes.contains(keycode) || m_modifierDown)
        return;
    m_modifierDown = true;
    onPress();
}

void HotkeyManager::onRawRelease(quint32 keycode)
{
    // A release counts only after a press seen here; a modifier already held when the hotkey was
    // installed is ignored as it goes up.
    if (!m_installed || !m_modifierKeycodes.contains(keycode) || !m_modifierDown)
        return;
    m_modifierDown = false;
    onRelease();
}

} // namespace ph::dictation

#include "moc_HotkeyManager.cpp"
