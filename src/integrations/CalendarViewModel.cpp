/*
 * Keeps the meetings of the selected day and the next, merged from the backend's calendars and
 * this computer's own, and follows the preparations asked for them. A timed pass reads the
 * manager's state and, when it changes, starts a backend load or a local-only read. Backend
 * listings, loaded or polled, go through applyListing, which merges them, lays newer preparation
 * replies over them and publishes the result. Listings are numbered when sent, so a late one can't
 * replace a newer one. A second timer repeats the fetch while a preparation runs. Backend loads
 * need a service from configure() or reconfigure() first.
 */
#include "integrations/CalendarViewModel.h"

#include "core/Clock.h"
#include "integrations/DayPanelSection.h"
#include "meetings/OrvoCalendarService.h"
#include "records/PrepareFromMeeting.h"

#include <QCoreApplication>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>

// The QtInfoMsg threshold keeps the qCDebug lines below (stale replies, ignored taps) out of the
// log unless logging rules turn them on.
Q_LOGGING_CATEGORY(lcCalendarModel, "com.Tarnwick.Mirel.integrations.CalendarViewModel", QtInfoMsg)

namespace ph::integrations {

namespace {

using records::CalendarEvent;

// True only for an event that has a call record, so code that has passed this test may dereference
// parley_hound_call, as trackPreparations does.
bool inProgress(const CalendarEvent &event)
{
    return event.parley_hound_call && records::isPreparationRunning(event.parley_hound_call->status());
}

// How far a preparation has come: context, research, then any end.
int stageOf(const records::ParleyhoundCallEnvelope &call)
{
    // A status that can't be read counts as Failed and so as an end, stage 2. A listing that shows
    // such a call is therefore never taken to be behind a reply.
    switch (call.status().value_or(records::CallPreparationStatus::Failed)) {
    case records::CallPreparationStatus::PreparingContext: return 0;
    case records::CallPreparationStatus::ContextAvailable: return 1;
    default: return 2;
    }
}

// Days are compared by local date, not by distance in time: 23:50 and 00:10 are twenty minutes
// apart but fall on different days.
QDate localDay(const QDateTime &instant)
{
    return instant.toLocalTime().date();
}

// This computer's events as the day list holds them. A series repeats its
// UID: occurrences after the first get their start added to stay apart.
QList<CalendarEvent> toCalendarEvents(const QList<platform::calendar::Event> &events)
{
    // Drops events that can't be listed: without an identifier they can't be told apart or picked
    // out by mergeLocalEvents, and without a valid start they have no place in a day.
    QList<CalendarEvent> converted;
    QSet<QString> ids;
    for (const platform::calendar::Event &event : events) {
        if (event.identifier.isEmpty() || !event.start.isValid())
            continue;
        CalendarEvent made;
        made.event_id = event.identifier;
        // With three occurrences of "standup", the first keeps "standup" and the others become
        // "standup@" plus their own UTC start. Which one keeps the bare id depends on the order of
        // the incoming list.
        if (ids.contains(made.event_id))
            made.event_id += u'@' + event.start.toUTC().toString(Qt::ISODate);
        ids.insert(made.event_id);
        made.title = event.title.value_or(QString());
        made.start_time = event.start.toUTC().toString(Qt::ISODate);
        if (event.end.isValid())
            made.end_time = event.end.toUTC().toString(Qt::ISODate);
        made.source = QStringLiteral("local");
        made.location = event.location;
        // An organizer is kept only when an email address can be read from it; a name alone is
        // left out.
        if (event.organizer) {
            const QString email = platform::calendar::emailOf(*event.organizer);
            if (!email.isEmpty())
                made.organizer = records::EventOrganizer {event.organizer->name, email};
        }
        converted.append(made);
    }
    return converted;
}

// Equal lists need no notification; CalendarEvent has no equality of its own.
bool sameEvents(const QList<CalendarEvent> &a, const QList<CalendarEvent> &b)
{
    // The order counts: the same events in another order are a change. Only what toJson() writes
    // takes part, so a field it left out could change without a notification.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).toJson() != b.at(i).toJson())
            return false;
    }
    return true;
}

} // namespace

