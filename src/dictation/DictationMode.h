#pragma once

// Dictation modes: what becomes of a transcript before it is inserted (left
// as spoken, tidied, rewritten by a chat model under the mode's own prompt,
// or handed to the action handling). Sixteen are built in; the user's own
// come from the setting "modes.custom" (a JSON array; a mode that does not
// decode is left out, the others stay).
//
// A dictation's mode is the one whose trigger is its first word ("Email:
// lunch on Friday."), else the active mode of ModeController. A trigger later
// in the text selects nothing and removes nothing: "Please email John about
// Friday." stays as spoken.

#include "core/Json.h"
#include "dictation/DictationSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ph::platform {
class UserDefaults;
}

namespace ph::dictation {

struct DictationMode
{
    QString id;
    QString name;
    QString icon; // the name of an icon of the design system
    QStringList triggers; // words that select the mode when spoken first
    QString systemPrompt; // empty for "raw" and "faithful"
    bool allowsExpansion = false; // a rewrite may be longer than what was said
    bool isCustom = false;

    friend bool operator==(const DictationMode &, const DictationMode &) = default;

    // All seven keys required; throws wire::DecodeError.
    static DictationMode fromJson(const Json &value);
    Json toJson() const;

    // The four core modes ("raw", "faithful", "agent", "action") followed by
    // the twelve preset modes, built once.
    static const QList<DictationMode> &builtIns();
    static QList<DictationMode> coreModes();
    static QList<DictationMode> presetModes();
    static const DictationMode &faithful();
    // The built-in mode with this id, or nullptr.
    static const DictationMode *builtIn(const QString &id);

    // The user's own modes, read from "modes.custom" on every call; those that
    // do not decode are left out.
    static QList<DictationMode> customModes(const platform::UserDefaults &defaults);
    // The modes in a stored "modes.custom" value (JSON text as bytes or a
    // string), and how many elements were left out.
    struct Decoded
    {
        QList<DictationMode> modes;
        int rejected = 0;
    };
    static Decoded decodeCustom(const QVariant &stored);

    // The words speech recognition is told to expect so that triggers are
    // heard: thirteen fixed words, then every custom mode's triggers.
    static QStringList allTriggerWords(const QList<DictationMode> &customModes);
};

// The mode of one dictation and the text to process.
struct ModeChoice
{
    DictationMode mode;
    QString text;
    bool spoken = false; // a trigger word chose the mode
};

// Spoken-trigger detection: the built-in modes in order, then the custom
// ones; for each trigger in order, a match (case-insensitive, on word
// boundaries) that begins the transcript — nothing but blanks before it —
// selects the mode when something other than separators follows it; the
// text is what follows, without leading and trailing blanks, colons, commas,
// full stops, hyphens, em dashes, tabs and line feeds. Otherwise the fallback
// and the transcript as it is.
ModeChoice detectMode(const QString &transcript, const DictationMode &fallback,
                      const QList<DictationMode> &customModes = {});

// The prompt that biases speech recognition towards the vocabulary's
// replacements and the trigger words: "Terms that may be used: a, b, c." with
// each term once (compared without letter case), the terms cut to 800
// characters. Never empty (the fixed trigger words are always there).
QString biasPrompt(const QList<Vocabulary::Entry> &vocabulary, const QList<DictationMode> &customModes = {});

// The active mode, chosen among the core modes and the user's own; kept under
// "mode.active" (the preset modes are reached only by their triggers). An id
// that names no such mode reads as "faithful". Main thread only.
class ModeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dictation session")
    Q_PROPERTY(QString activeId READ activeId NOTIFY activeChanged)
    Q_PROPERTY(QString activeName READ activeName NOTIFY activeChanged)
    Q_PROPERTY(QString activeIcon READ activeIcon NOTIFY activeChanged)

public:
    explicit ModeController(platform::UserDefaults &defaults, QObject *parent = nullptr);

    static ModeController &shared();

    const DictationMode &active() const { return m_active; }
    QString activeId() const { return m_active.id; }
    QString activeName() const { return m_active.name; }
    QString activeIcon() const { return m_active.icon; }

    // The modes that can be active: the core modes, then the custom ones.
    QList<DictationMode> selectableModes() const;
    QList<DictationMode> customModes() const;

    // Stores the mode's id under "mode.active".
    void setActive(const DictationMode &mode);
    // Moves `step` places through selectableModes(), wrapping around.
    Q_INVOKABLE void cycle(int step);
    Q_INVOKABLE void resetToDefault();

signals:
    void activeChanged();

private:
    platform::UserDefaults &m_defaults;
    DictationMode m_active;
};

// The mode wheel while a dictation records: turns the scroll distance it is
// given into steps through the modes. It grabs nothing from the desktop: it
// only sees the scroll and button events that reach our own windows (the
// heads-up display) and the Left and Right keys the display holds only while
// the pointer rests on it, so other applications keep every other key and
// click while a dictation records.
class ModeScroller : public QObject
{
    Q_OBJECT
public:
    static constexpr double kDiscreteDetent = 1.0; // one notch of a wheel
    static constexpr double kContinuousDetent = 6.0; // trackpads and smooth wheels

    using QObject::QObject;

    bool isActive() const { return m_active; }
    // Starting or ending a recording; the gathered distance starts afresh.
    void setActive(bool active);
    double accumulated() const { return m_accumulated; }

    // One scroll event of `delta` lines (positive: away from the user).
    // Returns the step it takes (-1, 0 or +1) and emits cycle() for it; an
    // inactive scroller takes none.
    int scroll(double delta, bool continuous);
    // An arrow key over our own window: one step at once (-1 back, +1 on);
    // an inactive scroller takes none. False when it took none.
    bool step(int direction);
    // A middle click on our own window while active.
    bool resetDefault();

signals:
    void cycle(int step);
    void resetDefaultRequested();

private:
    bool m_active = false;
    double m_accumulated = 0;
};

} // namespace ph::dictation
