#include "devserver/ModelFixtures.h"

#include "devserver/DevServer.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace ph::devserver {

namespace {

// The day the fixtures' calendar times are written on.
constexpr QByteArrayView fixtureDay = "2025-03-04";
// A meeting listed on a day has a call of its own: the fixture's call id
// with the day in front of it (20261217101: call 101 on 17 December 2026),
// so that its brief tells the meeting's day, not the fixture's.
constexpr qint64 kDayFactor = 1000;

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(":/devserver/fixtures/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("devserver: missing fixture %s", name);
    return file.readAll();
}

// A whole-number path segment, e.g. "101" of "/api/calls/101/brief/".
bool isId(QStringView segment)
{
    if (segment.isEmpty())
        return false;
    for (const QChar c : segment) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// One meeting of the fixture's calendar with the call the fixture gives it:
// the call of its own envelope, or, for a meeting listed without one, 100
// plus its place in the listing (Google's meetings, then Outlook's, from 1).
struct FixtureMeeting
{
    QJsonObject event;
    qint64 callId = 0;
};

const QList<FixtureMeeting> &fixtureMeetings()
{
    static const QList<FixtureMeeting> meetings = [] {
        const QJsonObject events = QJsonDocument::fromJson(fixture("upcoming_events.json")).object();
        QList<FixtureMeeting> made;
        for (const QString &key : {QStringLiteral("google_meetings"), QStringLiteral("outlook_meetings")}) {
            for (const QJsonValue &value : events[key].toArray()) {
                const QJsonObject event = value.toObject();
                const qint64 own = event[u"parley_hound_call"].toObject()[u"call_id"].toInteger();
                made.append({event, own > 0 ? own : 100 + made.size() + 1});
            }
        }
        return made;
    }();
    return meetings;
}

const FixtureMeeting *fixtureMeeting(const std::function<bool(const FixtureMeeting &)> &matches)
{
    const QList<FixtureMeeting> &meetings = fixtureMeetings();
    const auto found = std::find_if(meetings.cbegin(), meetings.cend(), matches);
    return found == meetings.cend() ? nullptr : &*found;
}

// The fixture's calendar event whose call is `fixtureCallId`; empty when none.
QJsonObject fixtureEventOfCall(qint64 fixtureCallId)
{
    const FixtureMeeting *meeting
        = fixtureMeeting([fixtureCallId](const FixtureMeeting &m) { return m.callId == fixtureCallId; });
    return meeting ? meeting->event : QJsonObject();
}

// The day a meeting's call id carries; none for the fixture's own ids.
std::optional<QDate> dayOfCall(qint64 callId)
{
    const qint64 day = callId / kDayFactor;
    if (day < 10'000'000)
        return std::nullopt;
    const QDate date(int(day / 10'000), int(day / 100 % 100), int(day % 100));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The fixture's time text moved onto `day` ("2025-03-04T15:00:00Z" on 17
// December 2026 is "2026-12-17T15:00:00Z").
QString onDay(const QString &time, const QDate &day)
{
    QString moved = time;
    moved.replace(QString::fromLatin1(fixtureDay), day.toString(Qt::ISODate));
    return moved;
}

// The sample calendar's preparations, by call. One starts when the
// application asks for a meeting's, or, for a meeting the fixture lists as
// under way, when it is first listed; each later listing of its day moves it
// one stage on: context, then research, then complete. A real backend works
// on between two looks of a client that polls; here each look is that step,
// so the application and the tests see the stages come in their order
// without waiting on a clock.
class Preparations
{
public:
    // The call envelope a listing of `day` shows for `meeting`; none when
    // the meeting has no call.
    std::optional<QJsonObject> listed(const FixtureMeeting &meeting, const QDate &day)
    {
        const qint64 callId = meetingCallId(day, meeting.callId);
        const QJsonObject fixtureCall = meeting.event[u"parley_hound_call"].toObject();
        auto running = m_running.find(callId);
        if (running == m_running.end()) {
            const qsizetype stage = stages().indexOf(fixtureCall[u"call_preparation_status"].toString());
            if (stage < 0 || stage == stages().size() - 1) {
                if (fixtureCall.isEmpty())
                    return std::nullopt;
                QJsonObject call = fixtureCall;
                call[u"call_id"] = callId;
                return call;
            }
            running = m_running.insert(callId, {int(stage), false});
        }
        if (running->listed)
            running->stage = std::min(running->stage + 1, int(stages().size()) - 1);
        running->listed = true;
        return envelope(callId, stages().at(running->stage));
    }

    // Where the preparation of call `callId` (of `meeting`) stands; none
    // when it has none.
    std::optional<QString> status(qint64 callId, const FixtureMeeting &meeting) const
    {
        if (const auto running = m_running.constFind(callId); running != m_running.cend())
            return stages().at(running->stage);
        const QString fixtureStatus
            = meeting.event[u"parley_hound_call"].toObject()[u"call_preparation_status"].toString();
        return fixtureStatus.isEmpty() ? std::nullopt : std::optional<QString>(fixtureStatus);
    }

    // "POST /api/calls/prepare-from-meeting/": a listed meeting's call,
    // made when it has none, and its preparation, started anew when it has
    // none or `force_reprepare` asks.
    Reply prepare(const Request &request)
    {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QJsonObject event = body[u"meeting_event"].toObject();
        const QString eventId = event[u"event_id"].toString();
        const FixtureMeeting *meeting
            = fixtureMeeting([&eventId](const FixtureMeeting &m) { return m.event[u"event_id"] == eventId; });
        if (!meeting)
            return Reply::json(400, R"({"detail":"This meeting is not on your calendar."})");
        // The listed start carries the day the meeting was listed on.
        const QDate day = QDate::fromString(event[u"start_time"].toString().left(10), Qt::ISODate);
        if (!day.isValid())
            return Reply::json(400, R"({"detail":"This meeting has no start time."})");
        const qint64 callId = meetingCallId(day, meeting->callId);
        const std::optional<QString> before = status(callId, *meeting);
        const bool start = !before || body[u"force_reprepare"].toBool();
        if (start)
            m_running.insert(callId, {});
        QJsonObject reply = envelope(callId, *status(callId, *meeting));
        reply[u"calendar_provider"] = meeting->event[u"source"];
        reply[u"calendar_event_id"] = eventId;
        reply[u"created"] = !before;
        reply[u"prep_triggered"] = start;
        return Reply::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
    }

private:
    struct Running
    {
        int stage = 0;
        bool listed = false; // the stage was shown by a listing
    };

    static const QStringList &stages()
    {
        static const QStringList names {QStringLiteral("s1_preparing_context"), QStringLiteral("s2_context_available"),
                                        QStringLiteral("s3_preparation_complete")};
        return names;
    }

    static QJsonObject envelope(qint64 callId, const QString &status)
    {
        const qsizetype stage = stages().indexOf(status);
        return {{QStringLiteral("call_id"), callId},
                {QStringLiteral("call_preparation_status"), status},
                {QStringLiteral("please_wait_lock"), stage >= 0 && stage < stages().size() - 1}};
    }

    QHash<qint64, Running> m_running;
};

int pageOf(const Request &request)
{
    return QUrlQuery(request.query).queryItemValue(QStringLiteral("page")).toInt();
}

// "/api/calls/<id>/...": one call's detail, brief, transcript or guidance;
// the backend's defaults answer the other paths under "/api/calls/".
Reply callResource(const Request &request, const Preparations &preparations)
{
    const QStringList parts = request.path.mid(qsizetype(sizeof("/api/calls/") - 1)).split(u'/');
    if (parts.size() < 2 || parts.size() > 3 || !isId(parts.at(0)) || !parts.last().isEmpty())
        return Reply::passOn();
    if (parts.size() == 2) {
        QJsonObject call
            = QJsonDocument::fromJson(fixture("calls_page.json")).object()[u"results"].toArray().first().toObject();
        call[u"id"] = parts.at(0).toLongLong();
        return Reply::json(200, QJsonDocument(call).toJson(QJsonDocument::Compact));
    }
    const QString &resource = parts.at(1);
    if (resource == u"brief") {
        const qint64 callId = parts.at(0).toLongLong();
        const FixtureMeeting *meeting = dayOfCall(callId)
            ? fixtureMeeting([callId](const FixtureMeeting &m) { return m.callId == callId % kDayFactor; })
            : nullptr;
        return callBrief(callId, meeting ? preparations.status(callId, *meeting) : std::nullopt);
    }
    if (resource == u"transcripts") {
        if (pageOf(request) > 1)
            return Reply::json(200, R"({"size":50,"count":4,"data":[]})");
        return Reply::json(200, fixture("call_transcripts.json"));
    }
    if (resource == u"guidance")
        return Reply::json(200, fixture("call_guidance.json"));
    return Reply::passOn();
}

} // namespace

qint64 meetingCallId(const QDate &day, qint64 fixtureCallId)
{
    return (qint64(day.year()) * 10'000 + day.month() * 100 + day.day()) * kDayFactor + fixtureCallId;
}

bool isMeetingCall(qint64 callId)
{
    return dayOfCall(callId) && !fixtureEventOfCall(callId % kDayFactor).isEmpty();
}

Reply callBrief(qint64 callId, const std::optional<QString> &preparation)
{
    QJsonObject brief = QJsonDocument::fromJson(fixture("call_brief.json")).object();
    brief[u"call_id"] = callId;
    // A listed meeting's call: the brief is of that meeting, on its day.
    const std::optional<QDate> day = dayOfCall(callId);
    const QJsonObject event = day ? fixtureEventOfCall(callId % kDayFactor) : QJsonObject();
    if (!event.isEmpty()) {
        QJsonObject meeting = brief[u"meeting"].toObject();
        meeting[u"title"] = event[u"title"];
        meeting[u"calendar_event_id"] = event[u"event_id"];
        meeting[u"start_time"] = onDay(event[u"start_time"].toString(), *day);
        meeting[u"end_time"] = onDay(event[u"end_time"].toString(), *day);
        const auto start = QDateTime::fromString(meeting[u"start_time"].toString(), Qt::ISODateWithMs);
        const auto end = QDateTime::fromString(meeting[u"end_time"].toString(), Qt::ISODateWithMs);
        if (start.isValid() && end.isValid())
            meeting[u"duration_minutes"] = start.secsTo(end) / 60;
        if (event.contains(u"meeting_link"))
            meeting[u"meeting_link"] = event[u"meeting_link"];
        brief[u"meeting"] = meeting;
        // The preparation stands where the calendar says it does.
        const QString status
            = preparation.value_or(event[u"parley_hound_call"].toObject()[u"call_preparation_status"].toString());
        brief[u"call_preparation_status"] = status;
        brief[u"is_ready"] = status == u"s3_preparation_complete";
    }
    return Reply::json(200, QJsonDocument(brief).toJson(QJsonDocument::Compact));
}

void serveModelFixtures(DevServer &server)
{
    const auto preparations = std::make_shared<Preparations>();
    server.route("GET", QStringLiteral("/api/askai/all-upcoming-events/"), [preparations](const Request &request) {
        // The meetings fall on the day asked for, so the calendar shows them,
        // each with the call of that day's meeting and its preparation.
        QByteArray body = fixture("upcoming_events.json");
        const QDate day
            = QDate::fromString(QUrlQuery(request.query).queryItemValue(QStringLiteral("date")), Qt::ISODate);
        if (!day.isValid())
            return Reply::json(200, body);
        body.replace(fixtureDay, day.toString(Qt::ISODate).toLatin1());
        QJsonObject events = QJsonDocument::fromJson(body).object();
        const QList<FixtureMeeting> &meetings = fixtureMeetings();
        qsizetype place = 0;
        for (const QString &key : {QStringLiteral("google_meetings"), QStringLiteral("outlook_meetings")}) {
            QJsonArray list = events[key].toArray();
            for (QJsonValueRef value : list) {
                QJsonObject event = value.toObject();
                if (const auto call = preparations->listed(meetings.at(place++), day))
                    event[u"parley_hound_call"] = *call;
                value = event;
            }
            events[key] = list;
        }
        return Reply::json(200, QJsonDocument(events).toJson(QJsonDocument::Compact));
    });
    server.route("POST", QStringLiteral("/api/askai/current-meeting-predict/"),
                 Reply::json(200, fixture("predict_meeting.json")));
    server.route("POST", QStringLiteral("/api/askai/meeting-preparation/"), Reply::json(200, "{}"));
    server.route("POST", QStringLiteral("/api/askai/meeting-from-url/"), Reply::json(200, "{}"));
    server.route("POST", QStringLiteral("/api/askai/start-call/"), Reply::json(200, "{}"));
    server.route("POST", QStringLiteral("/api/askai/end-call/"), Reply::json(200, "{}"));
    server.route("POST", QStringLiteral("/api/askai/quick/"), Reply::json(200, fixture("quick_answer.json")));
    server.route("GET", QStringLiteral("/api/askai/*"), Reply::json(200, fixture("call_insights.json")));

    server.route("POST", QStringLiteral("/api/calls/prepare-from-meeting/"),
                 [preparations](const Request &request) { return preparations->prepare(request); });
    server.route("GET", QStringLiteral("/api/calls/"), [](const Request &request) {
        return pageOf(request) > 1 ? Reply::json(200, "[]") : Reply::json(200, fixture("calls_page.json"));
    });
    server.route("GET", QStringLiteral("/api/calls/*"),
                 [preparations](const Request &request) { return callResource(request, *preparations); });

    const Reply summary = Reply::json(200, fixture("call_summary.json"));
    server.route("GET", QStringLiteral("/api/coach/sessions/*"), [summary](const Request &request) {
        return request.path.endsWith(u"/summary/") ? summary : Reply::passOn();
    });
    server.route("GET", QStringLiteral("/api/coach/calls/*"), [summary](const Request &request) {
        return request.path.endsWith(u"/live-summary/") ? summary : Reply::passOn();
    });

    server.route("POST", QStringLiteral("/api/integration/gladia/websocket/"), [&server](const Request &) {
        QUrl socket = server.baseUrl();
        socket.setScheme(QStringLiteral("ws"));
        socket.setPath(QStringLiteral("/ws/gladia/dev-session"));
        const QJsonObject reply {{QStringLiteral("id"), QStringLiteral("dev-session")},
                                 {QStringLiteral("url"), socket.toString()}};
        return Reply::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
    });
}

} // namespace ph::devserver
