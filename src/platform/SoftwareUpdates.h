#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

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
// feed (core/SoftwareUpdaterFeed.h); tests use MemorySoftwareUpdates.h.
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

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const ph::platform::UpdateCheckResult &result);
};

} // namespace ph::platform

Q_DECLARE_METATYPE(ph::platform::UpdateCheckResult)
