#include "devserver/Backend.h"

#include "devserver/ChatRoutes.h"
#include "devserver/DictationCloudRoutes.h"
#include "devserver/IntegrationRoutes.h"
#include "devserver/JsonReplies.h"
#include "devserver/KnowledgeRoutes.h"
#include "devserver/LogoRoutes.h"
#include "devserver/ReleaseFeedRoutes.h"
#include "devserver/SignInRoutes.h"
#include "devserver/SyncRoutes.h"
#include "devserver/TranscriptionRoutes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace ph::devserver {
namespace {

using nlohmann::json;

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool isPublic(const QString &path)
{
    static const QSet<QString> paths = {
        QStringLiteral("/api/auth/v1/login/"),          QStringLiteral("/api/auth/v2/email/signup/"),
        QStringLiteral("/api/auth/v1/refresh/"),        QStringLiteral("/api/auth/v1/google_login/"),
        QStringLiteral("/api/auth/v2/reset-password/"), QStringLiteral("/api/auth/v2/forgot-password/"),
    };
    return paths.contains(path);
}

// Plausible default replies of the operations that need no state, by method
// and path pattern ("{}" is one path segment).
struct DefaultRoute
{
    const char *method;
    const char *pattern;
    int status;
    const char *body;
};

constexpr DefaultRoute kDefaults[] = {
    {"POST", "/api/askai/current-meeting-predict/", 200, R"({"is_meeting":false})"},
    {"POST", "/api/askai/meeting-preparation/", 200, R"({"status":"queued"})"},
    {"POST", "/api/askai/meeting-from-url/", 200, R"({"status":"queued"})"},
    {"POST", "/api/askai/start-call/", 200, R"({"status":"started"})"},
    {"POST", "/api/askai/end-call/", 200, R"({"status":"ended"})"},
    {"POST", "/api/integration/gladia/websocket/", 200, R"({"url":"ws://127.0.0.1/ws/test/"})"},
    {"POST", "/api/askai/quick/", 200, R"({"answer":""})"},
    {"POST", "/api/calls/prepare-from-meeting/", 200,
     R"({"call_id":1,"call_preparation_status":"queued","calendar_provider":"google","calendar_event_id":"","please_wait_lock":false,"created":true,"prep_triggered":true})"},
    {"GET", "/api/askai/all-upcoming-events/", 200, R"({"events":[]})"},
    {"GET", "/api/calls/", 200, R"({"calls":[],"count":0})"},
    {"POST", "/api/calls/", 201, R"({"id":1})"},
    {"GET", "/api/calls/by-meeting/", 200, R"({"call":null})"},
    {"GET", "/api/calls/{}/brief/", 200, R"({})"},
    {"GET", "/api/calls/{}/transcripts/", 200, R"({"results":[],"count":0})"},
    {"GET", "/api/calls/{}/guidance/", 200, R"({"guidance":[]})"},
    {"POST", "/api/calls/{}/participants/{}/transcripts/", 201, R"({})"},
    {"POST", "/api/calls/{}/participants/", 201, R"({"id":1})"},
    {"GET", "/api/calls/{}/", 200, R"({"id":1})"},
    {"PATCH", "/api/calls/{}/", 200, R"({"id":1})"},
    {"POST", "/api/contacts/", 201, R"({"id":1})"},
    {"GET", "/api/coach/sessions/{}/summary/", 200, R"({})"},
    {"GET", "/api/coach/calls/{}/live-summary/", 200, R"({})"},
    {"GET", "/api/askai/{}/", 200, R"({})"},
    {"POST", "/api/chat/", 200, R"({"answer":""})"},
    {"GET", "/api/integration/status/", 200, R"([])"},
    {"GET", "/api/integration/oauth/url/", 200, R"({"url":"http://127.0.0.1/oauth"})"},
    {"POST", "/api/integration/oauth/token/", 200, R"({})"},
    {"POST", "/api/integration/pipedream/connect/url/", 200, R"({"connect_link_url":"http://127.0.0.1/connect"})"},
    {"DELETE", "/api/integration/integrations/{}/", 204, ""},
};

bool matches(const char *pattern, const QString &path)
{
    static QHash<QString, QRegularExpression> compiled;
    const QString key = QString::fromLatin1(pattern);
    auto it = compiled.find(key);
    if (it == compiled.end()) {
        QString expression = QRegularExpression::escape(key).replace(QStringLiteral("\\{\\}"), QStringLiteral("[^/]*"));
        it = compiled.insert(key, QRegularExpression(QStringLiteral("^") + expression + QStringLiteral("$")));
    }
    return it->match(path).hasMatch();
}

} // namespace

Backend::Backend(DevServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    addAccount(QString::fromLatin1(kDemoEmail), QString::fromLatin1(kDemoPassword), QStringLiteral("Demo"), true);
    m_onboarding.setStatus(QString::fromLatin1(kDemoEmail), QStringLiteral("completed"));
    for (const char *method : {"GET", "POST", "PATCH", "DELETE", "PUT"})
        server.route(method, QStringLiteral("/api/*"), [this](const Request &request) { return handle(request); });

    server.refuseWebSockets(QStringLiteral("/ws/refuse/"));
    auto echo = [](QWebSocket *socket, const QUrl &) {
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, &QWebSocket::sendTextMessage);
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, &QWebSocket::sendBinaryMessage);
    };
    server.onWebSocket(QStringLiteral("/ws/coach/"), echo);
    server.onWebSocket(QStringLiteral("/ws/test/"), [echo](QWebSocket *socket, const QUrl &url) {
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("close"))) {
            const int code = query.queryItemValue(QStringLiteral("close")).toInt();
            const QString reason = query.queryItemValue(QStringLiteral("reason"), QUrl::FullyDecoded);
            QTimer::singleShot(0, socket, [socket, code, reason] { closeWebSocket(socket, code, reason); });
        } else if (query.hasQueryItem(QStringLiteral("abort"))) {
            QTimer::singleShot(0, socket, [socket] { socket->abort(); });
        } else {
            echo(socket, url);
        }
    });
    m_signIn = std::make_unique<SignInRoutes>(server, *this);
    m_transcription = std::make_unique<TranscriptionRoutes>(server, *this);
    m_dictationCloud = std::make_unique<DictationCloudRoutes>(server, *this);
    m_sync = std::make_unique<SyncRoutes>(server, *this);
    m_integrations = std::make_unique<IntegrationRoutes>(server, *this);
    m_chat = std::make_unique<ChatRoutes>(server, *this);
    m_knowledge = std::make_unique<KnowledgeRoutes>(server, *this);
    serveLogos(server);
    serveReleaseFeed(server);
}

