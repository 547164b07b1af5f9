#include "core/NetworkClient.h"

#include "core/AppConfig.h"
#include "core/AuthEndpoints.h"
#include "core/AuthManager.h"
#include "core/HttpExchange.h"
#include "core/TokenRefreshActor.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace ph {
namespace {

using Transfer = NetworkClient::Transfer;

QNetworkReply *transfer(QNetworkAccessManager &network, QNetworkRequest request, const QByteArray &method,
                        const std::optional<QByteArray> &body, const NetworkClient::Limits &limits,
                        std::function<void(Transfer)> done)
{
    // The bounds ride on the request; a manager that is not the bounded kind
    // (one a caller made itself) gets them on the reply all the same.
    BoundedNetworkAccessManager::setLimits(request, limits.replyLimits());
    QNetworkReply *reply
        = body ? network.sendCustomRequest(request, method, *body) : network.sendCustomRequest(request, method);
    boundReply(*reply, limits.replyLimits());
    // The body is taken as it arrives, so Qt's read buffer stays small, and
    // counted exactly; it is held once, in a buffer sized by its announced
    // length when there is one.
    auto received = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, received, maxBytes = limits.maxReplyBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > 0 && length.toLongLong() <= maxBytes)
            received->reserve(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received, maxBytes = limits.maxReplyBytes] {
        received->append(reply->readAll());
        if (received->size() > maxBytes)
            cutReply(*reply, ReplyCut::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, received, maxBytes = limits.maxReplyBytes, done = std::move(done)] {
                         reply->deleteLater();
                         received->append(reply->readAll());
                         Transfer result;
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         result.networkError = reply->error();
                         switch (BoundedNetworkAccessManager::cutOf(*reply)) {
                         case ReplyCut::TooLarge:
                             result.transportError = APIError::decodingError(
                                 QStringLiteral("The reply is larger than %1 bytes.").arg(maxBytes));
                             result.cutShort = true;
                             break;
                         case ReplyCut::TooSlow:
                             result.transportError = APIError::timedOut();
                             result.cutShort = true;
                             break;
                         case ReplyCut::None:
                             if (status.isValid()) {
                                 result.status = status.toInt();
                                 result.body = std::move(*received);
                             } else if (reply->error() != QNetworkReply::NoError) {
                                 result.transportError = APIError::networkError(reply->errorString());
                             } else {
                                 result.body = std::move(*received);
                             }
                             break;
                         }
                         done(std::move(result));
                     });
    return reply;
}

// One backend request over a connection of its own, read off the socket so
// the answer's headers count toward its size bound and its silence as its
// body does (core/HttpExchange.h).
void restTransfer(const QNetworkRequest &request, const QByteArray &method, const std::optional<QByteArray> &body,
                  const NetworkClient::Limits &limits, std::function<void(Transfer)> done)
{
    HttpExchangeLimits bounds;
    bounds.deadline = limits.deadline;
    bounds.silence = limits.silence;
    bounds.firstByte = limits.silence;
    bounds.maxBytes = limits.maxReplyBytes;
    HttpExchange::start(request, method, body, bounds, std::move(done));
}

std::optional<QByteArray> encodedBody(const APIEndpoint &endpoint)
{
    if (!endpoint.body())
        return std::nullopt;
    return json::dump(*endpoint.body());
}

// Whether every segment of a path names something: an id that was empty,
// "." or ".." would make the path name another resource once it is resolved
// against the base (dot segments are removed there), so such a path is never
// sent. Only the last segment (after a trailing "/") may be empty.
bool hasOnlyNamedSegments(const QString &path)
{
    const qsizetype query = path.indexOf(u'?');
    const QList<QStringView> segments = QStringView(path).left(query < 0 ? path.size() : query).split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments[i] == u"." || segments[i] == u"..")
            return false;
        if (segments[i].isEmpty() && i != segments.size() - 1)
            return false;
    }
    return true;
}

// The request of a backend path: the JSON headers, no token.
std::optional<QNetworkRequest> jsonRequest(const QUrl &base, const QString &path)
{
    if (!hasOnlyNamedSegments(path))
        return std::nullopt;
    const QUrl relative = QUrl::fromEncoded(path.toUtf8(), QUrl::StrictMode);
    if (!relative.isValid() || !base.isValid())
        return std::nullopt;
    const QUrl url = base.resolved(relative);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("ngrok-skip-browser-warning", "true");
    return request;
}

