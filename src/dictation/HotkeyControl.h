#pragma once

// The dictation hotkey as the settings page reaches it from QML: the pure
// names and checks of the stored key (see HotkeyNames.h), the conversion of
// a Qt key event into the stored form for the shortcut recorder, whether the
// armed hotkey is installed, and the switch that lifts the global key grab
// while the recorder captures a key (so the key reaches the recorder instead
// of starting a dictation). One process-wide object; main thread only.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace ph::dictation {

class HotkeyControl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // While true the installed hotkey is lifted (no grab, no raw-key
    // listening); set back to false, it is installed again.
    Q_PROPERTY(bool suspended READ isSuspended WRITE setSuspended NOTIFY suspendedChanged)
    // Whether the armed dictation's hotkey is installed; false while
    // disarmed, or when the desktop refused the key (another application
    // holds it) or the combination is invalid.
    Q_PROPERTY(bool registered READ isRegistered NOTIFY registeredChanged)
    // The stored value of a modifier-only hotkey's key code (65535).
    Q_PROPERTY(uint modifierOnlyKeyCode READ modifierOnlyKeyCode CONSTANT)
public:
    static HotkeyControl &instance();
    static HotkeyControl *create(QQmlEngine *, QJSEngine *);

    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);
    bool isRegistered() const { return m_registered; }
    // Set by the dictation session after each arming and disarming.
    void setRegistered(bool registered);
    uint modifierOnlyKeyCode() const;

    // HotkeyNames' functions, for QML.
    Q_INVOKABLE QString displayName(uint keyCode, uint modifiers) const;
    Q_INVOKABLE bool isValid(uint keyCode, uint modifiers) const;
    Q_INVOKABLE QString modifierName(uint bit) const;
    // The stored key code of a Qt key event (event.key, event.modifiers);
    // -1 when the key has no stored code.
    Q_INVOKABLE int keyCodeForQtKey(int qtKey, int qtModifiers) const;
    // The stored modifier mask of Qt modifiers (event.modifiers).
    Q_INVOKABLE uint maskForQtModifiers(int qtModifiers) const;
    // The modifier-only bit of a pressed modifier key, from the event's
    // nativeScanCode (the X keycode) so left and right differ; 0 when the
    // key is no modifier.
    Q_INVOKABLE uint modifierBitForScanCode(uint nativeScanCode) const;

signals:
    void suspendedChanged(bool suspended);
    void registeredChanged();

private:
    bool m_suspended = false;
    bool m_registered = false;
};

} // namespace ph::dictation
