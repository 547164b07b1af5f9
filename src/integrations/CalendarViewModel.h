#pragma once

// The day model behind the home panel, the live coach's meeting matching and
// the onboarding's calendar step: whether a calendar is linked (read from the
// integration manager every 2 s), the meetings of the selected day and the
// day after from the backend merged with this computer's calendar, the load
// errors, and the preparation of a meeting with its poll. Main thread only;
// every pause runs on ph::Clock; this computer's calendar is read on a pool
// thread.

#include "core/NetworkClient.h"
#include "integrations/CalendarService.h"
#include "integrations/IntegrationManager.h"
#include "records/BackendServices.h"
#include "records/CalendarEvent.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::meetings {
class OrvoCalendarService;
}
namespace ph::platform::calendar {
struct Unshown;
}

namespace ph::integrations {

class CalendarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isCalendarConnected READ isCalendarConnected NOTIFY connectedProviderChanged)
    Q_PROPERTY(bool isCheckingStatus READ isCheckingStatus NOTIFY checkingStatusChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorMessageChanged)
    Q_PROPERTY(QStringList sourceErrors READ sourceErrors NOTIFY sourceErrorsChanged)
    Q_PROPERTY(QStringList localCalendarNotices READ localCalendarNotices NOTIFY localCalendarNoticesChanged)
    Q_PROPERTY(bool hasLocalCalendar READ hasLocalCalendar NOTIFY localCalendarChanged)
    Q_PROPERTY(
        bool showProviderPicker READ showProviderPicker WRITE setShowProviderPicker NOTIFY showProviderPickerChanged)
    Q_PROPERTY(QString prepErrorText READ prepErrorText NOTIFY prepErrorChanged)
