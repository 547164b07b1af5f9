#include "chat/ChatSelectionInput.h"

#include "core/CompanyDomain.h"
#include "intelligence/CleanupRules.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/UserDefaults.h"
#include "recorder/CallKindStore.h"
#include "recorder/MeetingIntelligence.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "records/TimeText.h"
#include "workmemory/WorkMemoryCoordinator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QThreadPool>

#include <chrono>

namespace ph::chat {

namespace {

using recorder::OrvoMeeting;

double seconds(const QDateTime &date)
{
    return date.isValid() ? double(date.toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

QString meetingTitle(const OrvoMeeting &meeting)
{
    return meeting.summary->headline.isEmpty() ? meeting.source : meeting.summary->headline;
}

void appendUniqueName(const std::optional<QString> &name, QSet<QString> &seen, QStringList &names)
{
    if (!name)
        return;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return;
    const QString lower = trimmed.toLower();
    if (seen.contains(lower))
        return;
    seen.insert(lower);
    names.append(trimmed);
}

std::optional<QString> sideText(recorder::OrvoSummary::Person::Side side)
{
    switch (side) {
    case recorder::OrvoSummary::Person::Side::Ours: return QStringLiteral("ours");
    case recorder::OrvoSummary::Person::Side::Theirs: return QStringLiteral("theirs");
    case recorder::OrvoSummary::Person::Side::Unknown: break;
    }
    return std::nullopt;
}

QList<records::PredictedMeetingData> asMeetings(const QList<meetings::OrvoCalendarService::Event> &events)
{
    QList<records::PredictedMeetingData> list;
    list.reserve(events.size());
    for (const auto &event : events) {
        const auto decoded
            = records::decode<records::PredictedMeetingData>(meetings::OrvoCalendarService::predictedMeeting(event));
        if (decoded)
            list.append(*decoded);
    }
    return list;
}

} // namespace

ChatSelectionInput::Sources ChatSelectionInput::Sources::fromStores(const QDateTime &now)
{
    Sources sources = fromMainThreadStores();
    sources.readCalendar(now);
    return sources;
}

ChatSelectionInput::Sources ChatSelectionInput::Sources::fromMainThreadStores()
{
    Sources sources;
    sources.meetings = recorder::OrvoHistoryStore::shared().meetings();
    sources.threads = recorder::OrvoThreadStore::shared().threads().values();
    sources.ownDomains = ownEmailDomains(std::nullopt, platform::UserDefaults::standard());
    return sources;
}

void ChatSelectionInput::Sources::readCalendar(const QDateTime &now)
{
    const auto span = std::chrono::seconds(qint64(kCalendarSpan));
    auto &calendar = meetings::OrvoCalendarService::shared();
    pastEvents = asMeetings(calendar.recentEvents(span));
    upcomingEvents = asMeetings(calendar.events(now, now.addDuration(span)));
}

ChatSelectionInput ChatSelectionInput::buildLocal()
{
    return buildLocal(Sources::fromStores(QDateTime::currentDateTimeUtc()));
}

void ChatSelectionInput::buildLocalAway(std::function<ChatSelectionInput()> build, const QDateTime &now,
                                        QObject *context, std::function<void(ChatSelectionInput)> done)
{
    if (!build) {
        build = [sources = Sources::fromMainThreadStores(), now]() mutable {
            sources.readCalendar(now);
            return buildLocal(sources);
        };
    }
    QThreadPool::globalInstance()->start(
        [guard = QPointer<QObject>(context), build = std::move(build), done = std::move(done)]() mutable {
            ChatSelectionInput input = build();
            QMetaObject::invokeMethod(
                qApp,
                [guard, done = std::move(done), input = std::move(input)]() mutable {
                    if (guard)
                        done(std::move(input));
                },
                Qt::QueuedConnection);
        });
}

ChatSelectionInput ChatSelectionInput::buildLocal(const Sources &sources)
{
    ChatSelectionInput input;

    // Companies: the oldest meeting's name of a key wins.
    QMap<QString, KnownCompany> companies;
    for (const OrvoMeeting &meeting : sources.meetings) {
        if (meeting.company)
            companies.insert(meeting.company->key, KnownCompany {meeting.company->key, meeting.company->name});
    }
    input.companies = companies.values();

    std::optional<QUuid> newestId;
    QDateTime newestStart;
    for (const OrvoMeeting &meeting : sources.meetings) {
        if (!newestId || meeting.startedAt > newestStart) {
            newestId = meeting.id;
            newestStart = meeting.startedAt;
        }
    }

    QList<recorder::OrvoPersonIndex::MeetingInput> peopleInputs;
    for (const OrvoMeeting &meeting : sources.meetings) {
        if (auto local = localMeeting(meeting, newestId, sources.ownDomains))
            input.meetings.append(std::move(*local));
        if (meeting.summary && meeting.summary->people && !meeting.summary->people->isEmpty()) {
            peopleInputs.append(
                {meeting.id.toString(QUuid::WithoutBraces).toUpper(), meetingTitle(meeting), meeting.startedAt,
                 meeting.company ? std::optional(meeting.company->key) : std::nullopt, *meeting.summary->people});
        }
    }

    for (const recorder::OrvoThread &thread : sources.threads) {
        if (thread.state == recorder::OrvoThread::State::Open)
            input.threads.append({thread.id, thread.companyKey, thread.text});
    }

    QSet<QString> seenKeys;
    for (const auto *list : {&sources.pastEvents, &sources.upcomingEvents}) {
        for (const records::PredictedMeetingData &event : *list) {
            if (auto local = localCalendarEvent(event, seenKeys))
                input.calendarEvents.append(std::move(*local));
        }
    }

    for (const recorder::OrvoPerson &person : recorder::OrvoPersonIndex::build(peopleInputs)) {
        Person entry {person.name, person.role, sideText(person.side), {}};
        for (const auto &appearance : person.appearances)
            entry.appearances.append({appearance.meetingId, appearance.meetingTitle, seconds(appearance.date)});
        input.people.append(std::move(entry));
    }
    return input;
}

std::optional<ChatSelectionInput::Meeting> ChatSelectionInput::localMeeting(const OrvoMeeting &meeting,
                                                                            const std::optional<QUuid> &newestId,
                                                                            const QSet<QString> &ownDomains)
{
    if (!meeting.summary)
        return std::nullopt;
    const recorder::OrvoSummary &summary = *meeting.summary;
    Meeting local;
    local.id = meeting.id.toString(QUuid::WithoutBraces).toUpper();
    if (meeting.company)
        local.companyKey = meeting.company->key;
    local.title = meetingTitle(meeting);
    local.date = seconds(meeting.startedAt);
    local.summary = (QStringList {summary.headline} + summary.bullets).join(u'\n');
    for (const auto &item : summary.actionItems)
        local.actionItems.append({item.task, item.owner, item.due});
    local.competitorMentions = meeting.competitorMentions;
    local.attendees = meetingAttendees(meeting);
    local.endedAt = seconds(meeting.endedAt);
    local.systems = summary.systems.value_or(QStringList());

    std::optional<QStringList> emails;
    if (meeting.attendees) {
        emails = QStringList();
        for (const auto &attendee : *meeting.attendees)
            emails->append(attendee.email);
    }
    switch (recorder::CallKindStore::classify(emails, ownDomains)) {
    case recorder::CallKindSignal::External: local.callKind = QStringLiteral("external"); break;
    case recorder::CallKindSignal::InternalMeeting: local.callKind = QStringLiteral("internal"); break;
    case recorder::CallKindSignal::Unknown: break;
    }

    if (newestId && meeting.id == *newestId && !meeting.lines.isEmpty()) {
        QStringList lines;
        lines.reserve(meeting.lines.size());
        for (const auto &line : meeting.lines) {
            lines.append((line.speaker == recorder::TranscriptLine::Speaker::Them ? QStringLiteral("Them: ")
                                                                                  : QStringLiteral("You: "))
                         + line.text);
        }
        const QString transcript = lines.join(u'\n');
        // Characters as the user sees them; longer text is dropped whole.
        if (intelligence::graphemeLength(transcript) <= kMaxTranscript)
            local.transcript = transcript;
    }
    return local;
}

QStringList ChatSelectionInput::meetingAttendees(const OrvoMeeting &meeting)
{
    QSet<QString> seen;
    QStringList names;
    if (meeting.attendees) {
        for (const auto &attendee : *meeting.attendees) {
            if (attendee.isSelf.value_or(false))
                continue;
            appendUniqueName(attendee.name && !attendee.name->isEmpty() ? attendee.name : std::optional(attendee.email),
                             seen, names);
        }
    }
    if (meeting.speakerNames) {
        for (auto it = meeting.speakerNames->cbegin(); it != meeting.speakerNames->cend(); ++it)
            appendUniqueName(it.value(), seen, names);
    }
    if (meeting.company)
        appendUniqueName(meeting.company->name, seen, names);
    return names;
}

std::optional<ChatSelectionInput::CalendarEvent>
ChatSelectionInput::localCalendarEvent(const records::PredictedMeetingData &event, QSet<QString> &seenKeys)
{
    const QString key = event.eventId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) + u'@'
        + event.startTime.value_or(QString());
    if (seenKeys.contains(key))
        return std::nullopt;
    seenKeys.insert(key);
    CalendarEvent local;
    local.id = event.eventId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    local.title = !event.title.isEmpty() ? event.title
        : event.meetingTitle             ? *event.meetingTitle
                                         : QStringLiteral("Unknown Meeting");
    if (event.startTime) {
        if (const std::optional<QDateTime> start = records::parseInternetDateTime(*event.startTime))
            local.date = seconds(*start);
    }
    if (event.attendees) {
        for (const auto &attendee : *event.attendees)
            local.attendees.append(attendee.name ? *attendee.name : attendee.email);
    }
    return local;
}

namespace {

struct Gathering
{
    ChatSelectionInput input;
    ChatSelectionInput::WorkMemoryTimings timings;
    QElapsedTimer stage;
    QString question;
    std::optional<QString> previous;
    bool calendar = false;
    bool screensAroundMeetings = true;
    QPointer<workmemory::WorkMemoryCoordinator> coordinator;
    QPointer<QObject> context;
    bool hasContext = false;
    ChatSelectionInput::Gathered done;

