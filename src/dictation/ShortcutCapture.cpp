/*
 * Turns key events into one stored hotkey and applies the outcome to the preferences. During a
 * capture, keyPressed() and keyReleased() translate Qt's values into stored terms and pass them to
 * modifierDown(), modifierUp() and keyDown(); the last two can end the capture through finish(),
 * which emits captured(). m_held and m_pressed separate modifiers that were down beforehand from
 * those pressed since. The pane checks a pair in accept() before storing it, and reads its display
 * values back from the preferences, whose change signals it forwards.
 */
#include "dictation/ShortcutCapture.h"

#include "dictation/DictationSettingsModels.h"
#include "dictation/HotkeyControl.h"
#include "dictation/HotkeyNames.h"
#include "dictation/PreferencesStore.h"

namespace ph::dictation {

namespace {

// Both sides of each modifier Qt reports as held.
quint32 heldBits(int qtModifiers)
{
    // Qt's flags carry no side, so both bits are set. One Shift held at the click makes a press of
    // either Shift ignored until a release of that same side clears its bit.
    quint32 bits = 0;
    if (qtModifiers & Qt::ShiftModifier)
        bits |= hotkeys::kLeftShift | hotkeys::kRightShift;
    if (qtModifiers & Qt::ControlModifier)
        bits |= hotkeys::kLeftControl | hotkeys::kRightControl;
    if (qtModifiers & Qt::AltModifier)
        bits |= hotkeys::kLeftOption | hotkeys::kRightOption;
    if (qtModifiers & Qt::MetaModifier)
        bits |= hotkeys::kLeftCommand | hotkeys::kRightCommand;
    if (qtModifiers & Qt::GroupSwitchModifier)
        bits |= hotkeys::kRightOption;
    return bits;
}

} // namespace

const QList<quint32> &ShortcutCapture::bareModifierOrder()
{
    // Each right-hand key precedes its left-hand twin, and Alt precedes Super, Control and Shift.
    // With left Shift and right Alt both newly down, releasing either one yields right Alt alone.
    static const QList<quint32> order {hotkeys::kRightOption, hotkeys::kLeftOption,   hotkeys::kRightCommand,
                                       hotkeys::kLeftCommand, hotkeys::kRightControl, hotkeys::kLeftControl,
                                       hotkeys::kRightShift,  hotkeys::kLeftShift};
    return order;
}

ShortcutCapture::~ShortcutCapture() = default;

quint32 ShortcutCapture::modifierBit(int qtKey, quint32 nativeScanCode)
{
    // This first switch is a gate: an ordinary key returns 0 whatever its scan code, so the
    // keycode lookup below is consulted for modifier keys alone.
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: break;
    default: return 0;
    }
    // The X keycode tells left from right; an event without one (synthesised)
    // counts as the left key, AltGr as right Alt.
    if (const quint32 bit = hotkeys::modifierBitForXKeycode(nativeScanCode))
        return bit;
    // The fallback when the keycode names no modifier. The default branch takes Key_Meta as well
    // as Key_Super_L, since the gate above has let nothing else through.
    switch (qtKey) {
    case Qt::Key_Shift: return hotkeys::kLeftShift;
    case Qt::Key_Control: return hotkeys::kLeftControl;
    case Qt::Key_Alt: return hotkeys::kLeftOption;
    case Qt::Key_AltGr: return hotkeys::kRightOption;
    case Qt::Key_Super_R: return hotkeys::kRightCommand;
    default: return hotkeys::kLeftCommand;
    }
}

void ShortcutCapture::setCapturing(bool capturing)
{
    // The signal marks real changes of state, so begin() during a running capture restarts it
    // without a notification.
    if (capturing == m_capturing)
        return;
    m_capturing = capturing;
    emit capturingChanged();
}

void ShortcutCapture::begin(int heldModifiers)
{
    // Both masks are reset before the state changes, so a slot on capturingChanged() already sees
    // the new capture and no bit is left from an earlier one.
    m_held = heldBits(heldModifiers);
    m_pressed = 0;
    setCapturing(true);
}

void ShortcutCapture::cancel()
{
    m_pressed = 0;
    setCapturing(false);
}

std::optional<ShortcutCapture::Capture> ShortcutCapture::finish(Capture capture)
{
    // The state is closed before captured() goes out, so a handler finds the capture over and can
    // start another without finish() undoing it afterwards.
    m_pressed = 0;
    setCapturing(false);
    emit captured(capture.keyCode, capture.modifiers);
    return capture;
}

void ShortcutCapture::modifierDown(quint32 bit)
{
    // A modifier held at the click is not recorded here, so its later release cannot pass for a
    // bare-modifier shortcut.
    if (m_capturing && !(m_held & bit))
        m_pressed |= bit;
}

std::optional<ShortcutCapture::Capture> ShortcutCapture::modifierUp(quint32 bit)
{
    if (!m_capturing)
        return std::nullopt;
    if (!(m_pressed & bit)) {
        // Held since before the click (or never seen going down): the
        // capture goes on.
        m_held &= ~bit;
        return std::nullopt;
    }
    // The search covers every modifier still pressed, not just the released one, so the order in
    // which the user lets go does not change the result.
    for (const quint32 candidate : bareModifierOrder()) {
        if (m_pressed & candidate)
            return finish({hotkeys::kModifierOnly, candidate});
    }
    return std::nullopt;
}

std::optional<ShortcutCapture::Capture> ShortcutCapture::keyDown(quint32 keyCode, quint32 modifiers)
{
    if (!m_capturing)
        return std::nullopt;
    return finish({keyCode, modifiers});
}