Backend::~Backend() = default;

void Backend::setPassword(const QString &email, const QString &password)
{
    if (auto it = m_accounts.find(email.toLower()); it != m_accounts.end())
        it->password = password;
}

void Backend::markVerified(const QString &email)
{
    if (auto it = m_accounts.find(email.toLower()); it != m_accounts.end())
        it->verified = true;
}

void Backend::addAccount(const QString &email, const QString &password, const QString &firstName, bool verified)
{
    m_accounts.insert(email.toLower(), Account {password, firstName, verified});
}

QString Backend::mintToken(const QString &email, const QString &firstName, bool emailVerified, const QString &tokenType)
{
    static int serial = 0;
    const json header {{"alg", "none"}, {"typ", "JWT"}};
    const json payload {
        {"token_type", tokenType.toStdString()},
        {"exp", QDateTime::currentSecsSinceEpoch() + 3600},
        {"jti", ++serial},
        {"user_info",
         {{"email", email.toStdString()},
          {"first_name", firstName.toStdString()},
          {"is_email_verified", emailVerified}}},
    };
    return QString::fromLatin1(base64Url(QByteArray::fromStdString(header.dump())) + '.'
                               + base64Url(QByteArray::fromStdString(payload.dump())) + ".unsigned");
}

Backend::Tokens Backend::issueTokens(const QString &email)
{
    const Account account = m_accounts.value(email.toLower());
    Tokens tokens {mintToken(email, account.firstName, account.verified),
                   mintToken(email, account.firstName, account.verified, QStringLiteral("refresh"))};
    m_accessTokens.insert(tokens.access, email.toLower());
    m_refreshTokens.insert(tokens.refresh, email.toLower());
    saveSessions();
    return tokens;
}

void Backend::expireAccessTokens()
{
    m_accessTokens.clear();
    saveSessions();
}

