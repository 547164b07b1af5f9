#pragma once

// Whether the running call is with an outside party or internal, as the user
// or the recorder's classifier set it. One shared instance; main thread only.
// The listen session reads the kind at start and listens for changes while
// it runs.

#include <QObject>

namespace ph::listen {

enum class CallKind { External, InternalCall };

class CallKindStore : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static CallKindStore &shared();

    CallKind kind() const { return m_kind; }
    // Emits kindChanged when the kind really changes.
    void setKind(CallKind kind);
    void toggle() { setKind(m_kind == CallKind::External ? CallKind::InternalCall : CallKind::External); }

signals:
    void kindChanged(ph::listen::CallKind kind);

private:
    CallKind m_kind = CallKind::External;
};

} // namespace ph::listen
