#pragma once

#include <QObject>

#include <memory>

namespace ph::platform {

class UserDefaults;

// The software-update mechanism. On Linux updates come from the package
// manager, so packageManager() never offers a check; it keeps the user's
// automatic-check setting all the same. Tests use memory().
class SoftwareUpdates : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool canCheckForUpdates() const = 0;
    // Starts a user-initiated check; the mechanism does all interaction itself.
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;

    // Keeps the setting under "automaticallyChecksForUpdates" of `defaults`.
    static std::unique_ptr<SoftwareUpdates> packageManager(UserDefaults &defaults);
    static std::unique_ptr<class MemorySoftwareUpdates> memory();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
};

class MemorySoftwareUpdates final : public SoftwareUpdates
{
    Q_OBJECT
public:
    using SoftwareUpdates::SoftwareUpdates;

    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return m_automatic; }
    void setAutomaticallyChecksForUpdates(bool enabled) override
    {
        m_automatic = enabled;
        ++settingWrites;
    }

    void setCanCheck(bool canCheck)
    {
        if (m_canCheck == canCheck)
            return;
        m_canCheck = canCheck;
        emit canCheckForUpdatesChanged(canCheck);
    }

    int checks = 0;
    int settingWrites = 0;

private:
    bool m_canCheck = false;
    bool m_automatic = true;
};

} // namespace ph::platform
