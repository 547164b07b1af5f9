#include "widget/CalendarViewModel.h"

#include "core/Clock.h"
#include "records/CallPrepEndpoints.h"
#include "records/PrepareFromMeeting.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCalendarModel, "com.Tarnwick.Mirel.widget.CalendarViewModel", QtInfoMsg)

namespace ph::widget {

CalendarViewModel::CalendarViewModel(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_watch(m_clock.createTimer())
    , m_selectedDate(m_clock.now())
{
    m_watch->setSingleShot(true);
    connect(m_watch.get(), &Timer::timeout, this, &CalendarViewModel::applyIntegrationState);
}

CalendarViewModel::~CalendarViewModel() = default;

void CalendarViewModel::setEvents(const QList<records::CalendarEvent> &events)
{
    m_events = events;
    emit eventsChanged();
}

void CalendarViewModel::prepareNow(const records::CalendarEvent &event, bool force)
{
    if (!m_client) {
        emit prepareFailed(event.event_id, tr("Sign in to prepare this meeting."));
        return;
    }
    if (m_preparing.contains(event.event_id) && !force)
        return;
    m_preparing.insert(event.event_id);
    emit preparingMeetingIdsChanged();
    const QString eventId = event.event_id;
    m_client->request<records::PrepareFromMeetingResponse>(
        records::CallPrepEndpoints::prepareFromMeeting({event, force}), this,
        [this, eventId](const APIResult<records::PrepareFromMeetingResponse> &result) {
            m_preparing.remove(eventId);
            emit preparingMeetingIdsChanged();
            if (!result) {
                qCWarning(lcCalendarModel) << "Preparing a meeting failed:" << result.error().description();
                emit prepareFailed(eventId, result.error().description());
                return;
            }
            const auto &reply = result.value();
            for (records::CalendarEvent &stored : m_events) {
                if (stored.event_id != eventId)
                    continue;
                stored.parley_hound_call = records::ParleyhoundCallEnvelope {reply.callId, reply.callPreparationStatus,
                                                                             reply.pleaseWaitLock};
            }
            emit eventsChanged();
        });
}

void CalendarViewModel::configure(const NetworkClient &client, integrations::IntegrationManager *manager)
{
    m_client = client;
    if (m_manager != manager) {
        m_manager = manager;
        emit integrationManagerChanged();
    }
    m_watching = true;
    m_watch->stop();
    applyIntegrationState();
}

void CalendarViewModel::reconfigure(integrations::IntegrationManager *manager, const NetworkClient &client)
{
    m_client = client;
    if (m_manager != manager) {
        m_manager = manager;
        emit integrationManagerChanged();
    }
}

bool CalendarViewModel::isWatching() const
{
    return m_watching;
}

void CalendarViewModel::scheduleWatch()
{
    if (m_watching)
        m_watch->start(kStatusWatch);
}

void CalendarViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

// One pass of the watch: copies the manager's linked calendar once it has
// read its statuses, and loads the days when a calendar became linked. The
// next pass is 2 s after this one ended.
void CalendarViewModel::applyIntegrationState()
{
    if (!m_manager || !m_manager->hasLoadedStatuses())
        return scheduleWatch();
    const std::optional<integrations::CalendarProvider> provider = m_manager->connectedCalendarProvider();
    const bool connected = provider.has_value();
    if (connected == m_connected && provider == m_provider) {
        if (m_checkingStatus) {
            m_checkingStatus = false;
            if (connected)
                return loadEvents([this] { scheduleWatch(); });
        }
        return scheduleWatch();
    }
    const bool wasConnected = m_connected;
    m_connected = connected;
    m_provider = provider;
    m_checkingStatus = false;
    emit connectedProviderChanged();
    if (connected && !wasConnected) {
        qCInfo(lcCalendarModel, "Calendar status changed: connected (%s)",
               qUtf8Printable(integrations::displayName(*provider)));
        return loadEvents([this] { scheduleWatch(); });
    }
    if (!connected && wasConnected) {
        qCInfo(lcCalendarModel, "Calendar status changed: disconnected");
        m_loadedDay.reset();
        setEvents({});
    }
    scheduleWatch();
}

void CalendarViewModel::loadEvents(std::function<void()> done)
{
    if (!m_client) {
        if (done)
            done();
        return;
    }
    m_loading = true;
    const QDate day = m_selectedDate.toLocalTime().date();
    const int serial = ++m_loadSerial;

    struct Fetch
    {
        std::optional<APIResult<records::UpcomingEventsResponse>> days[2];
        int pending = 2;
    };
    auto fetch = std::make_shared<Fetch>();
    auto finish = [this, fetch, day, serial, done] {
        m_loading = false;
        if (serial != m_loadSerial || day != m_selectedDate.toLocalTime().date()) {
            if (done)
                done();
            return;
        }
        for (const auto &reply : fetch->days) {
            if (!*reply) {
                qCCritical(lcCalendarModel, "Failed to fetch events (transport): %s",
                           qUtf8Printable(reply->error().description()));
                if (m_loadedDay != day) {
                    m_loadedDay.reset();
                    setEvents({});
                }
                setErrorMessage(QStringLiteral("Couldn't refresh meetings. Check your connection."));
                if (done)
                    done();
                return;
            }
        }
        QList<records::CalendarEvent> merged;
        QSet<QString> seen;
        for (const auto &reply : fetch->days) {
            for (const auto *list : {&reply->value().google_meetings, &reply->value().outlook_meetings}) {
                for (const records::CalendarEvent &event : *list) {
                    if (seen.contains(event.event_id))
                        continue;
                    seen.insert(event.event_id);
                    merged.append(event);
                }
            }
        }
        std::stable_sort(merged.begin(), merged.end(),
                         [](const records::CalendarEvent &a, const records::CalendarEvent &b) {
                             const auto startA = records::CalendarEvent::parseDate(a.start_time);
                             const auto startB = records::CalendarEvent::parseDate(b.start_time);
                             if (!startA || !startB)
                                 return startA.has_value() && !startB.has_value();
                             return *startA < *startB;
                         });
        qCInfo(lcCalendarModel, "Two-day fetch merged %lld event(s)", static_cast<long long>(merged.size()));
        m_loadedDay = day;
        setEvents(merged);
        setErrorMessage(std::nullopt);
        if (done)
            done();
    };
    for (int i = 0; i < 2; ++i) {
        const QString text = day.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
        m_client->request<records::UpcomingEventsResponse>(
            records::CallPrepEndpoints::upcomingEvents(text), this,
            [fetch, i, finish](const APIResult<records::UpcomingEventsResponse> &reply) {
                fetch->days[i] = reply;
                if (--fetch->pending == 0)
                    finish();
            });
    }
}

std::optional<records::CalendarEvent> CalendarViewModel::nextEvent(const QList<records::CalendarEvent> &events,
                                                                   const QDateTime &now)
{
    std::optional<records::CalendarEvent> next;
    std::optional<QDateTime> nextStart;
    for (const records::CalendarEvent &event : events) {
        const std::optional<QDateTime> start = records::CalendarEvent::parseDate(event.start_time);
        if (!start || *start <= now)
            continue;
        if (!nextStart || *start < *nextStart) {
            next = event;
            nextStart = start;
        }
    }
    return next;
}

} // namespace ph::widget