// Without a clock of the caller's the shared one is used. m_clock has to be initialised before
// both timers and the selected date, which are made from it.
CalendarViewModel::CalendarViewModel(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_localCalendar(&meetings::OrvoCalendarService::shared())
    , m_watch(m_clock.createTimer())
    , m_selectedDate(m_clock.now())
    , m_prepPause(m_clock.createTimer())
{
    // Both timers fire once per start. The next watch pass or poll is arranged only when the
    // current one has ended, so a slow reply can't make runs pile up.
    m_watch->setSingleShot(true);
    connect(m_watch.get(), &Timer::timeout, this, &CalendarViewModel::applyIntegrationState);
    m_prepPause->setSingleShot(true);
    connect(m_prepPause.get(), &Timer::timeout, this, &CalendarViewModel::pollPreparations);
    connect(&meetings::OrvoCalendarService::reads(), &meetings::CalendarReads::calendarRead, this,
            &CalendarViewModel::readLocalAgain);
}

CalendarViewModel::~CalendarViewModel() = default;

// Preparations are tracked before the signal, so a listener that reads the stalled meetings on
// eventsChanged finds them matching the new list. The list is not compared here; callers that
// refresh it check sameEvents first.
void CalendarViewModel::setEvents(const QList<CalendarEvent> &events)
{
    m_events = events;
    trackPreparations();
    emit eventsChanged();
}

// Sets the preparation client only. With it but no m_service, prepareNow can send its request
// while loadEvents returns without fetching. Passing none makes prepareNow answer with its sign-in
// message.
void CalendarViewModel::setNetworkClient(const std::optional<NetworkClient> &client)
{
    if (client)
        m_prepService.emplace(*client);
    else
        m_prepService.reset();
}

// Starts the watch. m_watching is set before the pass runs, because scheduleWatch does nothing
// without it and the watch would end after a single pass. A pass already waiting is stopped, as
// this one takes its place.
void CalendarViewModel::configure(const NetworkClient &client, IntegrationManager *manager)
{
    m_service.emplace(client);
    m_prepService.emplace(client);
    if (m_manager != manager) {
        m_manager = manager;
        emit integrationManagerChanged();
    }
    m_watching = true;
    m_watch->stop();
    applyIntegrationState();
}

// Swaps the clients without running a pass or changing whether the watch is on. Polling stops and
// the kept preparation replies are forgotten first; otherwise a reply from the former client could
// be laid over a listing from the new one.
void CalendarViewModel::reconfigure(IntegrationManager *manager, const NetworkClient &client)
{
    stopPrepPolling();
    m_prepReplies.clear();
    m_service.emplace(client);
    m_prepService.emplace(client);
    if (m_manager != manager) {
        m_manager = manager;
        emit integrationManagerChanged();
    }
}

// Does nothing until configure() has turned the watch on, so loads and local reads may pass it as
// their completion without a check.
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

// Compares instants, so another time on the same day still counts as a change and is signalled.
// Nothing is loaded here: the caller follows with loadEvents(), as rollToToday does.
void CalendarViewModel::setSelectedDate(const QDateTime &date)
{
    if (m_selectedDate == date)
        return;
    m_selectedDate = date;
    emit selectedDateChanged();
}

void CalendarViewModel::setShowProviderPicker(bool show)
{
    if (m_showProviderPicker == show)
        return;
    m_showProviderPicker = show;
    emit showProviderPickerChanged();
}

void CalendarViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CalendarViewModel::setSourceErrors(const QStringList &lines)
{
    if (m_sourceErrors == lines)
        return;
    m_sourceErrors = lines;
    emit sourceErrorsChanged();
}

void CalendarViewModel::setPrepError(const std::optional<QString> &error)
{
    if (m_prepError == error)
        return;
    m_prepError = error;
    emit prepErrorChanged();
}

bool CalendarViewModel::isSelectedDay(const QDateTime &day) const
{
    return localDay(day) == localDay(m_selectedDate);
}

// ---- The integration watch --------------------------------------------------

// One pass: copies the manager's linked calendar once it has read its
// statuses, and loads the days when a calendar became linked. The next pass
// is 2 s after this one ended.
void CalendarViewModel::applyIntegrationState()
{
    // Before the statuses are read, a missing provider doesn't mean that none is linked, so the
    // checking state stays up and only the next pass is arranged.
    if (!m_manager || !m_manager->hasLoadedStatuses())
        return scheduleWatch();
    const std::optional<CalendarProvider> provider = m_manager->connectedCalendarProvider();
    const bool connected = provider.has_value();
    // Nothing changed, which normally means waiting for the next pass. The first answer is the
    // exception: even when it matches the state already held, the list has not been filled for it,
    // so the days are read once.
    if (connected == m_connected && provider == m_provider) {
        if (!m_checkingStatus)
            return scheduleWatch();
        m_checkingStatus = false;
        emit checkingStatusChanged();
        if (connected)
            return loadEvents([this] { scheduleWatch(); });
        return showLocalOnly([this] { scheduleWatch(); });
    }
    // The new state is stored before any signal or load, because listeners read it and
    // showLocalOnly's callback tests m_connected before it touches the list.
    const bool wasConnected = m_connected;
    m_connected = connected;
    m_provider = provider;
    emit connectedProviderChanged();
    if (m_checkingStatus) {
        m_checkingStatus = false;
        emit checkingStatusChanged();
    }
    if (connected && !wasConnected) {
        qCInfo(lcCalendarModel, "Calendar status changed: connected (%s)", qUtf8Printable(displayName(*provider)));
        return loadEvents([this] { scheduleWatch(); });
    }
    if (!connected && wasConnected) {
        qCInfo(lcCalendarModel, "Calendar status changed: disconnected");
        // Its meetings' preparations are no longer followed: a poll would
        // list the unlinked calendar's meetings again.
        stopPrepPolling();
        // Forgetting the loaded day matters when a calendar is linked again: if that first load
        // fails, loadEvents then clears the list instead of keeping it as a good earlier answer.
        m_loadedDay.reset();
        setSourceErrors({});
        return showLocalOnly([this] { scheduleWatch(); });
    }
    scheduleWatch();
}

// Without a linked calendar the list is this computer's meetings alone.
void CalendarViewModel::showLocalOnly(std::function<void()> done)
{
    // The day is fixed when the read starts. If another day is selected or a calendar gets linked
    // meanwhile, the answer leaves the list alone, but done still runs; without that the watch
    // would stop.
    const QDateTime day = m_selectedDate;
    readLocalEvents(day, [this, day, done = std::move(done)](QList<CalendarEvent> local) {
        if (!m_connected && isSelectedDay(day)) {
            sortByStart(local);
            if (!sameEvents(local, m_events))
                setEvents(local);
        }
        if (done)
            done();
    });
}

// A calendar file of this computer's was read: when the day shown was
// answered with a notice (a calendar still being read, among others), it
// is read again.
void CalendarViewModel::readLocalAgain()
{
    // While the status is still being checked there is nothing to repeat: the pass that settles it
    // reads the days itself.
    if (m_localCalendarNotices.isEmpty() || m_checkingStatus)
        return;
    if (m_connected)
        loadEvents();
    else
        showLocalOnly({});
}

// ---- Loading ----------------------------------------------------------------

void CalendarViewModel::showFixture(const FixtureState &state)
{
    // Puts a ready-made state on show through the usual setters, with no fetch. The checking state
    // ends here because no watch pass may come to end it.
    if (m_checkingStatus) {
        m_checkingStatus = false;
        emit checkingStatusChanged();
    }
    if (state.connected != m_connected || state.provider != m_provider) {
        m_connected = state.connected;
        m_provider = state.provider;
        emit connectedProviderChanged();
    }
    setEvents(state.events);
    setErrorMessage(state.errorMessage);
    setSourceErrors(state.sourceErrors);
    // Keeps whether the local calendar is readable. The empty Unshown stands for no file still
    // being read and none set aside, so the calendar counts as answered and not failed.
    setLocalCalendarState(m_hasLocalCalendar, {});
}

void CalendarViewModel::loadEvents(std::function<void()> done)
{
    // done runs even when nothing can be fetched: the watch arranges its next pass in it, and
    // prepareNow releases the meeting in it.
    if (!m_service) {
        if (done)
            done();
        return;
    }
    // The number is taken when the request goes out, not when the answer comes, and polls draw
    // from the same counter. That is what lets applyListing put answers from both in order.
    setLoading(true);
    const QDateTime day = m_selectedDate;
    const quint64 listing = ++m_listingsSent;
    fetchEvents(day, [this, day, listing, done = std::move(done)](const Expected<DayFetch, APIError> &fetched) {
        const bool stale = !isSelectedDay(day);
        if (!fetched) {
            if (!stale) {
                qCCritical(lcCalendarModel, "Failed to fetch events (transport): %s",
                           qUtf8Printable(fetched.error().description()));
                // On a failure the old list stays only if it belongs to the same day. With Monday
                // loaded, a failed refresh of Monday keeps its meetings; a failed first load of
                // Tuesday clears them, so that Monday's never stand under Tuesday's date.
                if (!m_loadedDay || localDay(*m_loadedDay) != localDay(day)) {
                    m_loadedDay.reset();
                    if (!m_events.isEmpty())
                        setEvents({});
                }
                setErrorMessage(QStringLiteral("Couldn't refresh meetings. Check your connection."));
            }
            setLoading(false);
            if (done)
                done();
            return;
        }
        if (stale) {
            qCDebug(lcCalendarModel, "Discarding stale events response for a day the user navigated away from");
            setLoading(false);
            if (done)
                done();
            return;
        }
        // The listing goes in first because startPrepPollingIfNeeded looks through m_events for
        // running preparations. done comes last, when the list, the error and the loading flag are
        // all settled.
        applyListing(*fetched, day, listing);
        setErrorMessage(std::nullopt);
        startPrepPollingIfNeeded();
        setLoading(false);
        if (done)
            done();
    });
}

// Asks for both days and the local calendar at once and answers through done a single time, when
// all three are in. Without a service it answers at once with an empty success, not an error.
void CalendarViewModel::fetchEvents(const QDateTime &day, FetchDone done)
{
    if (!m_service)
        return done(DayFetch {});
    // Adding a day in local time keeps the wall-clock time, so this is the next calendar day even
    // when a clock change makes the day 23 or 25 hours long.
    const QDateTime next = day.toLocalTime().addDays(1);
    struct Pending
    {
        std::optional<APIResult<records::UpcomingEventsResponse>> days[2];
        QList<CalendarEvent> local;
        int waiting = 3;
    };
    // The three callbacks each hold a copy of finish, and the copies share this one record, which
    // lives until the last of them is gone. The count starts at 3 for the two days and the local
    // read.
    auto pending = std::make_shared<Pending>();
    auto finish = [pending, done = std::move(done)] {
        if (--pending->waiting > 0)
            return;
        // The selected day's failure wins over the next day's.
        for (const auto &reply : pending->days) {
            // One failed day fails the whole fetch, even if the other day and the local read
            // succeeded. The local read has no failure of its own: it comes back empty instead.
            if (!*reply)
                return done(reply->error());
        }
        DayFetch fetched;
        QSet<QString> seen;
        for (const auto &reply : pending->days) {
            fetched.responses.append(reply->value());
            for (const auto *list : {&reply->value().google_meetings, &reply->value().outlook_meetings}) {
                for (const CalendarEvent &event : *list) {
                    // An event returned for both days, or by both calendars, is kept once. The
                    // first copy wins: the selected day's before the next day's, and within a day
                    // Google's before Outlook's.
                    if (seen.contains(event.event_id))
                        continue;
                    seen.insert(event.event_id);
                    fetched.events.append(event);
                }
            }
        }
        sortByStart(fetched.events);
        // These days are counted for the log line only. An event whose start can't be parsed is
        // merged like the others but adds no day.
        QSet<QDate> days;
        for (const CalendarEvent &event : fetched.events) {
            if (const auto start = CalendarEvent::parseDate(event.start_time))
                days.insert(localDay(*start));
        }
        qCInfo(lcCalendarModel, "Two-day fetch merged %lld event(s) across %lld distinct day(s)",
               static_cast<long long>(fetched.events.size()), static_cast<long long>(days.size()));
        fetched.local = pending->local;
        done(fetched);
    };
    const QDateTime days[2] {day, next};
    for (int i = 0; i < 2; ++i) {
        m_service->upcomingEvents(days[i], this,
                                  [pending, i, finish](const APIResult<records::UpcomingEventsResponse> &reply) {
                                      pending->days[i] = reply;
                                      finish();
                                  });
    }
    readLocalEvents(day, [pending, finish](QList<CalendarEvent> local) {
        pending->local = std::move(local);
        finish();
    });
}

// This computer's meetings from the start of `day` to two days later, read
// on a pool thread (the calendar files are parsed there). The read works on
// its own copy of the calendar service (sharing its store), never on this
// model or the service it was given: either may be gone before it ends. Its
// continuation is attached before the read is handed over, runs on the GUI
// thread in the application's context (which outlives every model, so the
// hand-back never races a model being deleted) and does nothing once this
// model is gone. An answer that found a file still being read, when a
// reading ended while it was asked, reads the days again (that reading's
// signal may have come before the answer, with nothing to read again).
void CalendarViewModel::readLocalEvents(const QDateTime &day, std::function<void(QList<CalendarEvent>)> done)
{
    // Every early return still calls done: fetchEvents counts on this answer as its third, and
    // would never finish without it.
    if (!m_localCalendar)
        return done({});
    const QDate first = localDay(day);
    // startOfDay() is used instead of a fixed 00:00 because in some zones a clock change skips
    // midnight. For a Monday the range runs to the start of Wednesday, the same two days the
    // backend is asked for.
    const QDateTime from = first.startOfDay();
    const QDateTime to = first.addDays(2).startOfDay();
    if (!from.isValid() || !to.isValid())
        return done({});
    struct Read
    {
        QList<CalendarEvent> events;
        platform::calendar::Unshown unshown;
        bool readable = false;
    };
    const auto read = [calendar = *m_localCalendar, from, to] {
        Read made;
        made.readable = calendar.requestAccess();
        made.events = toCalendarEvents(calendar.events(from, to, &made.unshown));
        return made;
    };
    const quint64 ended = meetings::OrvoCalendarService::reads().endedReadings();
    const auto apply = [self = QPointer<CalendarViewModel>(this), ended, done = std::move(done)](const Read &made) {
        if (!self)
            return;
        // The meetings first: what the calendar is known to hold never
        // comes before them.
        done(made.events);
        // done has run the caller's code and its signals, and a listener may have deleted the
        // model meanwhile, so the pointer is checked a second time.
        if (!self)
            return;
        // The notices are stored before the check below, because readLocalAgain returns at once
        // while they are empty.
        self->setLocalCalendarNotices(made.unshown);
        self->setLocalCalendarState(made.readable, made.unshown);
        // Say 3 readings had ended when the read was asked for and 4 have now, with one file
        // reported as still being read: the signal may already have passed, so the read is
        // repeated. If the count is still 3, the signal is yet to come and will start the repeat
        // itself.
        if (made.unshown.stillReading > 0 && meetings::OrvoCalendarService::reads().endedReadings() != ended)
            self->readLocalAgain();
    };
    // Without an application object there is no event loop to hand the answer back through, so the
    // read runs right here and blocks until it is done.
    QObject *const context = QCoreApplication::instance();
    if (!context)
        return apply(read());
    auto promise = std::make_shared<QPromise<Read>>();
    promise->future().then(context, apply);
    promise->start();
    // The job shares ownership of the promise, which has to live until finish() has run. It holds
    // nothing of the model.
    QThreadPool::globalInstance()->start([promise, read] {
        promise->addResult(read());
        promise->finish();
    });
}

// Three facts share one signal. Answered means that no file is still being read; failed means that
// at least one was set aside. Both can hold at once, since a file set aside is no longer waited
// for.
void CalendarViewModel::setLocalCalendarState(bool readable, const platform::calendar::Unshown &unshown)
{
    const bool answered = unshown.stillReading == 0;
    const bool failed = unshown.setAside > 0;
    if (m_hasLocalCalendar == readable && m_localCalendarAnswered == answered && m_localCalendarFailed == failed)
        return;
    m_hasLocalCalendar = readable;
    m_localCalendarAnswered = answered;
    m_localCalendarFailed = failed;
    emit localCalendarChanged();
}

// Both lists are compared and replaced together, so a notice that only moves between them is still
// signalled, and listeners never see one list new and the other old.
void CalendarViewModel::setLocalCalendarNotices(const platform::calendar::Unshown &unshown)
{
    if (m_localCalendarNotices == unshown.notices && m_localCalendarReadingNotices == unshown.stillReadingNotices)
        return;
    m_localCalendarNotices = unshown.notices;
    m_localCalendarReadingNotices = unshown.stillReadingNotices;
    emit localCalendarNoticesChanged();
}

QList<CalendarEvent> CalendarViewModel::mergeLocalEvents(const QList<CalendarEvent> &events,
                                                         const QList<CalendarEvent> &local) const
{
    // With nothing to add, here and after the comparison below, the backend's list is returned as
    // it is, in the order fetchEvents sorted it.
    if (local.isEmpty())
        return events;
    // Backend entries carry only a title and a start, since a local meeting's id comes from its
    // calendar file and would not match the backend's. Local entries carry their id too, because
    // the answer names the meetings to add by it.
    QList<DayPanelSection::BackendEntry> backend;
    for (const CalendarEvent &event : events)
        backend.append({event.displayTitle(), CalendarEvent::parseDate(event.start_time)});
    QList<DayPanelSection::LocalEntry> mine;
    for (const CalendarEvent &event : local)
        mine.append({event.event_id, event.displayTitle(), CalendarEvent::parseDate(event.start_time)});
    const QStringList ids = DayPanelSection::localAdditions(backend, mine, QTimeZone::systemTimeZone());
    if (ids.isEmpty())
        return events;
    QList<CalendarEvent> merged = events;
    // toCalendarEvents gave repeated occurrences ids of their own, so a wanted id brings in that
    // occurrence and not the whole series.
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    for (const CalendarEvent &event : local) {
        if (wanted.contains(event.event_id))
            merged.append(event);
    }
    qCInfo(lcCalendarModel,
           "Day panel: added %lld event(s) from this computer's calendar that the backend did not return",
           static_cast<long long>(ids.size()));
    sortByStart(merged);
    return merged;
}

void CalendarViewModel::applyListing(const DayFetch &fetched, const QDateTime &day, quint64 listing)
{
    // If listing 7 is on show when listing 6 arrives, 6 is dropped. The preparations are still
    // tracked, so that time without progress counts even when the answer is of no use.
    if (listing < m_listingShown) {
        qCDebug(lcCalendarModel, "Discarding a listing of the day sent before the one shown");
        return trackPreparations();
    }
    m_listingShown = listing;
    QList<CalendarEvent> merged = mergeLocalEvents(fetched.events, fetched.local);
    // Replies are laid over the listing before it is compared with the list on show. Afterwards, a
    // listing that lags behind would first set a meeting back to its earlier state and then
    // forward again, with a signal each time.
    applyPrepReplies(merged, listing);
    m_loadedDay = day;
    applySourceErrors(fetched.responses);
    // An unchanged list still has to be tracked: a preparation that doesn't move is exactly the
    // one that may now have stalled. setEvents does its own tracking.
    if (!sameEvents(merged, m_events))
        setEvents(merged);
    else
        trackPreparations();
}

// A preparation's answer is newer than a listing sent before it, and than a
// listing that does not show its call yet or shows it at an earlier stage (a
// calendar read from a store that has not caught up): the answer stays until
// a later listing catches up with it.
void CalendarViewModel::applyPrepReplies(QList<CalendarEvent> &events, quint64 listing)
{
    for (CalendarEvent &event : events) {
        const auto reply = m_prepReplies.find(event.event_id);
        if (reply == m_prepReplies.end())
            continue;
        const std::optional<records::ParleyhoundCallEnvelope> &listed = event.parley_hound_call;
        // With a reply at stage 1, a listing that has the same call at stage 0 is behind, and so
        // is one with no call at all. A listing that shows another call id is not behind and is
        // believed, whatever its stage.
        const bool behind
            = !listed || (listed->callId == reply->call.callId && stageOf(*listed) < stageOf(reply->call));
        // Both conditions are needed to let go of the reply: the listing was sent after it, and it
        // has caught up. Until then the reply's call replaces the listed one, and the entry stays
        // for the next listing.
        if (listing >= reply->firstLaterListing && !behind) {
            m_prepReplies.erase(reply);
            continue;
        }
        event.parley_hound_call = reply->call;
    }
}

void CalendarViewModel::applySourceErrors(const QList<records::UpcomingEventsResponse> &responses)
{
    // Each source's error is shown with its calendar's name. Both days usually fail in the same
    // way, so equal lines are reduced to one. The log gets only the length of the error text, not
    // the text.
    QStringList lines;
    qint64 dropped = 0;
    for (const records::UpcomingEventsResponse &response : responses) {
        if (response.google_error) {
            lines.append(QStringLiteral("Google Calendar: ") + *response.google_error);
            qCCritical(lcCalendarModel, "Upcoming events google_error (%lld characters)",
                       static_cast<long long>(response.google_error->size()));
        }
        if (response.outlook_error) {
            lines.append(QStringLiteral("Outlook Calendar: ") + *response.outlook_error);
            qCCritical(lcCalendarModel, "Upcoming events outlook_error (%lld characters)",
                       static_cast<long long>(response.outlook_error->size()));
        }
        dropped += response.droppedEventCount;
    }
    lines.removeDuplicates();
    setSourceErrors(lines);
    if (dropped > 0)
        qCDebug(lcCalendarModel, "Upcoming events decode dropped %lld malformed element(s); rendered %lld",
                static_cast<long long>(dropped), static_cast<long long>(m_events.size()));
}

void CalendarViewModel::sortByStart(QList<CalendarEvent> &events)
{
    // Events without a readable start go last. Two of them compare as equal, which the sort's
    // ordering rule requires, and the stable sort then keeps them, like events with equal starts,
    // in the order they came.
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        const auto startA = CalendarEvent::parseDate(a.start_time);
        const auto startB = CalendarEvent::parseDate(b.start_time);
        if (!startA || !startB)
            return startA.has_value() && !startB.has_value();
        return *startA < *startB;
    });
}

