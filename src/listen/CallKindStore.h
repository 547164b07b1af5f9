#pragma once

// Whether the running call is with an outside party or internal, as the user
// or the recorder's classifier set it. One shared instance; main thread only.
// The listen session reads the kind at start and listens for changes while
// it runs.

#include <functional>

namespace ph::listen {

enum class CallKind { External, InternalCall };

class CallKindStore
{
public:
    static CallKindStore &shared();

    CallKind kind() const { return m_kind; }
    // Calls onChange when the kind really changes.
    void setKind(CallKind kind);
    void toggle() { setKind(m_kind == CallKind::External ? CallKind::InternalCall : CallKind::External); }

    std::function<void(CallKind kind)> onChange;

private:
    CallKind m_kind = CallKind::External;
};

} // namespace ph::listen
