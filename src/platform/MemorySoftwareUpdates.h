#pragma once

// The in-memory software updates, for tests and benchmarks: its own library
// (ph_platform_fake), which only they link, so the application carries none
// of it.

#include "platform/SoftwareUpdates.h"

namespace ph::platform {

// The test plays the mechanism: whether a check can start, and each check's
// result; it counts the checks asked for and the setting's writes.
class MemorySoftwareUpdates final : public SoftwareUpdates
{
    Q_OBJECT
public:
    using SoftwareUpdates::SoftwareUpdates;

    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return m_automatic; }
    void setAutomaticallyChecksForUpdates(bool enabled) override;

    void setCanCheck(bool canCheck);
    void finish(const UpdateCheckResult &result) { emit checkFinished(result); }

    int checks = 0;
    int settingWrites = 0;

private:
    bool m_canCheck = false;
    bool m_automatic = true;
};

} // namespace ph::platform
