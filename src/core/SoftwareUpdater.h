#pragma once

#include "core/Expected.h"
#include "platform/SoftwareUpdates.h"

#include <QObject>
#include <QString>

#include <memory>

namespace ph::platform {
class Autostart;
} // namespace ph::platform

namespace ph {

// The application's update hook: whether a check can start now (the
// "Check for Updates…" command and the settings' "Check Now" are disabled
// while it cannot, that is while a check runs), a check on demand, the
// automatic-check setting, and each check's result, which the update window
// shows. Main thread.
class SoftwareUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(QString checkForUpdatesTitle READ checkForUpdatesTitle CONSTANT)
public:
    // Takes over `updates`; starts it at once.
    explicit SoftwareUpdater(std::unique_ptr<platform::SoftwareUpdates> updates, QObject *parent = nullptr);
    ~SoftwareUpdater() override;

    // The release-feed updater (AppConfig::releaseFeedURL()) over the
    // standard settings and the shared clock.
    static SoftwareUpdater &shared();

    bool canCheckForUpdates() const { return m_canCheck; }
    bool automaticallyChecksForUpdates() const;
    // Writes the setting only when it changes.
    void setAutomaticallyChecksForUpdates(bool enabled);
    static QString checkForUpdatesTitle() { return QStringLiteral("Check for Updates…"); }

    Q_INVOKABLE void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void checkFinished(const ph::platform::UpdateCheckResult &result);

private:
    std::unique_ptr<platform::SoftwareUpdates> m_updates;
    bool m_canCheck = false;
};

// Launch at login through the platform's autostart entry.
namespace LoginItemManager {

// The reason when the change was refused, also logged as a warning
// ("LoginItemManager error: <reason>").
Expected<void, QString> setEnabled(bool enabled, platform::Autostart &autostart);
Expected<void, QString> setEnabled(bool enabled);
// The state the system reports now.
bool isEnabled();

} // namespace LoginItemManager
} // namespace ph