// Does nothing while the selected date is still today, so it may be called often. The date is
// moved before the load because loadEvents takes its day from it; an answer still on its way for
// the old day is then recognised as stale and dropped.
void CalendarViewModel::rollToToday()
{
    const QDateTime now = m_clock.now();
    if (localDay(now) == localDay(m_selectedDate))
        return;
    setSelectedDate(now);
    loadEvents();
}

// ---- OAuth redirect ---------------------------------------------------------

void CalendarViewModel::handleOAuthCallback(const QUrl &url, std::function<void()> done)
{
    // Borrows done by reference, so it is only for the early returns: further down done is moved
    // into the manager's callback, and calling finish after that would find it empty.
    const auto finish = [&done] {
        if (done)
            done();
    };
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        // The address may carry someone's secrets: scheme and host only.
        qCCritical(lcCalendarModel, "Invalid OAuth callback URL: %s://%s", qUtf8Printable(url.scheme()),
                   qUtf8Printable(url.host()));
        setErrorMessage(QStringLiteral("Invalid callback - no auth code found"));
        // The pending flow's own redirect says why there is no code.
        if (m_manager)
            m_manager->handleOAuthRedirect(url);
        return finish();
    }
    if (!m_manager) {
        qCWarning(lcCalendarModel, "OAuth callback ignored: no integration manager; nothing sent");
        return finish();
    }
    // The exchange may outlast this model, so members are touched only behind the guard, while
    // done runs either way. Success is only logged here: the meetings load when a watch pass finds
    // the calendar linked. Of the failures, only a failed exchange sets a message.
    m_manager->handleOAuthRedirect(
        url,
        [this, guard = QPointer<CalendarViewModel>(this),
         done = std::move(done)](const Expected<records::IntegrationProvider, IntegrationManager::OAuthError> &result) {
            if (guard) {
                if (result) {
                    qCInfo(lcCalendarModel, "Token exchange successful for %s",
                           qUtf8Printable(records::displayName(result.value())));
                } else if (result.error().kind == IntegrationManager::OAuthError::Kind::ExchangeFailed) {
                    qCCritical(lcCalendarModel, "Token exchange failed: %s",
                               qUtf8Printable(result.error().description));
                    setErrorMessage(QStringLiteral("Failed to complete calendar connection"));
                }
            }
            if (done)
                done();
        });
}

