/*
 * Counts each write of the automatic setting, even one that repeats the value, but signals check
 * availability only when it changes.
 */
#include "platform/MemorySoftwareUpdates.h"

namespace ph::platform {

void MemorySoftwareUpdates::setAutomaticallyChecksForUpdates(bool enabled)
{
    m_automatic = enabled;
    ++settingWrites;
}

void MemorySoftwareUpdates::setCanCheck(bool canCheck)
{
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

} // namespace ph::platform

#include "moc_MemorySoftwareUpdates.cpp"