public:
    static constexpr std::chrono::seconds kStatusWatch {2};
    // While a listed meeting is being prepared, the day is read this often.
    static constexpr std::chrono::seconds kPrepPoll {12};
    // A preparation whose status has not moved for so long has stalled: it
    // is told as such, with its retry, and the poll no longer waits for it.
    static constexpr std::chrono::minutes kPrepStall {10};
    // After the backend's rate-limit answer a meeting waits this long.
    static constexpr std::chrono::seconds kPrepLock {60};

    // `clock`: Clock::shared() unless given.
    explicit CalendarViewModel(Clock *clock = nullptr, QObject *parent = nullptr);
    ~CalendarViewModel() override;

    // This computer's calendar (the shared service unless set; none reads
    // nothing). Set before the first load.
    void setLocalCalendar(const meetings::OrvoCalendarService *calendar) { m_localCalendar = calendar; }

    const QList<records::CalendarEvent> &events() const { return m_events; }
    void setEvents(const QList<records::CalendarEvent> &events);
    const QSet<QString> &preparingMeetingIds() const { return m_preparing; }
    // Listed meetings whose preparation is under way but has not moved for
    // kPrepStall; a new request for one takes it off.
    const QSet<QString> &stalledMeetingIds() const { return m_stalled; }
    // The client of preparation requests alone (the live coach's, before
    // the shell configures the day).
    void setNetworkClient(const std::optional<NetworkClient> &client);

    // First set-up: the day loader and the preparation service on `client`,
    // the integration manager the watch reads, and the start of the 2 s
    // status watch.
    void configure(const NetworkClient &client, IntegrationManager *manager);
    // Later set-ups: another manager and client; a running watch goes on, a
    // running preparation poll stops.
    void reconfigure(IntegrationManager *manager, const NetworkClient &client);
    IntegrationManager *integrationManager() const { return m_manager; }
    bool isWatching() const { return m_watching; }

    // The linked calendar, as the watch last applied it.
    bool isCalendarConnected() const { return m_connected; }
    const std::optional<CalendarProvider> &connectedProvider() const { return m_provider; }
    bool isCheckingStatus() const { return m_checkingStatus; }
    bool isLoading() const { return m_loading; }
    // The sentence to show; the calendar step may set its own.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    void setErrorMessage(const std::optional<QString> &message);
    // One line per calendar source that reported an error in the last load
    // ("Google Calendar: ...").
    const QStringList &sourceErrors() const { return m_sourceErrors; }
    // One sentence per calendar file of this computer that the last read of
    // it could not show whole: a file still being read, a file set aside
    // (with the reason), a series cut short.
    const QStringList &localCalendarNotices() const { return m_localCalendarNotices; }
    // Those of localCalendarNotices that tell of a file still being read:
    // nothing failed.
    const QStringList &localCalendarReadingNotices() const { return m_localCalendarReadingNotices; }
    // The last read of this computer's calendar found one to read (whether
    // or not it had meetings in the two days).
    bool hasLocalCalendar() const { return m_hasLocalCalendar; }
    // Whether this computer's calendar has answered whole: its last read
    // found no file still being read (always, without one). Until it has,
    // no one knows that the calendar is missing or has nothing in the days;
    // the reading's end reads the days again.
    bool hasLocalCalendarAnswered() const { return !m_localCalendar || m_localCalendarAnswered; }
    // The last read of this computer's calendar set a file aside: its
    // meetings are missing, not absent (localCalendarNotices says why).
    bool hasLocalCalendarFailed() const { return m_localCalendarFailed; }
    // Developer previews: shows this state as it stands, with no status
    // check or load of its own (the model keeps it until it loads itself).
    struct FixtureState
    {
        bool connected = false;
        std::optional<CalendarProvider> provider;
        QList<records::CalendarEvent> events;
        std::optional<QString> errorMessage;
        QStringList sourceErrors;
    };
    void showFixture(const FixtureState &state);
    // The day whose backend meetings `events` holds.
    const std::optional<QDateTime> &loadedDay() const { return m_loadedDay; }
    // Any instant of the day shown (now when created).
    const QDateTime &selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &date);
    // The home panel's calendar picker; the model only keeps it.
    bool showProviderPicker() const { return m_showProviderPicker; }
    void setShowProviderPicker(bool show);

    // Loads the selected day and the day after (two requests at once) with
    // this computer's meetings of those days that the backend did not list,
    // each event once, by start time; `done` runs when it ended. Does
    // nothing before configure.
    void loadEvents(std::function<void()> done = {});
    // After midnight: selects today and loads it. Nothing on the same day.
    void rollToToday();
    // A calendar's OAuth redirect: its code goes to the integration
    // manager's pending flow, which exchanges it only for the flow it
    // started (same `state`, once). A redirect without a code says so.
    void handleOAuthCallback(const QUrl &url, std::function<void()> done = {});

    // Preparation of a meeting: asks the backend to prepare the event's call
    // (`force` prepares again). Refused, with `prepError`, for an event
    // without a readable start and during the minute after a rate-limit
    // answer; a meeting already being prepared is not asked for twice.
    void prepareNow(const records::CalendarEvent &event, bool force);
    const std::optional<QString> &prepError() const { return m_prepError; }
    QString prepErrorText() const { return m_prepError.value_or(QString()); }
    const QHash<QString, QDateTime> &prepLockedUntil() const { return m_prepLockedUntil; }
    bool isPrepPolling() const { return m_prepPolling; }
    // Ends a running preparation poll (the session ended; a new set-up).
    void stopPrepPolling();
    // A prepared meeting's live call: asks for it (startCallRequested) when
    // the backend reports the preparation complete; otherwise only logs.
    void startCall(const records::CalendarEvent &event);

    // The earliest event of `events` that starts strictly after `now`
    // (events whose start does not parse are skipped; equal starts keep
    // their order).
    static std::optional<records::CalendarEvent> nextEvent(const QList<records::CalendarEvent> &events,
                                                           const QDateTime &now);
    // The list order: by start, a start that does not parse last; equal
    // starts keep their order.
    static void sortByStart(QList<records::CalendarEvent> &events);

signals:
    void eventsChanged();
    void preparingMeetingIdsChanged();
    void stalledMeetingIdsChanged();
    // The preparation could not be asked for; the sentence says why.
    void prepareFailed(const QString &eventId, const QString &message);
    void connectedProviderChanged();
    void checkingStatusChanged();
    void loadingChanged();
    void errorMessageChanged();
    void sourceErrorsChanged();
    void localCalendarNoticesChanged();
    // hasLocalCalendar, hasLocalCalendarAnswered or hasLocalCalendarFailed.
    void localCalendarChanged();
    void selectedDateChanged();
    void showProviderPickerChanged();
    void prepErrorChanged();
    void integrationManagerChanged();
    // The window manager starts the prepared call.
    void startCallRequested(qint64 callId, const QString &title);

