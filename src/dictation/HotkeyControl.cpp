/*
 * Holds two flags shared by QML and C++ and passes the key conversions on to the hotkeys
 * functions. It doesn't touch the key grab itself: setSuspended() only announces the change, and
 * whoever listens to the signal must act on it.
 */
#include "dictation/HotkeyControl.h"

#include "dictation/HotkeyNames.h"

#include <QQmlEngine>

namespace ph::dictation {

HotkeyControl &HotkeyControl::instance()
{
    static HotkeyControl control;
    return control;
}

HotkeyControl *HotkeyControl::create(QQmlEngine *, QJSEngine *)
{
    // The object is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void HotkeyControl::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    // Stored before the signal, so a handler that reads the property back sees the new value.
    m_suspended = suspended;
    emit suspendedChanged(suspended);
}

void HotkeyControl::setRegistered(bool registered)
{
    if (m_registered == registered)
        return;
    m_registered = registered;
    emit registeredChanged();
}

uint HotkeyControl::modifierOnlyKeyCode() const
{
    return hotkeys::kModifierOnly;
}

QString HotkeyControl::displayName(uint keyCode, uint modifiers) const
{
    return hotkeys::displayName(keyCode, modifiers);
}

bool HotkeyControl::isValid(uint keyCode, uint modifiers) const
{
    return hotkeys::isValid(keyCode, modifiers);
}

QString HotkeyControl::modifierName(uint bit) const
{
    return hotkeys::modifierName(bit);
}

int HotkeyControl::keyCodeForQtKey(int qtKey, int qtModifiers) const
{
    const std::optional<quint32> code = hotkeys::keyCodeForQtKey(qtKey, qtModifiers);
    // QML gets a plain int, so an empty optional becomes -1.
    return code ? int(*code) : -1;
}

uint HotkeyControl::maskForQtModifiers(int qtModifiers) const
{
    return hotkeys::maskForQtModifiers(qtModifiers);
}

uint HotkeyControl::modifierBitForScanCode(uint nativeScanCode) const
{
    return hotkeys::modifierBitForXKeycode(nativeScanCode);
}

} // namespace ph::dictation

#include "moc_HotkeyControl.cpp"
