#pragma once

// The shortcut field of the Hotkey pane and the pane itself.
//
// ShortcutCapture turns the key events the field receives into one stored
// hotkey. A click starts a capture; a key pressed then ends it with its key
// code and the modifiers held with it; a modifier pressed after the click and
// released again with no key pressed in between ends it as a bare modifier
// (when several were down, the first of kBareModifierOrder). Modifiers held
// at the click never count as a bare modifier, so a combination can be
// typed with its modifiers pressed after the click. A key with no stored code
// ends the capture with kUnknownKeyCode, which no check accepts.
//
// HotkeyPaneModel is the capture handler: an accepted combination is stored,
// a refused one leaves the stored hotkey as it was and says why. It also
// tells when the stored hotkey cannot be used here at all (a key outside the
// table, Fn, a combination the check refuses). Main thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph::dictation {

class PreferencesStore;

class ShortcutCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool capturing READ capturing NOTIFY capturingChanged)
public:
    static constexpr quint32 kUnknownKeyCode = 0xFFFE;
    // Which of several newly pressed modifiers a bare-modifier capture takes.
    static const QList<quint32> &bareModifierOrder();

    struct Capture
    {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        bool operator==(const Capture &) const = default;
    };

    using QObject::QObject;
    ~ShortcutCapture() override;

    bool capturing() const { return m_capturing; }

    // A click on the field: a capture starts (again); `heldModifiers`
    // (Qt::KeyboardModifiers) are the modifiers down at that moment.
    Q_INVOKABLE void begin(int heldModifiers);
    // Ends a capture without a result (the field lost the focus).
    Q_INVOKABLE void cancel();
    // Key events as QML hands them (event.key, event.modifiers,
    // event.nativeScanCode); true when the capture used the event.
    Q_INVOKABLE bool keyPressed(int qtKey, int qtModifiers, quint32 nativeScanCode, bool autoRepeat);
    Q_INVOKABLE bool keyReleased(int qtKey, int qtModifiers, quint32 nativeScanCode, bool autoRepeat);

    // The same in stored terms.
    void modifierDown(quint32 bit);
    std::optional<Capture> modifierUp(quint32 bit);
    std::optional<Capture> keyDown(quint32 keyCode, quint32 modifiers);

    // The side-specific bit of a modifier key event, 0 for other keys.
    static quint32 modifierBit(int qtKey, quint32 nativeScanCode);

signals:
    void capturingChanged();
    void captured(quint32 keyCode, quint32 modifiers);

private:
    std::optional<Capture> finish(Capture capture);
    void setCapturing(bool capturing);

    bool m_capturing = false;
    quint32 m_held = 0; // bits down at the click
    quint32 m_pressed = 0; // bits pressed since the click, still down
};

class HotkeyPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString shortcutName READ shortcutName NOTIFY shortcutChanged)
    // Why the last capture was refused; empty when none was.
    Q_PROPERTY(QString rejected READ rejected NOTIFY rejectedChanged)
    // Why the stored hotkey cannot be used here; empty when it can.
    Q_PROPERTY(QString storedWarning READ storedWarning NOTIFY shortcutChanged)
    Q_PROPERTY(bool registrationRefused READ registrationRefused NOTIFY registrationChanged)
    // The trigger: toggle (true) or push-to-talk (false), stored at once.
    Q_PROPERTY(bool toggleMode READ toggleMode WRITE setToggleMode NOTIFY modeChanged)
public:
    explicit HotkeyPaneModel(QObject *parent = nullptr);
    ~HotkeyPaneModel() override;

    QString shortcutName() const;
    QString rejected() const { return m_rejected; }
    QString storedWarning() const;
    bool registrationRefused() const;
    bool toggleMode() const;
    void setToggleMode(bool toggle);

    // The capture handler.
    Q_INVOKABLE void accept(quint32 keyCode, quint32 modifiers);
    Q_INVOKABLE void resetToF5();
    // The field listens: the global hotkey is lifted meanwhile.
    Q_INVOKABLE void setListening(bool listening);

    static QString rejectionMessage(quint32 keyCode);
    static QString storedWarning(quint32 keyCode, quint32 modifiers);

signals:
    void shortcutChanged();
    void rejectedChanged();
    void registrationChanged();
    void modeChanged();

private:
    void setRejected(const QString &message);

    PreferencesStore &m_prefs;
    QString m_rejected;
    bool m_listening = false;
};

} // namespace ph::dictation
