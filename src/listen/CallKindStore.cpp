#include "listen/CallKindStore.h"

namespace ph::listen {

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
    emit kindChanged(kind);
}

} // namespace ph::listen
