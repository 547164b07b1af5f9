/*
 * Carries one POST to a cloud service from its credential to a single reply. A Credential hides
 * where the token comes from behind two callbacks, one that reads it and one that refreshes it,
 * and CloudHosts decides which URLs may be called. sendCloud makes an Exchange that reads the
 * token, sends, and on each answer pauses and resends, refreshes or finishes. The pending callback
 * holds a shared_ptr to the Exchange, so it lives while an answer is still due.
 */
#include "dictation/CloudExchange.h"

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/BuildKind.h"
#include "core/Loopback.h"
#include "core/NetworkClient.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

namespace ph::dictation {

// Answers inside the call to current(), from its own copy of the key. m_refresh stays empty, which
// makes isSession() false and a 401 final.
Credential Credential::key(const QString &key)
{
    Credential credential;
    credential.m_current = [key](TokenDone done) {
        done(key);
    };
    return credential;
}

Credential Credential::session(AuthManager &auth)
{
    // An exchange can outlive the AuthManager. The sources then answer none, because a TokenDone
    // that is never called would leave the exchange without an end.
    QPointer<AuthManager> guard = &auth;
    return session(
        [guard](TokenDone done) {
            if (!guard)
                return done(std::nullopt);
            guard->withAccessToken(nullptr, [done](const std::optional<QString> &token) { done(token); });
        },
        [guard](TokenDone done) {
            if (!guard)
                return done(std::nullopt);
            NetworkClient(*guard).refreshAccessToken(nullptr, [done](const APIResult<QString> &token) {
                done(token ? std::optional(token.value()) : std::nullopt);
            });
        });
}

Credential Credential::session(TokenSource current, TokenSource refresh)
{
    Credential credential;
    credential.m_current = std::move(current);
    credential.m_refresh = std::move(refresh);
    return credential;
}

void Credential::current(TokenDone done) const
{
    if (!m_current)
        return done(std::nullopt);
    m_current(std::move(done));
}

void Credential::refresh(TokenDone done) const
{
    if (!m_refresh)
        return done(std::nullopt);
    m_refresh(std::move(done));
}

namespace CloudHosts {

bool allowed(const QUrl &url)
{
    // Plain http to this computer (the development backend of make run) in
    // every build, to any other host only in developer builds.
    return isAllowedWebAddress(url, developerBuild());
}

// A missing slash is added, so a base path of /v1 and audio give /v1/audio, not /v1audio. The path
// itself must not begin with a slash, or two stand side by side. The base's query and fragment are
// dropped.
QUrl resolved(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = url.path();
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

namespace {

std::optional<QUrl> checked(const QUrl &url)
{
    return allowed(url) ? std::optional(url) : std::nullopt;
}

} // namespace

std::optional<QUrl> groq()
{
    return checked(AppConfig::groqAPIURL());
}

std::optional<QUrl> openAI()
{
    return checked(AppConfig::openAIAPIURL());
}

std::optional<QUrl> hostedDictation()
{
    return checked(resolved(AppConfig::backendBaseURL(), QStringLiteral("api/dictation/")));
}

} // namespace CloudHosts

namespace {

// One cloud exchange: sends, pauses and resends after transport failures, and
// refreshes a session's token once after a 401.
class Exchange : public std::enable_shared_from_this<Exchange>
{
public:
    // m_deadline reads m_request, not the moved-from parameter, and relies on m_request being
    // declared before it. m_hasContext is kept because a null QPointer cannot tell a context that
    // was never given from one that is gone.
    Exchange(CloudRequest request, Credential credential, const CloudOptions &options, QObject *context,
             std::function<void(const CloudReply &)> done)
        : m_request(std::move(request))
        , m_credential(std::move(credential))
        , m_clock(options.clock ? options.clock : &Clock::shared())
        , m_network(options.network ? options.network : &NetworkClient::sharedNetwork())
        , m_deadline(options.deadline.value_or(m_request.timeout))
        , m_context(context)
        , m_hasContext(context != nullptr)
        , m_done(std::move(done))
    { }