// ---- Preparation ------------------------------------------------------------

void CalendarViewModel::prepareNow(const CalendarEvent &event, bool force)
{
    // The id is copied because the reply comes after this call has returned, when the caller's
    // event may be gone. Each refusal below is reported through prepareFailed, except a repeated
    // tap, which is ignored.
    const QString eventId = event.event_id;
    if (!m_prepService) {
        emit prepareFailed(eventId, tr("Sign in to prepare this meeting."));
        return;
    }
    // Checked before anything is marked or sent, so a meeting without a usable start leaves no
    // trace in the preparing set.
    if (!CalendarEvent::parseDate(event.start_time)) {
        qCCritical(lcCalendarModel, "prepareNow ignored — meeting %s has no parseable start_time",
                   qUtf8Printable(eventId));
        const QString message = QStringLiteral("This meeting has no scheduled time, so it can't be prepared.");
        setPrepError(message);
        emit prepareFailed(eventId, message);
        return;
    }
    // The lock holds for this one meeting. An entry whose time has passed is not removed; it just
    // no longer blocks, and the next rate limit overwrites it.
    const auto locked = m_prepLockedUntil.constFind(eventId);
    if (locked != m_prepLockedUntil.constEnd() && *locked > m_clock.now()) {
        const QString message = QStringLiteral("Too many preparation requests; try again shortly.");
        setPrepError(message);
        emit prepareFailed(eventId, message);
        return;
    }
    // One request per meeting at a time: a second tap while it is being
    // prepared asks for nothing.
    if (m_preparing.contains(eventId)) {
        qCDebug(lcCalendarModel, "prepareNow ignored — meeting %s is already being prepared", qUtf8Printable(eventId));
        return;
    }
    // Marked before the request goes out, so that a second tap is refused from this moment. Every
    // way out of the reply has to reach finishPreparing, or the meeting could not be prepared
    // again.
    m_preparing.insert(eventId);
    emit preparingMeetingIdsChanged();
    setPrepError(std::nullopt);
    m_prepService->prepareFromMeeting<records::PrepareFromMeetingResponse>(
        event, force, this,
        [this, eventId](const records::CallPrepResult<records::PrepareFromMeetingResponse> &result) {
            if (!result) {
                const records::CallPrepError &error = result.error();
                if (error.kind() == records::CallPrepError::Kind::RateLimited) {
                    m_prepLockedUntil.insert(eventId, m_clock.now().addDuration(kPrepLock));
                    setPrepError(QStringLiteral("Too many preparation requests; try again shortly."));
                } else {
                    const QString description = error.description();
                    setPrepError(description.isEmpty() ? QStringLiteral("Couldn't start prep. Please try again.")
                                                       : description);
                }
                qCWarning(lcCalendarModel, "Preparing a meeting failed (%d)", int(error.kind()));
                // m_prepError can be dereferenced because both branches above have just set it.
                // The signal goes out before the meeting is released.
                emit prepareFailed(eventId, *m_prepError);
                return finishPreparing(eventId);
            }
            const auto &reply = result.value();
            qCInfo(lcCalendarModel, "prepare-from-meeting OK call=%lld status=%s created=%d",
                   static_cast<long long>(reply.callId), qUtf8Printable(reply.callPreparationStatus),
                   int(reply.created));
            // The reply's call record shows at once and stands against older
            // listings; the reload confirms it. Its status is new, even when
            // it reads as before: a stalled preparation's clock starts again.
            const records::ParleyhoundCallEnvelope call {reply.callId, reply.callPreparationStatus,
                                                         reply.pleaseWaitLock};
            // If 4 listings have been sent so far, the first that can know of this reply is number
            // 5. Listing 4, still on its way, gets the reply laid over it; listing 5 may replace
            // the reply once it shows the call at the same stage or later.
            m_prepReplies.insert(eventId, {call, m_listingsSent + 1});
            // Without this, a restarted preparation with the same call and status would keep its
            // old start time and be reported as stalled at once.
            m_prepProgress.remove(eventId);
            // The change is made in a copy and published through setEvents, which tracks it and
            // signals it. If the meeting is no longer listed, the stored reply still waits for a
            // listing that has it.
            QList<CalendarEvent> events = m_events;
            bool changed = false;
            for (CalendarEvent &stored : events) {
                if (stored.event_id != eventId)
                    continue;
                stored.parley_hound_call = call;
                changed = true;
            }
            if (changed)
                setEvents(events);
            else
                trackPreparations();
            if (!m_service) {
                startPrepPollingIfNeeded();
                return finishPreparing(eventId);
            }
            // The meeting stays marked as preparing until the reload is over. loadEvents calls its
            // completion on failure and for a stale day too, so the mark is removed in those cases
            // as well.
            loadEvents([this, eventId] { finishPreparing(eventId); });
        });
}

