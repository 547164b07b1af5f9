#include "devserver/IntegrationRoutes.h"

#include "devserver/Backend.h"

namespace ph::devserver {
namespace {

using json = nlohmann::json;

Reply jsonOf(int status, const json &body)
{
    return Reply::json(status, QByteArray::fromStdString(body.dump()));
}

Reply problem(int status, const char *text)
{
    return jsonOf(status, json {{"detail", text}});
}

// The integration a connector app links.
QString typeOfApp(const QString &app)
{
    if (app == u"microsoft_outlook_calendar")
        return QStringLiteral("outlook_calendar");
    return app;
}

} // namespace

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
}

void IntegrationRoutes::setConnected(const QString &integrationType, bool connected)
{
    m_connected.insert(integrationType, connected);
}

void IntegrationRoutes::setEvents(const json &googleEvents, const json &outlookEvents)
{
    const json body {{"google_meetings", googleEvents},
                     {"outlook_meetings", outlookEvents},
                     {"total_count", googleEvents.size() + outlookEvents.size()}};
    m_server.route("GET", QStringLiteral("/api/askai/all-upcoming-events/"), [this, body](const Request &request) {
        if (!m_backend.bearerEmail(request))
            return problem(401, "Authentication credentials were not provided.");
        return jsonOf(200, body);
    });
}

Reply IntegrationRoutes::status(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return problem(401, "Authentication credentials were not provided.");
    ++m_statusReads;
    if (m_statusError != 0)
        return problem(m_statusError, "Integration statuses unavailable");
    json rows = json::array();
    for (auto it = m_connected.cbegin(); it != m_connected.cend(); ++it)
        rows.push_back(
            {{"integration_type", it.key().toStdString()}, {"is_connected", it.value()}, {"is_expired", false}});
    return jsonOf(200, rows);
}

Reply IntegrationRoutes::link(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return problem(401, "Authentication credentials were not provided.");
    ++m_linkRequests;
    if (m_linkError != 0)
        return problem(m_linkError, "The connector is unavailable");
    const json body = json::parse(request.body.toStdString(), nullptr, false);
    if (m_invalidLink)
        return jsonOf(200, json {{"connect_link_url", "not a link"}});
    const bool named = body.is_object() && body.contains("app_name") && body["app_name"].is_string();
    const QString app = named ? QString::fromStdString(body["app_name"].get<std::string>()) : QStringLiteral("app");
    QUrl url = m_server.baseUrl();
    url.setPath(QStringLiteral("/connect/") + app);
    return jsonOf(200, json {{"connect_link_url", url.toString().toStdString()}});
}

Reply IntegrationRoutes::page(const Request &request)
{
    ++m_pageVisits;
    const QString app = request.path.mid(QStringLiteral("/connect/").size());
    const QString type = typeOfApp(app);
    m_connected.insert(type, true);
    emit linked(type);
    Reply reply = Reply::empty(200);
    reply.body = "<html><body><p>Connected. You can close this page.</p></body></html>";
    reply.headers = {{"Content-Type", "text/html"}};
    return reply;
}

} // namespace ph::devserver
