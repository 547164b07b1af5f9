#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace ph::platform {

// What one update check found, in the words the update window shows.
struct UpdateCheckResult
{
    enum class Kind { Available, UpToDate, Failed };

    Kind kind = Kind::Failed;
    // The user asked for it ("Check for Updates…", "Check Now"); a check of
    // the daily schedule is shown only when it finds a newer release.
    bool userInitiated = false;
    QString headline; // "Parleyhound 0.2.0 is available", "You're up to date", ...
    QString message;
    QString releaseNotes; // Available only; plain text
    QUrl downloadPage; // Available only
};

// The software-update mechanism: whether a check can start now, a check on
// demand, the automatic-check setting, and each check's result for the
// update window. Installing stays with the user (their package manager or
// the release's download page). The application's mechanism is the release
// feed (core/SoftwareUpdaterFeed.h); tests use memory().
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

    static std::unique_ptr<class MemorySoftwareUpdates> memory();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const ph::platform::UpdateCheckResult &result);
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

    void finish(const UpdateCheckResult &result) { emit checkFinished(result); }

    int checks = 0;
    int settingWrites = 0;

private:
    bool m_canCheck = false;
    bool m_automatic = true;
};

} // namespace ph::platform

Q_DECLARE_METATYPE(ph::platform::UpdateCheckResult)
