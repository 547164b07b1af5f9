/*
 * Puts a platform update mechanism behind one QObject the interface can bind to: calls go down to
 * the owned object, and its signals come back up as this class's own. Whether a check may start is
 * cached here, while the automatic-check switch is read through on each call. The login-item
 * functions at the end are independent of it and forward to the autostart entry.
 */
#include "core/SoftwareUpdater.h"

#include "core/AppConfig.h"
#include "core/Clock.h"
#include "core/SoftwareUpdaterFeed.h"
#include "platform/Autostart.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginItem, "com.Tarnwick.Mirel.core.LoginItem", QtInfoMsg)

namespace ph {

SoftwareUpdater::SoftwareUpdater(std::unique_ptr<platform::SoftwareUpdates> updates, QObject *parent)
    : QObject(parent)
    , m_updates(std::move(updates))
    , m_canCheck(m_updates->canCheckForUpdates())
{
    connect(m_updates.get(), &platform::SoftwareUpdates::canCheckForUpdatesChanged, this, [this](bool canCheck) {
        if (m_canCheck == canCheck)
            return;
        // The cached value changes before the signal goes out, so a binding that rereads the
        // property gets the new one.
        m_canCheck = canCheck;
        emit canCheckForUpdatesChanged();
    });
    connect(m_updates.get(), &platform::SoftwareUpdates::checkFinished, this, &SoftwareUpdater::checkFinished);
}

SoftwareUpdater::~SoftwareUpdater() = default;

SoftwareUpdater &SoftwareUpdater::shared()
{
    // Allocated once and never deleted, so its destructor does not run at process exit.
    static auto *updater = new SoftwareUpdater(
        std::make_unique<ReleaseFeedUpdates>(&AppConfig::releaseFeedURL, QStringLiteral(PH_APP_VERSION),
                                             platform::UserDefaults::standard(), Clock::shared()));
    return *updater;
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    return m_updates->automaticallyChecksForUpdates();
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    // ReleaseFeedUpdates reschedules on each write, so an unchanged value neither restarts its
    // timer nor notifies bindings.
    if (enabled == automaticallyChecksForUpdates())
        return;
    m_updates->setAutomaticallyChecksForUpdates(enabled);
    emit automaticallyChecksForUpdatesChanged();
}

void SoftwareUpdater::checkForUpdates()
{
    if (m_canCheck)
        m_updates->checkForUpdates();
}

namespace LoginItemManager {

Expected<void, QString> setEnabled(bool enabled, platform::Autostart &autostart)
{
    auto changed = autostart.setEnabled(enabled);
    if (!changed)
        qCWarning(lcLoginItem, "LoginItemManager error: %s", qUtf8Printable(changed.error()));
    return changed;
}

Expected<void, QString> setEnabled(bool enabled)
{
    return setEnabled(enabled, platform::Autostart::xdg());
}

bool isEnabled()
{
    return platform::Autostart::xdg().isEnabled();
}

} // namespace LoginItemManager
} // namespace ph

#include "moc_SoftwareUpdater.cpp"