void setBearer(QNetworkRequest &request, const std::optional<QString> &token)
{
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
}

} // namespace

NetworkClient::NetworkClient(AuthManager &authManager, QUrl baseURL, TokenRefreshActor *refreshActor)
    : m_authManager(&authManager)
    , m_baseURL(baseURL.isEmpty() ? AppConfig::backendBaseURL() : std::move(baseURL))
    , m_refreshActor(refreshActor ? refreshActor : &TokenRefreshActor::shared())
{ }

namespace {

QPointer<QNetworkAccessManager> g_sharedNetwork;

// The manager's worker thread must end while the application object still
// stands: as one of its children it would go after the application has let
// go of itself, and a last event of that thread would find no application.
void releaseSharedNetwork()
{
    delete g_sharedNetwork.data();
}

} // namespace

QNetworkAccessManager &NetworkClient::sharedNetwork()
{
    if (!g_sharedNetwork) {
        // A request without limits of its own may be read only when it ends.
        ReplyLimits defaults = NetworkClient::Limits().replyLimits();
        defaults.readBuffer = 0;
        g_sharedNetwork = new BoundedNetworkAccessManager(defaults, QCoreApplication::instance());
        qAddPostRoutine(releaseSharedNetwork);
    }
    return *g_sharedNetwork;
}

QNetworkReply *NetworkClient::exchange(QNetworkAccessManager &network, const QNetworkRequest &request,
                                       const QByteArray &method, const std::optional<QByteArray> &body,
                                       const Limits &limits, std::function<void(Transfer)> done)
{
    return transfer(network, request, method, body, limits, std::move(done));
}

NetworkClient::Limits NetworkClient::limitsFor(Limits limits, const APIEndpoint &endpoint)
{
    if (endpoint.maxReplyBytes())
        limits.maxReplyBytes = std::min(limits.maxReplyBytes, *endpoint.maxReplyBytes());
    return limits;
}

std::optional<QNetworkRequest> NetworkClient::makeRequest(const APIEndpoint &endpoint) const
{
    return jsonRequest(m_baseURL, endpoint.target());
}

// The life of one call: token, send, one refresh and resend on a 401, status.
class NetworkClient::Call : public std::enable_shared_from_this<NetworkClient::Call>
{
public:
    Call(const NetworkClient &client, APIEndpoint endpoint, QObject *context, RequestDone<QByteArray> done)
        : m_client(client)
        , m_endpoint(std::move(endpoint))
        , m_context(context)
        , m_hasContext(context != nullptr)
        , m_done(std::move(done))
    { }

    void start()
    {
        if (m_endpoint.isPublic())
            return send(std::nullopt, false);
        AuthManager *auth = m_client.m_authManager;
        if (!auth)
            return finish(APIError::noTokenAvailable());
        auth->withAccessToken(nullptr, [self = shared_from_this()](const std::optional<QString> &token) {
            if (!token)
                return self->finish(APIError::noTokenAvailable());
            self->send(token, true);
        });
    }

private:
    void send(const std::optional<QString> &token, bool mayRefresh)
    {
        std::optional<QNetworkRequest> request = m_client.makeRequest(m_endpoint);
        if (!request)
            return finish(APIError::invalidURL());
        setBearer(*request, token);
        restTransfer(*request, m_endpoint.methodName(), encodedBody(m_endpoint),
                     limitsFor(m_client.limits(), m_endpoint),
                     [self = shared_from_this(), mayRefresh](Transfer result) {
                         if (result.transportError)
                             return self->finish(*result.transportError);
                         if (result.status == 401 && mayRefresh)
                             return self->refreshAndResend();
                         if (result.status != 0 && (result.status < 200 || result.status > 299))
                             return self->finish(APIError::httpError(result.status, result.body));
                         self->finish(std::move(result.body));
                     });
    }