private:
    struct DayFetch
    {
        QList<records::CalendarEvent> events; // the backend's, once each, by start
        QList<records::UpcomingEventsResponse> responses; // the day, then the next
        QList<records::CalendarEvent> local; // this computer's of the two days
    };
    using FetchDone = std::function<void(const Expected<DayFetch, APIError> &)>;

    void applyIntegrationState();
    void scheduleWatch();
    void fetchEvents(const QDateTime &day, FetchDone done);
    void readLocalEvents(const QDateTime &day, std::function<void(QList<records::CalendarEvent>)> done);
    QList<records::CalendarEvent> mergeLocalEvents(const QList<records::CalendarEvent> &events,
                                                   const QList<records::CalendarEvent> &local) const;
    void applySourceErrors(const QList<records::UpcomingEventsResponse> &responses);
    // A fetched listing of the selected `day`, sent as listing number
    // `listing`: shown unless a later one already is.
    void applyListing(const DayFetch &fetched, const QDateTime &day, quint64 listing);
    void applyPrepReplies(QList<records::CalendarEvent> &events, quint64 listing);
    void trackPreparations();
    void showLocalOnly(std::function<void()> done);
    void readLocalAgain();
    void setLoading(bool loading);
    void setSourceErrors(const QStringList &lines);
    void setLocalCalendarNotices(const platform::calendar::Unshown &unshown);
    void setLocalCalendarState(bool readable, const platform::calendar::Unshown &unshown);
    void setPrepError(const std::optional<QString> &error);
    void finishPreparing(const QString &eventId);
    void startPrepPollingIfNeeded();
    void pollPreparations();
    bool isSelectedDay(const QDateTime &day) const;
    bool hasMeetingInPreparation() const;

    Clock &m_clock;
    const meetings::OrvoCalendarService *m_localCalendar = nullptr;
    QList<records::CalendarEvent> m_events;
    QSet<QString> m_preparing;
    std::optional<CalendarService> m_service;
    std::optional<records::CallPrepService> m_prepService;
    QPointer<IntegrationManager> m_manager;
    std::unique_ptr<Timer> m_watch;
    bool m_watching = false;
    std::optional<CalendarProvider> m_provider;
    bool m_connected = false;
    bool m_checkingStatus = true;
    bool m_loading = false;
    bool m_showProviderPicker = false;
    std::optional<QString> m_errorMessage;
    QStringList m_sourceErrors;
    QStringList m_localCalendarNotices;
    QStringList m_localCalendarReadingNotices;
    bool m_hasLocalCalendar = false;
    bool m_localCalendarAnswered = false;
    bool m_localCalendarFailed = false;
    QDateTime m_selectedDate;
    std::optional<QDateTime> m_loadedDay;

    // Every listing of the day (a load's or a poll's) is numbered when it is
    // sent; one sent before the listing shown is dropped when it comes.
    quint64 m_listingsSent = 0;
    quint64 m_listingShown = 0;

    std::optional<QString> m_prepError;
    QHash<QString, QDateTime> m_prepLockedUntil;
    std::unique_ptr<Timer> m_prepPause;
    bool m_prepPolling = false;
    // Each poll (and each set-up) is numbered; replies of an older one are dropped.
    int m_prepRun = 0;
    // What the backend answered to a meeting's preparation request, and the
    // number of the first listing sent after that answer. It stands against
    // listings sent before it and listings behind it (without the call, or
    // with the same call at an earlier stage), until a listing catches up.
    struct PrepReply
    {
        records::ParleyhoundCallEnvelope call;
        quint64 firstLaterListing = 0;
    };
    QHash<QString, PrepReply> m_prepReplies;
    // Each listed meeting in preparation: its call and status, and since
    // when (ph::Clock's elapsed time) they stand so.
    struct PrepProgress
    {
        records::ParleyhoundCallEnvelope call;
        std::chrono::milliseconds since {0};
    };
    QHash<QString, PrepProgress> m_prepProgress;
    QSet<QString> m_stalled;
};

} // namespace ph::integrations