void CalendarViewModel::finishPreparing(const QString &eventId)
{
    // Signals only if the id was really in the set, so a second call for the same meeting is
    // harmless.
    if (m_preparing.remove(eventId))
        emit preparingMeetingIdsChanged();
}

// A meeting the poll waits for: in preparation and not stalled.
bool CalendarViewModel::hasMeetingInPreparation() const
{
    // Stalled meetings are left out so that a stuck one can't keep the poll running. Once its
    // status moves or prepareNow succeeds again, tracking takes it out of the stalled set and
    // polling may resume.
    return std::any_of(m_events.cbegin(), m_events.cend(), [this](const CalendarEvent &event) {
        return inProgress(event) && !m_stalled.contains(event.event_id);
    });
}

// Notes when each listed preparation's status last moved, and which have not
// moved for kPrepStall.
void CalendarViewModel::trackPreparations()
{
    // Both maps are built afresh from the current list, so meetings that are gone or have ended
    // drop out. One that is back in preparation later starts with a new time.
    const std::chrono::milliseconds now = m_clock.elapsed();
    QHash<QString, PrepProgress> progress;
    QSet<QString> stalled;
    for (const CalendarEvent &event : std::as_const(m_events)) {
        if (!inProgress(event))
            continue;
        PrepProgress &known = progress[event.event_id];
        // A meeting not seen before starts at now. A known one keeps its earlier time as long as
        // its call record is equal, and any difference sets it back to now. Seen unchanged at 0
        // and at kPrepStall, it counts as stalled, since the limit itself is included.
        known = m_prepProgress.value(event.event_id, {*event.parley_hound_call, now});
        if (known.call != *event.parley_hound_call)
            known = {*event.parley_hound_call, now};
        if (now - known.since >= kPrepStall)
            stalled.insert(event.event_id);
    }
    m_prepProgress = std::move(progress);
    if (stalled == m_stalled)
        return;
    // Only the newly stalled are logged, so a meeting that stays stuck gives one warning, not one
    // for each poll.
    for (const QString &id : stalled - m_stalled)
        qCWarning(lcCalendarModel, "Preparation of meeting %s stalled: no change for %lld minutes", qUtf8Printable(id),
                  static_cast<long long>(kPrepStall.count()));
    m_stalled = std::move(stalled);
    emit stalledMeetingIdsChanged();
}

