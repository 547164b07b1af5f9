#pragma once

// Whether the running call is with an outside party or internal: derived
// from the calendar attendees' e-mail domains when a meeting is detected,
// and overridable by the user until the next reset. One shared instance;
// main thread only. The listen session reads the kind at start and listens
// for changes while it runs.

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

namespace ph::recorder {

// The classifier's verdict.
enum class CallKindSignal { External, InternalMeeting, Unknown };
// The kind in force; its text ("external", "internal") is what the live
// coach is told.
enum class CallKind { External, InternalCall };

QString callKindText(CallKind kind);
QString callKindSignalText(CallKindSignal signal);

class CallKindStore : public QObject
{
    Q_OBJECT
    // For the recorder's chip: an internal call, and a kind that is a guess.
    Q_PROPERTY(bool isInternal READ isInternal NOTIFY stateChanged)
    Q_PROPERTY(bool isUncertain READ isUncertain NOTIFY stateChanged)

public:
    using QObject::QObject;

    static CallKindStore &shared();

    // External when an outside company takes part, internal when every
    // attendee is at one of the own domains, else unknown.
    static CallKindSignal classify(const std::optional<QStringList> &attendeeEmails, const QSet<QString> &ownDomains);

    CallKindSignal signal() const { return m_signal; }
    CallKind kind() const { return m_kind; }
    bool isOverridden() const { return m_overridden; }
    bool isInternal() const { return m_kind == CallKind::InternalCall; }
    bool isUncertain() const { return m_signal == CallKindSignal::Unknown; }

    // Reclassifies, unless the user chose the kind.
    void update(const std::optional<QStringList> &attendeeEmails, const QSet<QString> &ownDomains);
    // The user's choice, kept until reset().
    void override(CallKind kind);
    Q_INVOKABLE void toggleKind()
    {
        override(m_kind == CallKind::InternalCall ? CallKind::External : CallKind::InternalCall);
    }
    // Back to unknown and external; kindChanged is not emitted.
    void reset();

signals:
    void kindChanged(ph::recorder::CallKind kind);
    void stateChanged();

private:
    void setKind(CallKind kind);

    CallKindSignal m_signal = CallKindSignal::Unknown;
    CallKind m_kind = CallKind::External;
    bool m_overridden = false;
};

} // namespace ph::recorder
