/*
 * Holds the one shared call kind and calls onChange, if set, only when the kind differs.
 */
#include "livecoach/session/CallKindStore.h"

namespace ph::livecoach {

CallKindStore &CallKindStore::shared()
{
    static CallKindStore store;
    return store;
}

void CallKindStore::setKind(CallKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    if (onChange)
        onChange(kind);
}

} // namespace ph::livecoach
