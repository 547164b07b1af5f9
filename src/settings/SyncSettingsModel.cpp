/*
 * Turns the uploader's state and one stored setting into the texts and flags a pane binds to, and
 * passes the pane's requests back to the uploader. A write to the switch goes to the settings
 * store; the store's change signal then updates the cached value, announces it and, on a change to
 * on, asks for a run, so a change made elsewhere takes the same path. Texts are computed at each
 * read, and the uploader's signals are relayed to say when to read again. The uploader is held
 * weakly, so the readers have an answer for when it is gone.
 */
#include "settings/SyncSettingsModel.h"

#include "core/Clock.h"
#include "intelligence/MeetingSyncUploader.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSyncPane, "com.Tarnwick.Mirel.settings.SyncSettingsModel", QtInfoMsg)

namespace ph::settings {

namespace SyncSettingsText {

QString status(bool syncing, bool failed, int pendingCount)
{
    // The order decides: a run under way hides an earlier failure, and a failure hides the count,
    // so (false, true, 3) gives "Last attempt failed".
    if (syncing)
        return QStringLiteral("Syncing");
    if (failed)
        return QStringLiteral("Last attempt failed");
    if (pendingCount > 0)
        return QStringLiteral("Waiting");
    return QStringLiteral("Up to date");
}

QString lastSynced(const std::optional<QDateTime> &at, const QDateTime &now)
{
    if (!at || !at->isValid())
        return QStringLiteral("Never");
    const qint64 seconds = at->secsTo(now);
    const qint64 size = seconds < 0 ? -seconds : seconds;
    // Amounts are rounded down, with months of 30 days and years of 365: 90 seconds gives "1
    // min.", 13 days "1 wk." and 364 days "12 mo.".
    constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour, week = 7 * day, month = 30 * day,
                     year = 365 * day;
    QString amount;
    if (size == 0)
        return QStringLiteral("now");
    if (size < minute)
        amount = QStringLiteral("%1 sec.").arg(size);
    else if (size < hour)
        amount = QStringLiteral("%1 min.").arg(size / minute);
    else if (size < day)
        amount = QStringLiteral("%1 hr.").arg(size / hour);
    else if (size < week)
        amount = size / day == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(size / day);
    else if (size < month)
        amount = QStringLiteral("%1 wk.").arg(size / week);
    else if (size < year)
        amount = QStringLiteral("%1 mo.").arg(size / month);
    else
        amount = QStringLiteral("%1 yr.").arg(size / year);
    return seconds < 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

QString waiting(int pendingCount)
{
    if (pendingCount <= 0)
        return QStringLiteral("Nothing");
    return QStringLiteral("%1 meeting%2").arg(pendingCount).arg(pendingCount == 1 ? QString() : QStringLiteral("s"));
}

QString failureMessage(const QString &message)
{
    const QString sentence = message.trimmed();
    return sentence.isEmpty() ? QStringLiteral("Something went wrong. Please try again.") : sentence;
}

} // namespace SyncSettingsText

namespace {
SyncSettingsModel::Services &installedSyncServices()
{
    // Holds bare pointers without owning them, so what is installed must outlive the models using
    // it. A later install does not reach models already built.
    static SyncSettingsModel::Services services;
    return services;
}

const QString &enabledKey()
{
    static const QString key = QString::fromLatin1(intelligence::kMeetingSyncEnabledKey);
    return key;
}
} // namespace

void SyncSettingsModel::installServices(Services services)
{
    installedSyncServices() = services;
}

SyncSettingsModel::SyncSettingsModel(QObject *parent)
    : SyncSettingsModel(installedSyncServices().uploader ? *installedSyncServices().uploader
                                                         : intelligence::MeetingSyncUploader::shared(),
                        installedSyncServices().defaults ? *installedSyncServices().defaults
                                                         : platform::UserDefaults::standard(),
                        installedSyncServices().clock, parent)
{ }

SyncSettingsModel::SyncSettingsModel(intelligence::MeetingSyncUploader &uploader, platform::UserDefaults &defaults,
                                     Clock *clock, QObject *parent)
    : QObject(parent)
    , m_uploader(&uploader)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_enabled(defaults.boolValue(enabledKey()))
{
    using intelligence::MeetingSyncUploader;
    // The cached value was read before this connection, so a setting that is already on starts no
    // run at construction.
    connect(&m_defaults, &platform::UserDefaults::changed, this, &SyncSettingsModel::settingChanged);
    for (auto signal : {&MeetingSyncUploader::pendingCountChanged, &MeetingSyncUploader::lastSuccessAtChanged,
                        &MeetingSyncUploader::lastErrorChanged})
        connect(&uploader, signal, this, &SyncSettingsModel::statusChanged);
    // Both busy() and statusText() read isSyncing(), so one change has to notify both.
    connect(&uploader, &MeetingSyncUploader::isSyncingChanged, this, [this] {
        emit busyChanged();
        emit statusChanged();
    });
}

bool SyncSettingsModel::syncEnabled() const
{
    return m_enabled;
}

void SyncSettingsModel::setSyncEnabled(bool on)
{
    // Compares with the store; the cached m_enabled is left to settingChanged, which must still
    // see the difference to announce it.
    if (m_defaults.boolValue(enabledKey()) == on)
        return;
    m_defaults.set(enabledKey(), on);
}

void SyncSettingsModel::settingChanged(const QString &key)
{
    if (key != enabledKey())
        return;
    const bool on = m_defaults.boolValue(enabledKey());
    // A notification that leaves the value as it was must not start another run.
    if (on == m_enabled)
        return;
    m_enabled = on;
    emit syncEnabledChanged();
    if (on)
        syncNow();
}

bool SyncSettingsModel::busy() const
{
    return m_syncingManually || (m_uploader && m_uploader->isSyncing());
}

QString SyncSettingsModel::statusText() const
{
    if (!m_uploader)
        return {};
    return SyncSettingsText::status(m_uploader->isSyncing(), m_uploader->lastError().has_value(),
                                    m_uploader->pendingCount());
}

QString SyncSettingsModel::lastSyncedText() const
{
    if (!m_uploader)
        return {};
    const Clock &clock = m_clock ? *m_clock : Clock::shared();
    return SyncSettingsText::lastSynced(m_uploader->state().lastSuccessAt, clock.now());
}

QString SyncSettingsModel::waitingText() const
{
    return SyncSettingsText::waiting(m_uploader ? m_uploader->pendingCount() : 0);
}

bool SyncSettingsModel::hasFailure() const
{
    return m_uploader && m_uploader->lastError().has_value();
}

QString SyncSettingsModel::failureMessage() const
{
    // This check is what makes dereferencing the optional error below valid.
    if (!hasFailure())
        return {};
    return SyncSettingsText::failureMessage(m_uploader->lastError()->message);
}

void SyncSettingsModel::appear()
{
    if (m_uploader)
        m_uploader->refreshPendingCount();
}

void SyncSettingsModel::syncNow()
{
    if (!m_uploader)
        return;
    // Set before the call, so that a callback arriving before syncNow returns still leaves the
    // flag cleared.
    m_syncingManually = true;
    emit busyChanged();
    // The model may be destroyed before the run ends; the guarded pointer then reads null and the
    // callback leaves without touching it.
    QPointer<SyncSettingsModel> self(this);
    m_uploader->syncNow([self](bool ok) {
        if (!self)
            return;
        if (!ok)
            qCDebug(lcSyncPane, "the upload run asked for did not complete");
        self->m_syncingManually = false;
        emit self->busyChanged();
        // A declined run changes none of the uploader's values; the time
        // since the last success has moved on all the same.
        emit self->statusChanged();
    });
}

} // namespace ph::settings

#include "moc_SyncSettingsModel.cpp"