    void refreshAndResend()
    {
        refreshSession(m_client, [self = shared_from_this()](const APIResult<std::optional<QString>> &token) {
            if (!token)
                return self->finish(token.error());
            // The retry goes out with the token now in memory, also when
            // storing the new tokens failed (the AuthManager reports that).
            self->send(token.value(), false);
        });
    }

public:
    // One refresh of the session of `client`, joined with any other in
    // flight: the access token in memory afterwards, or the error (a refused
    // refresh ends the session and gives sessionExpired).
    static void refreshSession(const NetworkClient &client,
                               std::function<void(const APIResult<std::optional<QString>> &)> done)
    {
        AuthManager *auth = client.m_authManager;
        if (!auth)
            return done(APIError::sessionExpired());
        // The session the refresh is for: its answer is dropped when the user
        // has signed out (or in again) meanwhile.
        const quint64 generation = auth->sessionGeneration();
        auth->keychain().loadText(
            AuthManager::kRefreshToken, auth, [client, generation, done](const std::optional<QString> &token) {
                AuthManager *auth = client.m_authManager;
                if (!auth || auth->sessionGeneration() != generation)
                    return done(APIError::sessionExpired());
                if (!token)
                    return auth->expireSession(std::nullopt, [done] { done(APIError::sessionExpired()); });
                const QUrl base = client.m_baseURL;
                const Limits limits = client.m_limits;
                client.m_refreshActor->refresh(
                    *token,
                    [base, limits](const QString &refreshToken, TokenRefreshActor::Done refreshDone) {
                        refreshTokens(base, limits, refreshToken, std::move(refreshDone));
                    },
                    [client, tried = *token, generation, done](const TokenRefreshActor::Result &result) {
                        AuthManager *auth = client.m_authManager;
                        if (!auth || auth->sessionGeneration() != generation)
                            return done(APIError::sessionExpired());
                        if (!result) {
                            if (result.error().isHttpError(401) || result.error().isHttpError(403))
                                return auth->expireSession(tried, [done] { done(APIError::sessionExpired()); });
                            return done(result.error());
                        }
                        auth->saveRefreshedTokens(result.value(), generation);
                        done(auth->accessToken());
                    });
            });
    }

private:
    static void refreshTokens(const QUrl &base, Limits limits, const QString &refreshToken,
                              TokenRefreshActor::Done done)
    {
        const APIEndpoint endpoint = AuthEndpoints::refreshToken(RefreshRequest {refreshToken});
        const std::optional<QNetworkRequest> request = jsonRequest(base, endpoint.target());
        if (!request)
            return done(APIError::invalidURL());
        restTransfer(*request, endpoint.methodName(), encodedBody(endpoint), limitsFor(limits, endpoint),
                     [done](Transfer result) {
                         if (result.transportError)
                             return done(*result.transportError);
                         if (result.status != 0 && (result.status < 200 || result.status > 299))
                             return done(APIError::httpError(result.status, result.body));
                         done(decode<RefreshResponse>(result.body));
                     });
    }

    void finish(APIResult<QByteArray> result)
    {
        if (m_hasContext && !m_context)
            return;
        if (m_done)
            m_done(result);
    }

    NetworkClient m_client;
    APIEndpoint m_endpoint;
    QPointer<QObject> m_context;
    bool m_hasContext;
    RequestDone<QByteArray> m_done;
};

void NetworkClient::requestBody(const APIEndpoint &endpoint, QObject *context, RequestDone<QByteArray> done) const
{
    std::make_shared<Call>(*this, endpoint, context, std::move(done))->start();
}

void NetworkClient::refreshAccessToken(QObject *context, std::function<void(const APIResult<QString> &)> done) const
{
    QPointer<QObject> guard = context;
    const bool hasContext = context != nullptr;
    Call::refreshSession(*this,
                         [guard, hasContext, done = std::move(done)](const APIResult<std::optional<QString>> &token) {
                             if (hasContext && !guard)
                                 return;
                             if (!token)
                                 return done(token.error());
                             if (!token.value())
                                 return done(APIError::noTokenAvailable());
                             done(*token.value());
                         });
}

void NetworkClient::send(const APIEndpoint &endpoint, QObject *context, SendDone done) const
{
    requestBody(endpoint, context, [done = std::move(done)](const APIResult<QByteArray> &result) {
        if (done)
            done(result ? APIResult<void>() : APIResult<void>(result.error()));
    });
}

} // namespace ph