namespace {

json tokenTable(const QHash<QString, QString> &tokens)
{
    json table = json::object();
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
        table[it.key().toStdString()] = it.value().toStdString();
    return table;
}

bool readTokenTable(const json &table, QHash<QString, QString> &tokens)
{
    if (!table.is_object())
        return false;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->is_string())
            tokens.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
    return true;
}

} // namespace

bool Backend::keepSessionsIn(const QString &path)
{
    m_sessionFile = path;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const json stored = json::parse(file.readAll().toStdString(), nullptr, false);
    QHash<QString, QString> access;
    QHash<QString, QString> refresh;
    if (!stored.is_object() || !readTokenTable(stored.value("access", json()), access)
        || !readTokenTable(stored.value("refresh", json()), refresh))
        return false;
    m_accessTokens.insert(access);
    m_refreshTokens.insert(refresh);
    return true;
}

void Backend::saveSessions() const
{
    if (m_sessionFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_sessionFile).absolutePath());
    QSaveFile file(m_sessionFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Tokens are credentials, even a development server's.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const json stored {{"access", tokenTable(m_accessTokens)}, {"refresh", tokenTable(m_refreshTokens)}};
    file.write(QByteArray::fromStdString(stored.dump(1)));
    file.commit();
}

Reply Backend::tokenReply(int status, const QString &email)
{
    const Tokens tokens = issueTokens(email);
    return jsonReply(
        status,
        json {{"token", tokens.access.toStdString()},
              {"refresh_token", tokens.refresh.toStdString()},
              {"expiry", QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate).toStdString()}});
}

std::optional<QString> Backend::bearerEmail(const Request &request) const
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    const auto it = m_accessTokens.constFind(QString::fromLatin1(header.mid(7)));
    if (it == m_accessTokens.constEnd())
        return std::nullopt;
    return *it;
}

Reply Backend::handleAuth(const Request &request, const QString &path, const json &body)
{
    if (path == u"/api/auth/v1/login/") {
        const QString email = stringField(body, "username").toLower();
        const auto it = m_accounts.constFind(email);
        if (it == m_accounts.constEnd() || it->password != stringField(body, "password"))
            return detailReply(401, "No active account found with the given credentials");
        return tokenReply(200, email);
    }
    if (path == u"/api/auth/v1/refresh/") {
        ++m_refreshCount;
        Reply reply;
        if (m_refreshStatus != 0) {
            reply = detailReply(m_refreshStatus, "Refresh refused");
        } else {
            const QString token = stringField(body, "refresh");
            const auto it = m_refreshTokens.constFind(token);
            if (it == m_refreshTokens.constEnd()) {
                reply = detailReply(401, "Token is invalid or expired");
            } else {
                const QString email = *it;
                m_refreshTokens.remove(token); // refresh tokens rotate
                const Tokens tokens = issueTokens(email);
                reply = jsonReply(
                    200, json {{"access", tokens.access.toStdString()}, {"refresh", tokens.refresh.toStdString()}});
            }
        }
        reply.delay = m_refreshDelay;
        return reply;
    }
    if (path == u"/api/auth/v1/google_login/")
        return detailReply(400, "Google sign-in is not available on this server");
    const std::optional<QString> email = bearerEmail(request);
    if (!email)
        return detailReply(401, "Authentication credentials were not provided.");
    return detailReply(404, "Not found.");
}

Reply Backend::handle(const Request &request)
{
    const QString path = request.path;
    const json body = request.body.isEmpty() ? json::object() : json::parse(request.body.toStdString(), nullptr, false);
    if (path.startsWith(u"/api/auth/"))
        return handleAuth(request, path, body);
    if (!isPublic(path) && !bearerEmail(request))
        return detailReply(401, "Given token not valid for any token type");

    if (path == u"/api/telemetry/events" && request.method == "POST") {
        if (!body.is_array())
            return detailReply(400, "Expected a list of events");
        for (const json &event : body)
            m_telemetry.push_back(event);
        return jsonReply(202, json {{"accepted", body.size()}});
    }
    if (path.startsWith(u"/api/onboarding/"))
        return m_onboarding.handle(request, bearerEmail(request).value_or(QString()), body);
    for (const DefaultRoute &route : kDefaults) {
        if (request.method == route.method && matches(route.pattern, path))
            return route.status == 204 ? Reply::empty(204) : Reply::json(route.status, route.body);
    }
    return detailReply(404, "Not found.");
}

} // namespace ph::devserver

#include "moc_Backend.cpp"
