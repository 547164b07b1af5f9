/*
 * Answers the integration endpoints from state held in memory, which tests set and read through
 * the header's accessors. Link and OAuth address requests hand out addresses, while a visit to the
 * connector page or a token exchange marks an integration connected in m_connected, the table the
 * status list is built from. Handlers under /api/ first ask the backend for the bearer's email and
 * answer 401 without one, before they count or record anything. Error switches come after that
 * counting, so failed attempts show up in the counters and lists too.
 */
#include "devserver/IntegrationRoutes.h"

#include "devserver/Backend.h"
#include "devserver/JsonReplies.h"

#include <QUrlQuery>
#include <QUuid>

namespace ph::devserver {
namespace {

using json = nlohmann::json;

// The integration a connector app links.
QString typeOfApp(const QString &app)
{
    // The one app whose name differs from its integration type; other names serve as the type
    // unchanged.
    if (app == u"microsoft_outlook_calendar")
        return QStringLiteral("outlook_calendar");
    return app;
}

} // namespace

// The handlers capture `this`, so this object has to live as long as the server may dispatch to
// them. The events route is not among them: setEvents() adds it.
IntegrationRoutes::IntegrationRoutes(DevServer &server, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_backend(backend)
{
    server.route("GET", QStringLiteral("/api/integration/status/"),
                 [this](const Request &request) { return status(request); });
    server.route("POST", QStringLiteral("/api/integration/pipedream/connect/url/"),
                 [this](const Request &request) { return link(request); });
    server.route("GET", QStringLiteral("/connect/*"), [this](const Request &request) { return page(request); });
    server.route("GET", QStringLiteral("/api/integration/oauth/url/"),
                 [this](const Request &request) { return oauthUrl(request); });
    server.route("POST", QStringLiteral("/api/integration/oauth/token/"),
                 [this](const Request &request) { return token(request); });
    server.route("DELETE", QStringLiteral("/api/integration/integrations/*"),
                 [this](const Request &request) { return removal(request); });
}

void IntegrationRoutes::setConnected(const QString &integrationType, bool connected)
{
    // Unlinking with false keeps the entry, so the status list still shows the type as not
    // connected; a removal request drops the row altogether.
    m_connected.insert(integrationType, connected);
}

void IntegrationRoutes::setEvents(const json &googleEvents, const json &outlookEvents)
{
    // m_events is null until the first call, so its being an object tells that the route exists
    // already. Later calls replace the data without registering the route again.
    const bool routed = m_events.is_object();
    m_events = json {{"google_meetings", googleEvents},
                     {"outlook_meetings", outlookEvents},
                     {"total_count", googleEvents.size() + outlookEvents.size()}};
    if (!routed)
        m_server.route("GET", QStringLiteral("/api/askai/all-upcoming-events/"),
                       [this](const Request &request) { return events(request); });
}

void IntegrationRoutes::setSourceErrors(const QString &googleError, const QString &outlookError)
{
    m_googleError = googleError;
    m_outlookError = outlookError;
}

Reply IntegrationRoutes::events(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return detailReply(401, "Authentication credentials were not provided.");
    // Errors go into a copy, so clearing them with setSourceErrors() leaves no trace in later
    // answers. Events and errors can appear together.
    json body = m_events;
    if (!m_googleError.isEmpty())
        body["google_error"] = m_googleError.toStdString();
    if (!m_outlookError.isEmpty())
        body["outlook_error"] = m_outlookError.toStdString();
    return jsonReply(200, body);
}

Reply IntegrationRoutes::oauthUrl(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return detailReply(401, "Authentication credentials were not provided.");
    const QString type = QUrlQuery(request.query).queryItemValue(QStringLiteral("integration_type"));
    // A preset address is returned as it stands, and m_lastState keeps its former value.
    if (!m_oauthAddress.isEmpty())
        return jsonReply(200, json {{"auth_url", m_oauthAddress.toStdString()}});
    QUrl url = m_server.baseUrl();
    url.setPath(QStringLiteral("/oauth/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("integration_type"), type);
    // Cleared first, so that lastOAuthState() is empty after an address without a state instead of
    // showing the one before.
    m_lastState.clear();
    if (!m_oauthWithoutState) {
        m_lastState = QUuid::createUuid().toString(QUuid::WithoutBraces);
        query.addQueryItem(QStringLiteral("state"), m_lastState);
    }
    url.setQuery(query);
    return jsonReply(200, json {{"auth_url", url.toString().toStdString()}});
}

Reply IntegrationRoutes::token(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return detailReply(401, "Authentication credentials were not provided.");
    // With exceptions off, a malformed body yields a discarded value instead of throwing. It is
    // recorded all the same, fails is_object() below, and so connects nothing.
    const json body = json::parse(request.body.toStdString(), nullptr, false);
    m_tokenExchanges.append(body);
    if (m_tokenError != 0)
        return detailReply(m_tokenError, "The code could not be exchanged");
    if (body.is_object() && body.contains("integration_type") && body["integration_type"].is_string())
        m_connected.insert(QString::fromStdString(body["integration_type"].get<std::string>()), true);
    return jsonReply(200, json {{"status", "connected"}});
}

Reply IntegrationRoutes::removal(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return detailReply(401, "Authentication credentials were not provided.");
    // The type is whatever follows the prefix, less one trailing slash:
    // "/api/integration/integrations/google_calendar/" gives "google_calendar".
    QString type = request.path.mid(QStringLiteral("/api/integration/integrations/").size());
    if (type.endsWith(u'/'))
        type.chop(1);
    m_removals.append(type);
    if (m_removalError != 0)
        return detailReply(m_removalError, "The integration could not be removed");
    // Reached only when no error is set, so a failed removal leaves the integration linked. A type
    // that isn't in the table also gets 204.
    m_connected.remove(type);
    return Reply::empty(204);
}

Reply IntegrationRoutes::status(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return detailReply(401, "Authentication credentials were not provided.");
    ++m_statusReads;
    if (m_statusError != 0)
        return detailReply(m_statusError, "Integration statuses unavailable");
    json rows = json::array();
    // QHash has no defined order, so callers must find rows by type, not by position.
    for (auto it = m_connected.cbegin(); it != m_connected.cend(); ++it)
        rows.push_back(
            {{"integration_type", it.key().toStdString()}, {"is_connected", it.value()}, {"is_expired", false}});
    return jsonReply(200, rows);
}

Reply IntegrationRoutes::link(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return detailReply(401, "Authentication credentials were not provided.");
    ++m_linkRequests;
    if (m_linkError != 0)
        return detailReply(m_linkError, "The connector is unavailable");
    const json body = json::parse(request.body.toStdString(), nullptr, false);
    // The unusable link still comes with status 200, so the client has to notice it from the text
    // itself.
    if (m_invalidLink)
        return jsonReply(200, json {{"connect_link_url", "not a link"}});
    // A missing or non-string app_name falls back to "app". With "google_calendar" the link ends
    // in "/connect/google_calendar", which page() takes apart again.
    const bool named = body.is_object() && body.contains("app_name") && body["app_name"].is_string();
    const QString app = named ? QString::fromStdString(body["app_name"].get<std::string>()) : QStringLiteral("app");
    QUrl url = m_server.baseUrl();
    url.setPath(QStringLiteral("/connect/") + app);
    return jsonReply(200, json {{"connect_link_url", url.toString().toStdString()}});
}

Reply IntegrationRoutes::page(const Request &request)
{
    ++m_pageVisits;
    const QString app = request.path.mid(QStringLiteral("/connect/").size());
    const QString type = typeOfApp(app);
    // The table is updated before the signal, so a directly connected slot already sees
    // isConnected() return true. Each visit emits again, even if the type was linked before.
    m_connected.insert(type, true);
    emit linked(type);
    Reply reply = Reply::empty(200);
    reply.body = "<html><body><p>Connected. You can close this page.</p></body></html>";
    reply.headers = {{"Content-Type", "text/html"}};
    return reply;
}

} // namespace ph::devserver

#include "moc_IntegrationRoutes.cpp"
