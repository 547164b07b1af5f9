#pragma once

// What the tray menu shows and does, over the recorder's services as
// RecorderUi hands them out: the status line, the record button's title and
// colours and its action, the icon's form and badge, the next meeting, what
// matters now and the two recorder switches. Every value is derived again
// whenever one of its sources changes; the services are read through
// RecorderUi::instance() each time, so a later install is followed. The
// menu's work-memory block has its own model (Parleyhound.WorkMemoryUI).

#include "recorder/OrvoUpcomingMonitor.h"
#include "recorderui/OrvoMenuSections.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ph {
class Timer;
}

namespace ph::recorderui {

class OrvoMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString recordTitle READ recordTitle NOTIFY changed)
    Q_PROPERTY(QColor recordTextColor READ recordTextColor NOTIFY changed)
    Q_PROPERTY(QColor recordFillColor READ recordFillColor NOTIFY changed)
    Q_PROPERTY(bool showsBadge READ showsBadge NOTIFY changed)
    Q_PROPERTY(bool showsRecordingDot READ showsRecordingDot NOTIFY changed)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY changed)
    Q_PROPERTY(ph::recorderui::OrvoAideItemsModel *ranked READ ranked CONSTANT)
    Q_PROPERTY(ph::recorderui::OrvoNextMeetingModel *nextMeeting READ nextMeeting CONSTANT)
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart NOTIFY switchesChanged)
    Q_PROPERTY(bool hideFromShare READ hideFromShare WRITE setHideFromShare NOTIFY switchesChanged)
    // The speech model's failed download, shown with Retry; empty otherwise.
    Q_PROPERTY(QString modelError READ modelError NOTIFY changed)
public:
    static constexpr std::chrono::seconds kBadgeWindow {900};
    static inline const QString kAutoStartKey = QStringLiteral("orvoAutoStart");
    static inline const QString kHideFromShareKey = QStringLiteral("orvoHideFromShare");

    // The record button in one state.
    struct RecordButton
    {
        QString title;
        QColor text;
        QColor fill;
        friend bool operator==(const RecordButton &, const RecordButton &) = default;
    };

    // "Local meeting transcription" while idle; "Waiting for the call · tiny.en"
    // while a recording waits for speech; "Recording · 12:05 · tiny.en".
    // While the speech model downloads, `download` ("Downloading the speech
    // model — 37 %") stands for the idle line and for the model's name;
    // without a model (an empty `activeModel`) no name follows. While kept
    // recordings are transcribed, `kept` ("Transcribing the kept recording")
    // stands for the idle line before all else.
    static QString statusLineFor(bool running, bool awaitingSpeech, qint64 elapsedSeconds, const QString &activeModel,
                                 const QString &download = {}, const QString &kept = {});
    // "base.en" or "tiny.en" for those models; empty for any other name.
    static QString modelNameFor(const QString &activeModel);
    // Stop while running; Record for a fully signed-in user; else Sign in to record.
    static RecordButton recordButtonFor(bool running, bool fullySignedIn);
    // While idle: the nudged meeting starts within 900 s, or something is owed.
    static bool badgeFor(bool running, const std::optional<recorder::OrvoNudge> &nudge, bool hasRanked,
                         const QDateTime &now);
    // The red dot (and the elapsed time) once a recording counts.
    static bool recordingDotFor(bool running, bool awaitingSpeech) { return running && !awaitingSpeech; }

    explicit OrvoMenuModel(QObject *parent = nullptr);
    ~OrvoMenuModel() override;

    bool running() const;
    QString statusLine() const { return m_statusLine; }
    QString recordTitle() const { return m_record.title; }
    QColor recordTextColor() const { return m_record.text; }
    QColor recordFillColor() const { return m_record.fill; }
    bool showsBadge() const { return m_badge; }
    bool showsRecordingDot() const { return m_recordingDot; }
    QString toolTip() const;
    QString modelError() const { return m_modelError; }
    OrvoAideItemsModel *ranked() const { return m_ranked.get(); }
    OrvoNextMeetingModel *nextMeeting() const { return m_nextMeeting.get(); }
    bool autoStart() const;
    void setAutoStart(bool on);
    bool hideFromShare() const;
    void setHideFromShare(bool on);

    // The record button: stops a running recording; otherwise records through
    // the widget's own record action (which refuses during a live-coached
    // call and reports why), or asks for the sign-in.
    Q_INVOKABLE void recordOrStop();
    // Opens the stored meetings in the main window.
    Q_INVOKABLE void openMeetings();
    // Reads every source again (the menu is about to show).
    Q_INVOKABLE void refresh();
    // Tries the speech model's download again.
    Q_INVOKABLE void retryModel();

signals:
    void changed();
    void switchesChanged();

private:
    void follow();
    void scheduleTick(const QDateTime &now, const std::optional<recorder::OrvoNudge> &nudge);

    std::unique_ptr<OrvoAideItemsModel> m_ranked;
    std::unique_ptr<OrvoNextMeetingModel> m_nextMeeting;
    QList<QMetaObject::Connection> m_links;
    std::unique_ptr<Timer> m_tick;
    QString m_statusLine;
    QString m_modelError;
    RecordButton m_record;
    bool m_badge = false;
    bool m_recordingDot = false;
};

} // namespace ph::recorderui