void CalendarViewModel::startPrepPollingIfNeeded()
{
    // The flag allows one polling chain at a time; loads call this after every listing. The first
    // poll waits a full kPrepPoll, since the list has only just been read.
    if (m_prepPolling || !m_service || !hasMeetingInPreparation())
        return;
    m_prepPolling = true;
    m_prepPause->start(kPrepPoll);
}

void CalendarViewModel::stopPrepPolling()
{
    // A fetch on its way can't be recalled, so it is outdated instead: a poll sent in run 2 finds
    // 3 here when it returns, and neither touches the list nor starts the timer again.
    ++m_prepRun;
    m_prepPause->stop();
    m_prepPolling = false;
}

void CalendarViewModel::pollPreparations()
{
    if (!m_prepPolling || !m_service)
        return stopPrepPolling();
    const int run = m_prepRun;
    const QDateTime day = m_selectedDate;
    const quint64 listing = ++m_listingsSent;
    fetchEvents(day, [this, run, day, listing](const Expected<DayFetch, APIError> &fetched) {
        if (run != m_prepRun)
            return;
        if (!fetched) {
            qCCritical(lcCalendarModel, "Prep poll fetch failed: %s", qUtf8Printable(fetched.error().description()));
            // A failed poll still counts as time without progress. If the connection stays down,
            // the preparations stall in the end and the polling stops by itself.
            trackPreparations();
        } else if (isSelectedDay(day)) {
            applyListing(*fetched, day, listing);
        } else {
            // The day moved on (midnight): the old day's reply is dropped.
            m_prepPause->start(kPrepPoll);
            return;
        }
        // The poll ends when every preparation listed has ended or stalled.
        if (!hasMeetingInPreparation()) {
            m_prepPolling = false;
            return;
        }
        // The pause starts only after the answer has been dealt with, so two polls of one run
        // never overlap, however slow the backend is.
        m_prepPause->start(kPrepPoll);
    });
}