    void start()
    {
        m_credential.current([self = shared_from_this()](const std::optional<QString> &token) {
            self->m_token = token.value_or(QString());
            self->send();
        });
    }

private:
    void send()
    {
        // Asked before every send, since the network manager can be destroyed during a pause. This
        // ending is not retried and does not count as a send.
        if (!CloudHosts::allowed(m_request.url) || !m_network) {
            CloudReply reply;
            reply.transportFailed = true;
            reply.transportError = QStringLiteral("This build does not call that host.");
            return finish(reply);
        }
        QNetworkRequest request(m_request.url);
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        request.setRawHeader("Content-Type", m_request.contentType);
        // A redirect comes back as its 3xx status instead of being followed, so the token and the
        // body do not go on to a host that was not checked above.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        NetworkClient::Limits limits;
        limits.deadline = m_deadline;
        // The service answers once the whole recording is transcribed.
        limits.silence = m_deadline;
        limits.maxReplyBytes = 16 * 1024 * 1024;
        // m_attempt begins again after a refresh, m_sent does not. With 3 attempts, two transport
        // failures and a 401, then two more failures and a reply, m_sent ends at 6.
        ++m_attempt;
        ++m_sent;
        NetworkClient::exchange(
            *m_network, request, "POST", m_request.body, limits,
            [self = shared_from_this()](NetworkClient::Transfer transfer) { self->received(std::move(transfer)); });
    }

    void received(NetworkClient::Transfer transfer)
    {
        if (transfer.transportError) {
            // m_attempt already counts the send that failed: with 3 attempts the first and second
            // failure lead to a resend, the third is reported.
            if (m_attempt < m_request.attempts) {
                // The pause runs on the clock; nothing can interrupt it.
                m_clock->singleShot(m_request.pause, nullptr, [self = shared_from_this()] { self->send(); });
                return;
            }
            CloudReply reply;
            reply.transportFailed = true;
            reply.transportError = transfer.transportError->underlying();
            return finish(reply);
        }
        if (transfer.status == 401 && m_credential.isSession() && !m_refreshed) {
            // Set before the refresh is asked for, so a second 401 falls through and is reported
            // like other statuses.
            m_refreshed = true;
            m_credential.refresh([self = shared_from_this(), transfer](const std::optional<QString> &token) {
                if (!token)
                    return self->finish(self->replyOf(transfer));
                self->m_token = *token;
                self->m_attempt = 0;
                self->send();
            });
            return;
        }
        finish(replyOf(transfer));
    }

    CloudReply replyOf(const NetworkClient::Transfer &transfer) const
    {
        CloudReply reply;
        reply.status = transfer.status;
        reply.body = transfer.body;
        return reply;
    }

    void finish(CloudReply reply)
    {
        // Lets one reply through at most. The context is looked at only here, so an exchange whose
        // context is gone still runs its resends and then ends silently.
        if (m_finished || (m_hasContext && !m_context))
            return;
        m_finished = true;
        reply.attemptsMade = m_sent;
        reply.refreshed = m_refreshed;
        m_done(reply);
    }

    CloudRequest m_request;
    Credential m_credential;
    Clock *m_clock;
    QPointer<QNetworkAccessManager> m_network;
    std::chrono::milliseconds m_deadline;
    QPointer<QObject> m_context;
    bool m_hasContext;
    std::function<void(const CloudReply &)> m_done;
    QString m_token;
    int m_attempt = 0;
    int m_sent = 0;
    bool m_refreshed = false;
    bool m_finished = false;
};

} // namespace

void sendCloud(const CloudRequest &request, const Credential &credential, const CloudOptions &options, QObject *context,
               std::function<void(const CloudReply &)> done)
{
    // The callbacks keep the exchange alive once this pointer is dropped. With a key credential
    // and a refused host, done runs before sendCloud returns.
    std::make_shared<Exchange>(request, credential, options, context, std::move(done))->start();
}

} // namespace ph::dictation
