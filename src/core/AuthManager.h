#pragma once

#include "core/APIError.h"
#include "core/JWTDecoder.h"
#include "core/KeychainHelper.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ph::platform {
class Keychain;
class UserDefaults;
} // namespace ph::platform

namespace ph {

class Clock;
class Timer;
struct AuthResponse;
struct RefreshResponse;

// The signed-in session: one per application, on the main thread. Tokens live
// only in the Secret Service (service = the application id); the access token
// is served from memory after its first load. Flags change only on the main
// thread and every change is signalled.
//
// Keychain access is asynchronous, so the operations that touch it take an
// optional completion. Completions of operations overtaken by a sign-out, an
// expiry or a newer sign-in change nothing, and keychain writes of such an
// operation that had not started yet are dropped.
//
// A locked keyring may leave a call unanswered while its unlock prompt waits:
// after kKeyringNoticeDelay without an answer, a restore or sign-in shows
// isWaitingForKeyring; after kKeyringTimeout it gives up as when the store
// fails (secureStorageFailed, a sign-in fails, a restore ends signed out).
class AuthManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    Q_PROPERTY(bool isEmailVerified READ isEmailVerified NOTIFY isEmailVerifiedChanged)
    Q_PROPERTY(bool isOnboardingComplete READ isOnboardingComplete NOTIFY isOnboardingCompleteChanged)
    Q_PROPERTY(bool isSessionExpired READ isSessionExpired WRITE setSessionExpired NOTIFY isSessionExpiredChanged)
    Q_PROPERTY(bool isRestoringSession READ isRestoringSession NOTIFY isRestoringSessionChanged)
    Q_PROPERTY(bool isFullySignedIn READ isFullySignedIn NOTIFY isFullySignedInChanged)
    Q_PROPERTY(
        QString deepLinkResetToken READ deepLinkResetToken WRITE setDeepLinkResetToken NOTIFY deepLinkResetTokenChanged)
    Q_PROPERTY(QString email READ email NOTIFY userDataChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY userDataChanged)
    Q_PROPERTY(bool isWaitingForKeyring READ isWaitingForKeyring NOTIFY isWaitingForKeyringChanged)
    Q_PROPERTY(QString keyringWaitMessage READ keyringWaitMessage NOTIFY isWaitingForKeyringChanged)
public:
    using Completion = std::function<void(const APIResult<void> &result)>;

    static QString defaultService() { return QStringLiteral("com.parleyhound"); }