    double lap()
    {
        const double elapsed = double(stage.nsecsElapsed()) / 1e9;
        stage.restart();
        return elapsed;
    }
    // The coordinator is gone, or the asker: what was gathered goes as it is.
    bool stopped() const { return !coordinator || (hasContext && !context); }
    void finish()
    {
        if (done && (!hasContext || context))
            done(input, timings);
    }
};

void gatherJoins(const std::shared_ptr<Gathering> &state)
{
    if (state->stopped() || !state->screensAroundMeetings)
        return state->finish();
    QList<workmemory::WorkMemoryMeetingJoin::Meeting> meetings;
    for (const auto &meeting : state->input.meetings) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(meeting.date * 1000.0), QTimeZone::utc());
        const QDateTime end
            = QDateTime::fromMSecsSinceEpoch(qint64(meeting.endedAt.value_or(meeting.date) * 1000.0), QTimeZone::utc());
        meetings.append({meeting.id, meeting.title, start, end});
    }
    state->coordinator->screenAroundMeetings(meetings, state->coordinator, [state](const auto &texts) {
        for (auto &meeting : state->input.meetings)
            if (const auto found = texts->constFind(meeting.id); found != texts->constEnd())
                meeting.screenAround = *found;
        state->timings.joins = state->lap();
        state->finish();
    });
}

void gatherNotes(const std::shared_ptr<Gathering> &state)
{
    if (state->stopped())
        return state->finish();
    state->coordinator->aideNotes(state->coordinator, [state](const auto &notes) {
        state->input.aideNotes = *notes;
        state->timings.notes = state->lap();
        gatherJoins(state);
    });
}

void gatherDigest(const std::shared_ptr<Gathering> &state)
{
    if (state->stopped())
        return state->finish();
    if (state->calendar) {
        state->timings.digest = state->lap();
        return gatherNotes(state);
    }
    state->coordinator->digest(state->question, QDateTime::currentDateTimeUtc(), state->previous, state->coordinator,
                               [state](const auto &digest) {
                                   state->input.workMemoryDigest = *digest;
                                   state->timings.digest = state->lap();
                                   gatherNotes(state);
                               });
}

} // namespace

