#pragma once

// What the cloud speech and chat clients share: the credential a request
// carries, the hosts they call, and one exchange with its retry rule.
//
// Hosts are build settings (AppConfig): Groq's and OpenAI's API hosts and the
// backend's hosted dictation base "api/dictation/". A user build refuses a
// host that is not HTTPS (the call fails as a transport error without
// leaving the computer); developer builds and tests may use the devserver's
// plain-HTTP loopback address.
//
// Nothing here logs a URL, a header, a key, a token or a body.

#include "core/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ph {
class AuthManager;
}

namespace ph::dictation {

// The bearer credential of one cloud call: the user's own key, sent as it is
// (an empty key too: the service refuses it), or the signed-in session's
// access token, refreshed once when the backend answers 401.
class Credential
{
public:
    using TokenDone = std::function<void(const std::optional<QString> &token)>;
    // How a session credential reads and refreshes its token; `done` runs on
    // the main thread.
    using TokenSource = std::function<void(TokenDone done)>;

    static Credential key(const QString &key);
    // The session of `auth`: its access token, and the process's one shared
    // refresh (NetworkClient) after a 401.
    static Credential session(AuthManager &auth);
    // A session credential over the given sources (tests).
    static Credential session(TokenSource current, TokenSource refresh);

    bool isSession() const { return m_refresh != nullptr; }
    void current(TokenDone done) const;
    // Session credentials only: the new token, or none when the refresh was
    // refused (the session has ended).
    void refresh(TokenDone done) const;

private:
    TokenSource m_current;
    TokenSource m_refresh;
};

// The hosts of the cloud calls, from the build settings.
namespace CloudHosts {

// Groq's and OpenAI's API hosts (ending in "/"); none when a user build is
// given a host that is neither HTTPS nor on this computer.
std::optional<QUrl> groq();
std::optional<QUrl> openAI();
// The backend's hosted dictation base, "<backend>/api/dictation/".
std::optional<QUrl> hostedDictation();

// Whether this build may call `url`: HTTPS always, plain HTTP to this
// computer (loopback) in every build and to other hosts only in developer
// builds.
bool allowed(const QUrl &url);
// `base` with the relative `path` appended ("openai/v1/" + "audio/...").
QUrl resolved(const QUrl &base, const QString &path);

} // namespace CloudHosts

// The dependencies of a cloud client; every member is optional.
struct CloudOptions
{
    Clock *clock = nullptr; // the pauses between attempts; Clock::shared()
    QNetworkAccessManager *network = nullptr; // NetworkClient::sharedNetwork()
    // When set, the deadline of every send in place of the request's own
    // (tests of unanswered requests).
    std::optional<std::chrono::milliseconds> deadline;
};

// One POST to a cloud service.
struct CloudRequest
{
    QUrl url;
    QByteArray contentType;
    QByteArray body;
    std::chrono::milliseconds timeout {20'000};
    // Sends in all when no response comes back (transport failures); a
    // response of any status ends the loop.
    int attempts = 3;
    std::chrono::milliseconds pause {250};
};

// How the exchange ended: a status and body, or a transport failure after the
// last attempt.
struct CloudReply
{
    bool transportFailed = false;
    QString transportError; // a diagnostic text, never a secret
    int status = 0; // 0 with no transport failure: the response was not HTTP
    QByteArray body;
    int attemptsMade = 0;
    bool refreshed = false; // the session's token was refreshed after a 401
};

// Sends `request` with the credential as bearer token, following the retry
// rule; with a session credential a 401 is answered by one refresh and one
// resend (a refused refresh or a second 401 ends as that 401). `done` runs
// once on the main thread, not at all when `context` is gone by then.
void sendCloud(const CloudRequest &request, const Credential &credential, const CloudOptions &options, QObject *context,
               std::function<void(const CloudReply &)> done);

} // namespace ph::dictation