    static constexpr std::chrono::milliseconds kKeyringNoticeDelay {2'000};
    static constexpr std::chrono::milliseconds kKeyringTimeout {60'000};

    // `clock`: Clock::shared() unless given.
    explicit AuthManager(const QString &service, platform::Keychain &keychain, platform::UserDefaults &defaults,
                         Clock *clock = nullptr, QObject *parent = nullptr);
    // The Secret Service and the standard settings.
    explicit AuthManager(const QString &service = defaultService(), QObject *parent = nullptr);
    ~AuthManager() override;

    bool isAuthenticated() const { return m_isAuthenticated; }
    bool isEmailVerified() const { return m_isEmailVerified; }
    bool isOnboardingComplete() const { return m_isOnboardingComplete; }
    bool isSessionExpired() const { return m_isSessionExpired; }
    bool isRestoringSession() const { return m_isRestoringSession; }
    bool isWaitingForKeyring() const { return m_isWaitingForKeyring; }
    // The sentence for the user while waiting for the keyring; empty otherwise.
    QString keyringWaitMessage() const;
    bool isFullySignedIn() const { return m_isAuthenticated && m_isEmailVerified && m_isOnboardingComplete; }
    QString deepLinkResetToken() const { return m_deepLinkResetToken; }
    const std::optional<JWTDecoder::Payload> &userData() const { return m_userData; }
    QString email() const { return m_userData ? m_userData->email().value_or(QString()) : QString(); }
    QString firstName() const { return m_userData ? m_userData->firstName().value_or(QString()) : QString(); }

    void setSessionExpired(bool expired);
    void setDeepLinkResetToken(const QString &token);

    const KeychainHelper &keychain() const { return m_keychain; }

    // The access token held in memory; absent before it was loaded.
    bool isAccessTokenLoaded() const { return m_cacheLoaded; }
    std::optional<QString> accessToken() const { return m_cachedAccessToken; }
    // The access token, loading it from the keychain once when not loaded yet.
    // Calls `done` at once when it is in memory.
    void withAccessToken(QObject *context, std::function<void(const std::optional<QString> &)> done);

    // Rebuilds the session from the keychain and the settings.
    void restoreSession(std::function<void()> done = {});
    // Stores the reply of sign-in, registration or a password reset and signs
    // the user in. Fails, leaving the user signed out, when the Secret Service
    // does not store the tokens.
    void saveAuthResponse(const AuthResponse &response, Completion done = {});
    // Changes with every sign-in, restore, sign-out and expiry.
    quint64 sessionGeneration() const { return m_generation; }
    // Stores the tokens of a successful refresh begun in session `generation`
    // and adopts the new access token (in memory even when storing fails; the
    // failure is reported). When the session has changed since, nothing is
    // stored or adopted and `done` gets a session-expired error.
    void saveRefreshedTokens(const RefreshResponse &response, quint64 generation, Completion done = {});

    void markEmailVerified();
    void markOnboardingComplete();
    void clearOnboardingComplete();
    void logout();
    // Ends the session after a refused refresh, unless `failedRefreshToken` is
    // no longer the stored refresh token (a newer refresh has replaced it).
    void expireSession(const std::optional<QString> &failedRefreshToken, std::function<void()> done = {});

    static const QString kAccessToken, kRefreshToken, kTokenExpiry, kUserData, kEmailVerified;

signals:
    void isAuthenticatedChanged();
    void isWaitingForKeyringChanged();
    void isEmailVerifiedChanged();
    void isOnboardingCompleteChanged();
    void isSessionExpiredChanged();
    void isRestoringSessionChanged();
    void isFullySignedInChanged();
    void deepLinkResetTokenChanged();
    void userDataChanged();
    // Storing the session's tokens failed; the sentence is for the user.
    void secureStorageFailed(const QString &message);

private:
    // Keychain steps run one after another while the session stays
    // `generation`; the first failure stops the chain, a newer session drops
    // the steps not started yet (the keychain's own order puts a sign-out's
    // removals after any write already started).
    using Step = std::function<void(KeychainHelper::Done next)>;
    void runSteps(std::shared_ptr<std::vector<Step>> steps, size_t index, quint64 generation,
                  KeychainHelper::Done finished);
    // Wraps the completion of a keychain call of a restore or sign-in, which
    // the keyring watch covers until it is answered.
    template<typename Done> auto watched(Done done);
    // The restore or sign-in of the current session gives up on the keychain
    // with `giveUp` when the watch runs out.
    void setKeyringGiveUp(std::function<void()> giveUp);
    void keyringCallAnswered();
    void restartKeyringWatch();
    void keyringTimedOut();
    void setWaitingForKeyring(bool waiting);

    void adopt(const QString &token, quint64 generation, std::function<void()> done);
    void clearSession(bool expired);
    void setFlag(bool &flag, bool value, void (AuthManager::*changed)());
    void setCache(std::optional<QString> token);

    KeychainHelper m_keychain;
    platform::UserDefaults &m_defaults;

    bool m_isAuthenticated = false;
    bool m_isEmailVerified = false;
    bool m_isOnboardingComplete = false;
    bool m_isSessionExpired = false;
    bool m_isRestoringSession = true;
    QString m_deepLinkResetToken;
    std::optional<JWTDecoder::Payload> m_userData;

    bool m_cacheLoaded = false;
    std::optional<QString> m_cachedAccessToken;
    // Bumped by every sign-in, sign-out and expiry: asynchronous steps begun
    // before check it and change nothing when it moved on.
    quint64 m_generation = 0;

    Clock &m_clock;
    std::unique_ptr<Timer> m_keyringNotice;
    std::unique_ptr<Timer> m_keyringTimeout;
    bool m_isWaitingForKeyring = false;
    int m_unansweredKeyringCalls = 0;
    quint64 m_keyringWatch = 0; // bumped when the watch gives up
    std::function<void()> m_keyringGiveUp;
    quint64 m_keyringGiveUpGeneration = 0;
};

} // namespace ph
