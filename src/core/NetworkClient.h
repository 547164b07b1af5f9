#pragma once

#include "core/APIEndpoint.h"
#include "core/APIError.h"
#include "core/BoundedNetwork.h"
#include "core/Json.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace ph {

class AuthManager;
class TokenRefreshActor;

// Sends one APIEndpoint to the backend: JSON headers, a 60-second timeout, the
// reply bounded by the route's own size (APIEndpoint::maxReplyBytes) and,
// except on public (sign-in) endpoints, the signed-in user's bearer token. A
// 401 joins the one shared token refresh and resends once; a refused refresh
// ends the session. Every failure reaches the caller as an APIError. Nothing is
// logged: no URL, header, token or body.
//
// Main thread only. Each request goes over a connection of its own
// (core/HttpExchange.h), read off the socket so the reply's headers count
// toward its size bound and its silence as its body does, and its body is
// held once while it arrives; the completion runs on the main thread, and
// not at all when `context` is gone by then. Clients are cheap: every one
// shares the AuthManager it is given and TokenRefreshActor::shared().
class NetworkClient
{
public:
    using SendDone = std::function<void(const APIResult<void> &result)>;
    template<typename T> using RequestDone = std::function<void(const APIResult<T> &result)>;

    // What one request may take: the whole exchange must end within
    // `deadline` (a server that keeps sending a byte now and then cannot hold
    // it open), no wait for the next byte may pass `silence`, and a reply
    // body past `maxReplyBytes` is refused as a decoding error while it
    // arrives, without being read whole (the headers count toward it). A
    // reply cut for time fails as APIError::timedOut().
    struct Limits
    {
        std::chrono::milliseconds deadline {60'000};
        qint64 maxReplyBytes = 64 * 1024 * 1024;
        std::chrono::milliseconds silence {30'000};

        // Qt's own buffer stays small: the reply is taken as it arrives.
        ReplyLimits replyLimits() const { return {maxReplyBytes, deadline, silence, 256 * 1024}; }
    };

    // baseURL: AppConfig::backendBaseURL() unless given.
    explicit NetworkClient(AuthManager &authManager, QUrl baseURL = {}, TokenRefreshActor *refreshActor = nullptr);

    // Succeeds on any 2xx reply; the body is ignored.
    void send(const APIEndpoint &endpoint, QObject *context, SendDone done) const;

    // Decodes a 2xx reply as T (through from_json); an empty body never decodes.
    template<typename T>
    void request(const APIEndpoint &endpoint, QObject *context, std::type_identity_t<RequestDone<T>> done) const
    {
        requestBody(endpoint, context, [done = std::move(done)](const APIResult<QByteArray> &body) {
            if (!body)
                return done(body.error());
            done(decode<T>(body.value()));
        });
    }

    // The raw body of a 2xx reply.
    void requestBody(const APIEndpoint &endpoint, QObject *context, RequestDone<QByteArray> done) const;

    // Refreshes the session's access token as a 401 reply does (joining the
    // one shared refresh) and gives the new token, for requests that carry
    // the token themselves; a refused refresh ends the session.
    void refreshAccessToken(QObject *context, std::function<void(const APIResult<QString> &)> done) const;

    const QUrl &baseURL() const { return m_baseURL; }
    const Limits &limits() const { return m_limits; }
    void setLimits(Limits limits) { m_limits = limits; }
    // The limits one endpoint's request goes out under: `limits`, with the
    // reply bound of the endpoint's route where it has a smaller one.
    static Limits limitsFor(Limits limits, const APIEndpoint &endpoint);

    // The request of an endpoint without the bearer header; nothing when the
    // path does not form a URL against the base.
    std::optional<QNetworkRequest> makeRequest(const APIEndpoint &endpoint) const;

    template<typename T> static APIResult<T> decode(const QByteArray &body)
    {
        auto parsed = json::parse(body);
        if (!parsed)
            return APIError::decodingError(QStringLiteral("the reply is not JSON"));
        return decode<T>(*parsed);
    }

    template<typename T> static APIResult<T> decode(const Json &value)
    {
        if constexpr (std::is_same_v<T, Json>) {
            return value;
        } else {
            // Records throw the JSON library's exceptions or the shared
            // DecodeError; either is a reply that did not decode, never a crash.
            try {
                return value.template get<T>();
            } catch (const std::exception &e) {
                return APIError::decodingError(QString::fromUtf8(e.what()));
            }
        }
    }

    // One finished transfer: an HTTP status and body, or a transport failure.
    struct Transfer
    {
        std::optional<APIError> transportError;
        int networkError = 0; // QNetworkReply::NetworkError of the transfer
        bool cutShort = false; // past the deadline or the size bound
        int status = 0; // 0: the response was not HTTP
        QByteArray body;
    };

    // One exchange outside the backend's session, under `limits`: no token,
    // no refresh, the request sent as it is given. `done` runs once, on the
    // network manager's thread; the reply is returned so the caller can abort
    // it (which ends in `done` with a transport failure).
    static QNetworkReply *exchange(QNetworkAccessManager &network, const QNetworkRequest &request,
                                   const QByteArray &method, const std::optional<QByteArray> &body,
                                   const Limits &limits, std::function<void(Transfer)> done);

    // The network manager every client shares (main thread), bounded as
    // every other in the process (core/BoundedNetwork.h).
    static QNetworkAccessManager &sharedNetwork();

private:
    class Call;

    QPointer<AuthManager> m_authManager;
    QUrl m_baseURL;
    TokenRefreshActor *m_refreshActor;
    Limits m_limits;
};

} // namespace ph
