#include "devserver/ModelFixtures.h"

#include "devserver/DevServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace ph::devserver {

namespace {

// The day the fixtures' calendar times are written on.
constexpr QByteArrayView fixtureDay = "2025-03-04";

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

Reply callBrief(qint64 callId)
{
    QJsonObject brief = QJsonDocument::fromJson(fixture("call_brief.json")).object();
    brief[u"call_id"] = callId;
    return Reply::json(200, QJsonDocument(brief).toJson(QJsonDocument::Compact));
}

void serveModelFixtures(DevServer &server)
{
    server.route("GET", QStringLiteral("/api/askai/all-upcoming-events/"), [](const Request &request) {
        // The meetings fall on the day asked for, so the calendar shows them.
        QByteArray body = fixture("upcoming_events.json");
        const QString day = QUrlQuery(request.query).queryItemValue(QStringLiteral("date"));
        if (day.size() == fixtureDay.size())
            body.replace(fixtureDay, day.toLatin1());
        return Reply::json(200, body);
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