void ChatSelectionInput::gatherWorkMemory(ChatSelectionInput input, const QString &question, ChatIntent intent,
                                          const std::optional<QString> &previousScopedQuestion,
                                          workmemory::WorkMemoryCoordinator *coordinator, QObject *context,
                                          Gathered done, bool screensAroundMeetings)
{
    auto state = std::make_shared<Gathering>();
    state->input = std::move(input);
    state->question = question;
    state->previous = previousScopedQuestion;
    state->calendar = intent == ChatIntent::Calendar;
    state->screensAroundMeetings = screensAroundMeetings;
    state->coordinator = coordinator;
    state->context = context;
    state->hasContext = context != nullptr;
    state->done = std::move(done);
    state->stage.start();
    if (!coordinator)
        return state->finish();
    if (state->calendar) {
        state->timings.retrieve = state->lap();
        return gatherDigest(state);
    }
    coordinator->retrieve(question, kRecallLimit, previousScopedQuestion, coordinator, [state](const auto &hits) {
        state->input.workMemory.clear();
        for (const auto &hit : *hits) {
            const auto &candidate = hit.candidate;
            state->input.workMemory.append({candidate.id.toString(QUuid::WithoutBraces),
                                            candidate.windowTitle.value_or(candidate.appName), candidate.appName,
                                            hit.snippet, double(candidate.capturedAt.toMSecsSinceEpoch()) / 1000.0,
                                            candidate.domain});
        }
        state->timings.retrieve = state->lap();
        gatherDigest(state);
    });
}

} // namespace ph::chat