bool ShortcutCapture::keyPressed(int qtKey, int qtModifiers, quint32 nativeScanCode, bool autoRepeat)
{
    if (!m_capturing)
        return false;
    // Repeats are consumed without effect; otherwise a key held down since before the click would
    // end the capture by itself.
    if (autoRepeat)
        return true;
    // Modifiers are sorted out before the key lookup, because keyDown() ends the capture and a
    // combination could then never get past its first modifier.
    if (const quint32 bit = modifierBit(qtKey, nativeScanCode)) {
        modifierDown(bit);
        return true;
    }
    // The mask comes from the event's own flags, not from m_pressed, so modifiers already held at
    // the click still count in a key combination. A key without a code ends the capture too, which
    // lets the handler answer with a message.
    const std::optional<quint32> code = hotkeys::keyCodeForQtKey(qtKey, qtModifiers);
    keyDown(code.value_or(kUnknownKeyCode), hotkeys::maskForQtModifiers(qtModifiers));
    return true;
}

bool ShortcutCapture::keyReleased(int qtKey, int qtModifiers, quint32 nativeScanCode, bool autoRepeat)
{
    Q_UNUSED(qtModifiers);
    if (!m_capturing)
        return false;
    if (autoRepeat)
        return true;
    if (const quint32 bit = modifierBit(qtKey, nativeScanCode))
        modifierUp(bit);
    // Releases of ordinary keys are consumed as well, though they leave the capture running.
    return true;
}

// --- The pane ----------------------------------------------------------------

HotkeyPaneModel::HotkeyPaneModel(QObject *parent)
    : QObject(parent)
    , m_prefs(DictationSettingsServices::preferencesOrShared())
{
    // Key code and modifiers are separate preferences but one displayed shortcut, so both feed the
    // same signal, which also refreshes storedWarning.
    connect(&m_prefs, &PreferencesStore::hotkeyKeyCodeChanged, this, &HotkeyPaneModel::shortcutChanged);
    connect(&m_prefs, &PreferencesStore::hotkeyModifiersChanged, this, &HotkeyPaneModel::shortcutChanged);
    connect(&m_prefs, &PreferencesStore::hotkeyRegistrationOKChanged, this, &HotkeyPaneModel::registrationChanged);
    connect(&m_prefs, &PreferencesStore::hotkeyModeChanged, this, &HotkeyPaneModel::modeChanged);
}

bool HotkeyPaneModel::toggleMode() const
{
    return m_prefs.hotkeyMode() == HotkeyMode::Toggle;
}

void HotkeyPaneModel::setToggleMode(bool toggle)
{
    m_prefs.setHotkeyMode(toggle ? HotkeyMode::Toggle : HotkeyMode::PushToTalk);
}

HotkeyPaneModel::~HotkeyPaneModel()
{
    // A pane that goes while its field listens gives the hotkey back.
    setListening(false);
}

QString HotkeyPaneModel::shortcutName() const
{
    return hotkeys::displayName(m_prefs.hotkeyKeyCode(), m_prefs.hotkeyModifiers());
}

QString HotkeyPaneModel::storedWarning() const
{
    return storedWarning(m_prefs.hotkeyKeyCode(), m_prefs.hotkeyModifiers());
}

bool HotkeyPaneModel::registrationRefused() const
{
    return !m_prefs.hotkeyRegistrationOK();
}

QString HotkeyPaneModel::rejectionMessage(quint32 keyCode)
{
    const QString name = hotkeys::keyName(keyCode);
    if (name.isEmpty())
        return QStringLiteral("That key can't be used as a shortcut.");
    return name
        + QStringLiteral(" needs a modifier (Ctrl, Alt, Shift or Super) - on its own it would stop that key working "
                         "in every app.");
}

QString HotkeyPaneModel::storedWarning(quint32 keyCode, quint32 modifiers)
{
    // An empty string means the stored pair passes the same check that accept() applies to new
    // ones.
    if (hotkeys::isValid(keyCode, modifiers))
        return {};
    if (keyCode == hotkeys::kModifierOnly && modifiers == hotkeys::kFn)
        return QStringLiteral("The saved shortcut is Fn, which the keyboard keeps to itself on this computer - "
                              "dictation has no hotkey until you pick another one.");
    return QStringLiteral("The saved shortcut can't be used on this computer - dictation has no hotkey until you "
                          "pick another one.");
}

void HotkeyPaneModel::setRejected(const QString &message)
{
    if (message == m_rejected)
        return;
    m_rejected = message;
    emit rejectedChanged();
}

void HotkeyPaneModel::accept(quint32 keyCode, quint32 modifiers)
{
    // A refusal returns before either setter runs, so the old pair stays whole. Success clears the
    // message of an earlier refusal.
    if (!hotkeys::isValid(keyCode, modifiers)) {
        setRejected(rejectionMessage(keyCode));
        return;
    }
    setRejected({});
    m_prefs.setHotkeyKeyCode(keyCode);
    m_prefs.setHotkeyModifiers(modifiers);
}

void HotkeyPaneModel::resetToF5()
{
    m_prefs.setHotkeyModifiers(0);
    m_prefs.setHotkeyKeyCode(hotkeys::kDefaultKeyCode);
    setRejected({});
}

void HotkeyPaneModel::setListening(bool listening)
{
    // The guard passes changes only, so the destructor's call does nothing for a pane that was not
    // listening and does not lift a suspension it never asked for.
    if (listening == m_listening)
        return;
    m_listening = listening;
    HotkeyControl::instance().setSuspended(listening);
}

} // namespace ph::dictation

#include "moc_ShortcutCapture.cpp"