void CalendarViewModel::startCall(const CalendarEvent &event)
{
    // The test for a call record also guards the dereference in the signal below. A meeting that
    // isn't ready is only logged, and no signal goes out.
    if (!event.parley_hound_call || !records::isPreparationReady(event.parley_hound_call->status())) {
        qCCritical(lcCalendarModel, "startCall ignored — meeting %s is not ready", qUtf8Printable(event.event_id));
        return;
    }
    emit startCallRequested(event.parley_hound_call->callId, event.displayTitle());
}

std::optional<CalendarEvent> CalendarViewModel::nextEvent(const QList<CalendarEvent> &events, const QDateTime &now)
{
    std::optional<CalendarEvent> next;
    std::optional<QDateTime> nextStart;
    for (const CalendarEvent &event : events) {
        const std::optional<QDateTime> start = CalendarEvent::parseDate(event.start_time);
        // Meetings without a readable start are skipped, and so is one that starts exactly now:
        // only a later start counts as next.
        if (!start || *start <= now)
            continue;
        // The strict comparison keeps the first of several meetings with the same start, and the
        // list need not be sorted. With now at 10:00 and starts at 11:00, 10:30 and 10:30, the
        // earlier listed 10:30 is returned; with none left, nothing is.
        if (!nextStart || *start < *nextStart) {
            next = event;
            nextStart = start;
        }
    }
    return next;
}

} // namespace ph::integrations

#include "moc_CalendarViewModel.cpp"
