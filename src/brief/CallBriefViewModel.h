#pragma once

// The pre-call brief of one backend call: loads it, shows what the backend
// prepared, and fetches it again every 12 seconds (on ph::Clock) while the
// backend is still preparing, until it is ready or has failed, or its status
// has not moved for as long as the calendar counts a preparation stalled
// (CalendarViewModel::kPrepStall): the screen then says so and offers to load
// again. A new call id starts afresh, as a new screen would. Main thread only.

#include "brief/RowsModel.h"
#include "dashboard/DashboardState.h"
#include "records/CallBrief.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace ph {
class AuthManager;
class Clock;
class Timer;
} // namespace ph
namespace ph::records {
class CallPrepService;
}

namespace ph::brief {

class CallBriefViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The signed-in session (AuthManager) the screen's client is built on.
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY sessionChanged)
    // The call whose brief is shown (a whole number), or nothing.
    Q_PROPERTY(QVariant callId READ callIdValue WRITE setCallIdValue NOTIFY callIdChanged)
    // "empty", "loading", "error" or "brief": what the screen shows.
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool isPolling READ isPolling NOTIFY pollingChanged)
    // The brief's texts and flags as the screen draws them (see view()).
    Q_PROPERTY(QVariantMap view READ view NOTIFY briefChanged)
    // Why "Join Live Coach" did not start the call; empty otherwise.
    Q_PROPERTY(QString joinError READ joinError NOTIFY joinErrorChanged)
    Q_PROPERTY(ph::brief::RowsModel *attendees READ attendees CONSTANT)
    Q_PROPERTY(ph::brief::RowsModel *painPoints READ painPoints CONSTANT)
    Q_PROPERTY(ph::brief::RowsModel *focusAreas READ focusAreas CONSTANT)
    Q_PROPERTY(ph::brief::RowsModel *questions READ questions CONSTANT)
    Q_PROPERTY(ph::brief::RowsModel *sources READ sources CONSTANT)
public:
    static constexpr std::chrono::seconds kPollPause {12};
    static constexpr int kShownAttendees = 6;

    // `clock`: Clock::shared() unless given.
    explicit CallBriefViewModel(QObject *parent = nullptr);
    explicit CallBriefViewModel(Clock *clock, QObject *parent = nullptr);
    ~CallBriefViewModel() override;

    QObject *session() const;
    void setSession(QObject *session);
    std::optional<qint64> callId() const { return m_callId; }
    // A new id drops everything of the old one and loads the new brief.
    void setCallId(std::optional<qint64> id);

    QString state() const;
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    bool isPolling() const;
    const std::optional<records::CallBriefResponse> &brief() const { return m_brief; }
    QVariantMap view() const { return m_view; }
    QString joinError() const { return m_joinError; }
    RowsModel *attendees() const { return m_attendees; }
    RowsModel *painPoints() const { return m_painPoints; }
    RowsModel *focusAreas() const { return m_focusAreas; }
    RowsModel *questions() const { return m_questions; }
    RowsModel *sources() const { return m_sources; }

    // Fetches the brief once (the spinner only while no brief is held), then
    // starts or stops the poll by what it holds. Nothing without a session.
    // A stalled preparation is watched afresh (its retry).
    Q_INVOKABLE void load();
    // "Join Live Coach": a ready brief's call goes to the live coach; when it
    // starts, closeRequested; when refused, joinError says why.
    Q_INVOKABLE void joinLiveCoach();
    // "Reconnect Integration": the settings page's integrations, brief closed.
    Q_INVOKABLE void reconnectIntegration(ph::dashboard::DashboardState *state);
    // "Copy opener": the opener's first line onto the clipboard as it stands.
    Q_INVOKABLE void copyOpener();
    // Opens the join link or the website; anything but http(s) opens nothing.
    Q_INVOKABLE bool openLink(const QString &address);

signals:
    void sessionChanged();
    void callIdChanged();
    void stateChanged();
    void pollingChanged();
    void briefChanged();
    void joinErrorChanged();
    void closeRequested();

private:
    QVariant callIdValue() const;
    void setCallIdValue(const QVariant &value);
    void setBrief(const records::CallBriefResponse &brief);
    void setLoading(bool loading);
    void setError(const QString &error);
    void startPolling();
    void stopPolling();
    void pollOnce();
    // Ends the poll, and tells it, when the status has not moved for long.
    bool stopIfStalled();
    void rebuildView();

    Clock &m_clock;
    QPointer<AuthManager> m_session;
    std::unique_ptr<records::CallPrepService> m_service;
    std::optional<qint64> m_callId;
    std::optional<records::CallBriefResponse> m_brief;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_joinError;
    std::unique_ptr<Timer> m_poll;
    bool m_polling = false;
    // When the preparation's status last moved (on m_clock), and whether it
    // has stood still too long since.
    std::chrono::milliseconds m_statusSince {0};
    bool m_stalled = false;
    // Raised by every new call id: replies for an older one are dropped.
    quint64 m_generation = 0;
    QVariantMap m_view;
    QByteArray m_shownSources;
    RowsModel *m_attendees;
    RowsModel *m_painPoints;
    RowsModel *m_focusAreas;
    RowsModel *m_questions;
    RowsModel *m_sources;
};

} // namespace ph::brief
