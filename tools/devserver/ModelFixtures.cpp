#include "devserver/ModelFixtures.h"

#include "devserver/DevServer.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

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

// The fixture's calendar event whose call is `fixtureCallId`; empty when none.
QJsonObject fixtureEventOfCall(qint64 fixtureCallId)
{
    const QJsonObject events = QJsonDocument::fromJson(fixture("upcoming_events.json")).object();
    for (const QString &key : {QStringLiteral("google_meetings"), QStringLiteral("outlook_meetings")}) {
        for (const QJsonValue &value : events[key].toArray()) {
            const QJsonObject event = value.toObject();
            if (event[u"parley_hound_call"].toObject()[u"call_id"].toInteger() == fixtureCallId)
                return event;
        }
    }
    return {};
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

int pageOf(const Request &request)
{
    return QUrlQuery(request.query).queryItemValue(QStringLiteral("page")).toInt();
}

// "/api/calls/<id>/...": one call's detail, brief, transcript or guidance;
// the backend's defaults answer the other paths under "/api/calls/".
Reply callResource(const Request &request)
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
    if (resource == u"brief")
        return callBrief(parts.at(0).toLongLong());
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

Reply callBrief(qint64 callId)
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
        const QString status = event[u"parley_hound_call"].toObject()[u"call_preparation_status"].toString();
        brief[u"call_preparation_status"] = status;
        brief[u"is_ready"] = status == u"s3_preparation_complete";
    }
    return Reply::json(200, QJsonDocument(brief).toJson(QJsonDocument::Compact));
}

void serveModelFixtures(DevServer &server)
{
    server.route("GET", QStringLiteral("/api/askai/all-upcoming-events/"), [](const Request &request) {
        // The meetings fall on the day asked for, so the calendar shows them,
        // each with the call of that day's meeting.
        QByteArray body = fixture("upcoming_events.json");
        const QDate day
            = QDate::fromString(QUrlQuery(request.query).queryItemValue(QStringLiteral("date")), Qt::ISODate);
        if (!day.isValid())
            return Reply::json(200, body);
        body.replace(fixtureDay, day.toString(Qt::ISODate).toLatin1());
        QJsonObject events = QJsonDocument::fromJson(body).object();
        for (const QString &key : {QStringLiteral("google_meetings"), QStringLiteral("outlook_meetings")}) {
            QJsonArray list = events[key].toArray();
            for (QJsonValueRef value : list) {
                QJsonObject event = value.toObject();
                if (!event.contains(u"parley_hound_call"))
                    continue;
                QJsonObject call = event[u"parley_hound_call"].toObject();
                call[u"call_id"] = meetingCallId(day, call[u"call_id"].toInteger());
                event[u"parley_hound_call"] = call;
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
                 Reply::json(200, fixture("prepare_from_meeting.json")));
    server.route("GET", QStringLiteral("/api/calls/"), [](const Request &request) {
        return pageOf(request) > 1 ? Reply::json(200, "[]") : Reply::json(200, fixture("calls_page.json"));
    });
    server.route("GET", QStringLiteral("/api/calls/*"), callResource);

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
