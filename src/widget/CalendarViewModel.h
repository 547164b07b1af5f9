#pragma once

// The day's calendar events as the live coach matches them against a meeting
// prediction, and the preparation of one of them ("prepare-from-meeting").
// Once configured with a REST client and an integration manager it also
// knows which calendar is linked (read from the manager every 2 s) and holds
// the events of the selected day and the day after. Main thread only; the
// watch runs on ph::Clock.

#include "core/NetworkClient.h"
#include "integrations/IntegrationManager.h"
#include "records/CalendarEvent.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::widget {

class CalendarViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kStatusWatch {2};

    // `clock`: Clock::shared() unless given.
    explicit CalendarViewModel(Clock *clock = nullptr, QObject *parent = nullptr);
    ~CalendarViewModel() override;

    const QList<records::CalendarEvent> &events() const { return m_events; }
    void setEvents(const QList<records::CalendarEvent> &events);
    const QSet<QString> &preparingMeetingIds() const { return m_preparing; }
    void setNetworkClient(const std::optional<NetworkClient> &client) { m_client = client; }

    // Asks the backend to prepare the event's call; the reply's call record
    // replaces the event's envelope. It does not start the call.
    void prepareNow(const records::CalendarEvent &event, bool force);

    // First set-up: the client the day loads use, the integration manager the
    // watch reads, and the start of the 2 s status watch.
    void configure(const NetworkClient &client, integrations::IntegrationManager *manager);
    // Later set-ups: another manager and client; a running watch goes on.
    void reconfigure(integrations::IntegrationManager *manager, const NetworkClient &client);
    integrations::IntegrationManager *integrationManager() const { return m_manager; }
    bool isWatching() const;

    // The linked calendar, as the watch last applied it.
    const std::optional<integrations::CalendarProvider> &connectedProvider() const { return m_provider; }
    bool isCheckingStatus() const { return m_checkingStatus; }
    bool isLoading() const { return m_loading; }
    // The sentence to show; the calendar step may set its own.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString> &message);
    // Any instant of the day shown (now when created).
    const QDateTime &selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &date) { m_selectedDate = date; }

    // Loads the selected day and the day after (two requests at once) into
    // `events`, each event once, by start time; `done` runs when it ended.
    // Does nothing before configure.
    void loadEvents(std::function<void()> done = {});

    // The earliest event of `events` that starts strictly after `now`
    // (events whose start does not parse are skipped; equal starts keep
    // their order).
    static std::optional<records::CalendarEvent> nextEvent(const QList<records::CalendarEvent> &events,
                                                           const QDateTime &now);

signals:
    void eventsChanged();
    void preparingMeetingIdsChanged();
    // The preparation could not be asked for; the sentence says why.
    void prepareFailed(const QString &eventId, const QString &message);
    void connectedProviderChanged();
    void errorMessageChanged();
    void integrationManagerChanged();

private:
    void applyIntegrationState();
    void scheduleWatch();

    Clock &m_clock;
    QList<records::CalendarEvent> m_events;
    QSet<QString> m_preparing;
    std::optional<NetworkClient> m_client;
    QPointer<integrations::IntegrationManager> m_manager;
    std::unique_ptr<Timer> m_watch;
    bool m_watching = false;
    bool m_applying = false;
    std::optional<integrations::CalendarProvider> m_provider;
    bool m_connected = false;
    bool m_checkingStatus = true;
    bool m_loading = false;
    std::optional<QString> m_errorMessage;
    QDateTime m_selectedDate;
    std::optional<QDate> m_loadedDay;
    int m_loadSerial = 0;
};

} // namespace ph::widget
