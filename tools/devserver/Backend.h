#pragma once

#include "devserver/DevServer.h"
#include "devserver/OnboardingRoutes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

namespace ph::devserver {

class SignInRoutes;
class SyncRoutes;
class IntegrationRoutes;
class TranscriptionRoutes;
class DictationCloudRoutes;
class ChatRoutes;
class KnowledgeRoutes;

// The backend's behaviour on a DevServer: every REST operation the application
// uses answers with a plausible default, sign-in checks accounts and mints
// unsigned tokens of the backend's shape, bearer tokens are checked on every
// non-public path, refresh answers can be forced, telemetry is collected, and
// test sockets close, abort or refuse on request.
//
// Routes the tests add on the server itself (exact paths, longer prefixes,
// queued replies) take precedence over these defaults.
//
// Test sockets (query items of "/ws/test/"): "close=<code>" closes once open
// (with "reason=<text>"), "abort=1" drops the connection; anything else echoes
// text and binary frames. Handshakes under "/ws/refuse/" are refused.
class Backend : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDemoEmail = "demo@parleyhound.dev";
    static constexpr const char *kDemoPassword = "demo-password";
    static constexpr const char *kDemoOtp = "123456";

    explicit Backend(DevServer &server, QObject *parent = nullptr);
    ~Backend() override;

    // An unsigned token "header.payload.signature" with the claims the
    // application reads under "user_info" and an "exp" in seconds.
    static QString mintToken(const QString &email, const QString &firstName, bool emailVerified,
                             const QString &tokenType = QStringLiteral("access"));

    void addAccount(const QString &email, const QString &password, const QString &firstName, bool verified);

    // Issues a token pair as sign-in does and records it as valid.
    struct Tokens
    {
        QString access;
        QString refresh;
    };
    Tokens issueTokens(const QString &email);

    // Every access token issued so far is refused with 401 from now on.
    void expireAccessTokens();

    // Keeps the sessions (the valid access and refresh tokens with their
    // accounts) in `path`, so a restarted server still knows the tokens it
    // issued: reads the file now (a missing or unreadable one starts empty)
    // and writes it after every change. Returns false when the file exists
    // but cannot be read as sessions.
    bool keepSessionsIn(const QString &path);
    // 0: refresh normally; otherwise answer every refresh with this status.
    void setRefreshStatus(int status) { m_refreshStatus = status; }
    void setRefreshDelay(std::chrono::milliseconds delay) { m_refreshDelay = delay; }
    int refreshCount() const { return m_refreshCount; }

    const nlohmann::json &telemetryEvents() const { return m_telemetry; }

    // Each account's onboarding status and report (the demo account starts
    // "completed").
    OnboardingRoutes &onboarding() { return m_onboarding; }
    // Registration, the e-mailed code and password resets (SignInRoutes.h).
    SignInRoutes &signIn() { return *m_signIn; }
    // Dictation's transcription session and socket (TranscriptionRoutes.h).
    TranscriptionRoutes &transcription() { return *m_transcription; }
    // Dictation's cloud speech and chat services (DictationCloudRoutes.h).
    DictationCloudRoutes &dictationCloud() { return *m_dictationCloud; }
    // The meeting upload and the decisions (SyncRoutes.h).
    SyncRoutes &sync() { return *m_sync; }
    // Linked integrations and the hosted connector (IntegrationRoutes.h).
    IntegrationRoutes &integrations() { return *m_integrations; }
    // The assistant's chat socket and REST ask (ChatRoutes.h).
    ChatRoutes &chat() { return *m_chat; }
    // The knowledge files and their storage uploads (KnowledgeRoutes.h).
    KnowledgeRoutes &knowledge() { return *m_knowledge; }

    // The accounts, for the routes of other files.
    bool hasAccount(const QString &email) const { return m_accounts.contains(email.toLower()); }
    void setPassword(const QString &email, const QString &password);
    void markVerified(const QString &email);
    // The account whose valid access token the request carries.
    std::optional<QString> bearerEmail(const Request &request) const;
    // A sign-in reply with a freshly issued token pair for `email`.
    Reply tokenReply(int status, const QString &email);

private:
    struct Account
    {
        QString password;
        QString firstName;
        bool verified = false;
    };

    Reply handle(const Request &request);
    void saveSessions() const;
    Reply handleAuth(const Request &request, const QString &path, const nlohmann::json &body);

    DevServer &m_server;
    QHash<QString, Account> m_accounts;
    QHash<QString, QString> m_accessTokens; // token -> e-mail
    QHash<QString, QString> m_refreshTokens; // token -> e-mail
    QString m_sessionFile;
    OnboardingRoutes m_onboarding;
    nlohmann::json m_telemetry = nlohmann::json::array();
    int m_refreshStatus = 0;
    std::chrono::milliseconds m_refreshDelay {0};
    int m_refreshCount = 0;
    int m_nextId = 100;
    std::unique_ptr<SignInRoutes> m_signIn;
    std::unique_ptr<TranscriptionRoutes> m_transcription;
    std::unique_ptr<DictationCloudRoutes> m_dictationCloud;
    std::unique_ptr<SyncRoutes> m_sync;
    std::unique_ptr<IntegrationRoutes> m_integrations;
    std::unique_ptr<ChatRoutes> m_chat;
    std::unique_ptr<KnowledgeRoutes> m_knowledge;
};

} // namespace ph::devserver
