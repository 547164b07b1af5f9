#pragma once

// The dictation hotkey on the X11 desktop. A key hotkey is a global key
// grab (refused, never stolen, when another application holds it); a
// modifier-only hotkey (a bare right Alt, say) listens to raw key events, so
// the modifier keeps working everywhere else. Presses and releases go
// through the mode's interpreter to the action handler. While the settings'
// shortcut recorder captures a key (HotkeyControl::suspended) the hotkey is
// lifted and installed again afterwards. Main thread only.

#include "dictation/DictationInterfaces.h"
#include "dictation/HotkeyInterpreter.h"

#include <QList>
#include <QObject>

#include <memory>

namespace ph::platform::x11 {
class GlobalKeyGrab;
class RawKeyMonitor;
} // namespace ph::platform::x11

namespace ph::dictation {

class HotkeyControl;

class HotkeyManager
    : public QObject
    , public HotkeySource
{
    Q_OBJECT
public:
    // `control` (the process-wide one when none) says when to lift the key.
    HotkeyManager(std::unique_ptr<platform::x11::GlobalKeyGrab> grab,
                  std::unique_ptr<platform::x11::RawKeyMonitor> rawKeys, HotkeyControl *control = nullptr,
                  QObject *parent = nullptr);
    ~HotkeyManager() override;

    // On the X server of $DISPLAY.
    static std::unique_ptr<HotkeyManager> create();

    // False (with a log line) for an invalid combination (isValid), a key
    // another application holds, or a modifier-only hotkey without XInput2
    // raw events: a hotkey that could never fire is never reported as
    // installed.
    bool registerHotkey(quint32 keyCode, quint32 modifiers, HotkeyMode mode, ActionHandler onAction) override;
    void unregisterHotkey() override;
    QString displayName(quint32 keyCode, quint32 modifiers) const override;

    // Lifts the installed key (true) or installs it again (false). A
    // push-to-talk take under way is stopped when the key is lifted.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }
    bool isInstalled() const { return m_installed; }

private:
    bool install();
    void uninstall();
    void onPress();
    void onRelease();
    void onRawPress(quint32 keycode);
    void onRawRelease(quint32 keycode);

    std::unique_ptr<platform::x11::GlobalKeyGrab> m_grab;
    std::unique_ptr<platform::x11::RawKeyMonitor> m_rawKeys;
    HotkeyControl *m_control;

    bool m_registered = false; // registerHotkey accepted the combination
    bool m_installed = false; // the key is grabbed or listened to now
    bool m_suspended = false;
    quint32 m_keyCode = 0;
    quint32 m_modifiers = 0;
    HotkeyModeInterpreter m_interpreter;
    ActionHandler m_onAction;
    QList<quint32> m_modifierKeycodes; // modifier-only: the keys that are the hotkey
    bool m_modifierDown = false;
};

} // namespace ph::dictation
