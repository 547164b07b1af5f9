#pragma once

// The "Meeting sync" settings pane's model, over the application's meeting
// uploader: the switch (the setting "meetingSyncEnabled", which every upload
// run reads first), what the uploader has done so far, its last failure and
// the upload run the user asks for. Turning the switch on asks for a run at
// once; turning it off deletes nothing. Main thread only.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph {
class Clock;
}
namespace ph::platform {
class UserDefaults;
}
namespace ph::intelligence {
class MeetingSyncUploader;
}

namespace ph::settings {

namespace SyncSettingsText {

// The "Status" line: "Syncing" while a run uploads, "Last attempt failed"
// while the last run's failure stands, "Waiting" while meetings wait (after a
// run that was declined, say), else "Up to date".
QString status(bool syncing, bool failed, int pendingCount);
// "Never", else the time since the last success in short units ("now",
// "5 sec. ago", "3 min. ago", "2 hr. ago", "1 day ago", "2 wk. ago",
// "4 mo. ago", "1 yr. ago"; "in 2 min." for a time ahead of the clock).
QString lastSynced(const std::optional<QDateTime> &at, const QDateTime &now);
// "Nothing", "1 meeting", "2 meetings".
QString waiting(int pendingCount);
// The failure's own sentence, or a general one when it has none.
QString failureMessage(const QString &message);

} // namespace SyncSettingsText

class SyncSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool syncEnabled READ syncEnabled WRITE setSyncEnabled NOTIFY syncEnabledChanged)
    // A run asked for here is awaited, or the uploader is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool isSyncingManually READ isSyncingManually NOTIFY busyChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString lastSyncedText READ lastSyncedText NOTIFY statusChanged)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY statusChanged)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY statusChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY statusChanged)
public:
    // What a model made by QML works with; unset: the application's uploader,
    // the standard settings and the shared clock. Tests install their own.
    struct Services
    {
        intelligence::MeetingSyncUploader *uploader = nullptr;
        platform::UserDefaults *defaults = nullptr;
        Clock *clock = nullptr;
    };
    static void installServices(Services services);

    explicit SyncSettingsModel(QObject *parent = nullptr);
    SyncSettingsModel(intelligence::MeetingSyncUploader &uploader, platform::UserDefaults &defaults,
                      Clock *clock = nullptr, QObject *parent = nullptr);

    bool syncEnabled() const;
    // Writes the setting; the change (from here or elsewhere) to on asks for a run.
    void setSyncEnabled(bool on);
    bool busy() const;
    bool isSyncingManually() const { return m_syncingManually; }
    QString statusText() const;
    QString lastSyncedText() const;
    QString waitingText() const;
    bool hasFailure() const;
    QString failureMessage() const;

    // The pane came on screen: the meetings waiting are counted again
    // (nothing is uploaded).
    Q_INVOKABLE void appear();
    // One upload run ("Sync now", "Try again"). It finishes even when the
    // pane has gone meanwhile.
    Q_INVOKABLE void syncNow();

signals:
    void syncEnabledChanged();
    void busyChanged();
    void statusChanged();

private:
    void settingChanged(const QString &key);

    QPointer<intelligence::MeetingSyncUploader> m_uploader;
    platform::UserDefaults &m_defaults;
    Clock *m_clock; // none: the shared clock at each use
    bool m_enabled = false;
    bool m_syncingManually = false;
};

} // namespace ph::settings
