#include "core/AuthManager.h"

#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "core/Diagnostics.h"
#include "core/TelemetryClient.h"
#include "platform/UserDefaults.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace ph {
namespace {

const QString kOnboardingComplete = QStringLiteral("ph_onboarding_complete");
const QString kUserEmailDomain = QStringLiteral("ph_user_email_domain");

} // namespace

const QString AuthManager::kAccessToken = QStringLiteral("ph_access_token");
const QString AuthManager::kRefreshToken = QStringLiteral("ph_refresh_token");
const QString AuthManager::kTokenExpiry = QStringLiteral("ph_token_expiry");
const QString AuthManager::kUserData = QStringLiteral("ph_user_data");
const QString AuthManager::kEmailVerified = QStringLiteral("ph_email_verified");

AuthManager::AuthManager(const QString &service, platform::Keychain &keychain, platform::UserDefaults &defaults,
                         Clock *clock, QObject *parent)
    : QObject(parent)
    , m_keychain(keychain, service)
    , m_defaults(defaults)
    , m_clock(clock ? *clock : Clock::shared())
    , m_keyringNotice(m_clock.createTimer())
    , m_keyringTimeout(m_clock.createTimer())
{
    m_keyringNotice->setSingleShot(true);
    m_keyringTimeout->setSingleShot(true);
    connect(m_keyringNotice.get(), &Timer::timeout, this, [this] { setWaitingForKeyring(true); });
    connect(m_keyringTimeout.get(), &Timer::timeout, this, &AuthManager::keyringTimedOut);
}

AuthManager::AuthManager(const QString &service, QObject *parent)
    : AuthManager(service, platform::Keychain::secretService(), platform::UserDefaults::standard(), nullptr, parent)
{ }

AuthManager::~AuthManager() = default;

void AuthManager::runSteps(std::shared_ptr<std::vector<Step>> steps, size_t index, quint64 generation,
                           KeychainHelper::Done finished)
{
    if (generation != m_generation)
        return; // overtaken: the steps not started are dropped
    if (index == steps->size())
        return finished({});
    (*steps)[index]([this, steps, index, generation, finished](const KeychainHelper::Result &result) {
        if (!result)
            return finished(result);
        runSteps(steps, index + 1, generation, finished);
    });
}

QString AuthManager::keyringWaitMessage() const
{
    if (!m_isWaitingForKeyring)
        return {};
    return QStringLiteral("Waiting for the keyring to unlock. Unlock it to continue.");
}

void AuthManager::setWaitingForKeyring(bool waiting)
{
    if (m_isWaitingForKeyring == waiting)
        return;
    m_isWaitingForKeyring = waiting;
    emit isWaitingForKeyringChanged();
}

template<typename Done> auto AuthManager::watched(Done done)
{
    if (m_unansweredKeyringCalls++ == 0)
        restartKeyringWatch();
    return [this, watch = m_keyringWatch, done = std::move(done)](const auto &result) {
        if (watch == m_keyringWatch)
            keyringCallAnswered();
        done(result);
    };
}

void AuthManager::restartKeyringWatch()
{
    m_keyringNotice->start(kKeyringNoticeDelay);
    m_keyringTimeout->start(kKeyringTimeout);
}

void AuthManager::keyringCallAnswered()
{
    setWaitingForKeyring(false);
    if (--m_unansweredKeyringCalls > 0) {
        restartKeyringWatch();
    } else {
        m_keyringNotice->stop();
        m_keyringTimeout->stop();
    }
}

void AuthManager::setKeyringGiveUp(std::function<void()> giveUp)
{
    m_keyringGiveUp = std::move(giveUp);
    m_keyringGiveUpGeneration = m_generation;
}

void AuthManager::keyringTimedOut()
{
    // Answers of the calls given up on no longer count.
    ++m_keyringWatch;
    m_unansweredKeyringCalls = 0;
    m_keyringNotice->stop();
    setWaitingForKeyring(false);
    std::function<void()> giveUp = std::exchange(m_keyringGiveUp, {});
    if (!giveUp || m_keyringGiveUpGeneration != m_generation)
        return;
    // Whatever the keychain answers later belongs to an abandoned session.
    ++m_generation;
    giveUp();
}

void AuthManager::setFlag(bool &flag, bool value, void (AuthManager::*changed)())
{
    if (flag == value)
        return;
    const bool wasFullySignedIn = isFullySignedIn();
    flag = value;
    emit(this->*changed)();
    if (wasFullySignedIn != isFullySignedIn())
        emit isFullySignedInChanged();
}

void AuthManager::setSessionExpired(bool expired)
{
    setFlag(m_isSessionExpired, expired, &AuthManager::isSessionExpiredChanged);
}

void AuthManager::setDeepLinkResetToken(const QString &token)
{
    if (m_deepLinkResetToken == token)
        return;
    m_deepLinkResetToken = token;
    emit deepLinkResetTokenChanged();
}

void AuthManager::setCache(std::optional<QString> token)
{
    m_cacheLoaded = true;
    m_cachedAccessToken = std::move(token);
}

void AuthManager::withAccessToken(QObject *context, std::function<void(const std::optional<QString> &)> done)
{
    if (m_cacheLoaded)
        return done(m_cachedAccessToken);
    const quint64 generation = m_generation;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    m_keychain.loadText(kAccessToken, this, [=, this](const std::optional<QString> &token) {
        if (generation == m_generation && !m_cacheLoaded)
            setCache(token);
        if (!hasContext || guard)
            done(m_cachedAccessToken);
    });
}

void AuthManager::adopt(const QString &token, quint64 generation, std::function<void()> done)
{
    auto finish = [this, generation, done](bool verified, std::optional<JWTDecoder::Payload> payload) {
        if (generation != m_generation)
            return;
        m_userData = std::move(payload);
        emit userDataChanged();
        storeUserEmailDomain(m_userData ? m_userData->email() : std::nullopt, m_defaults);
        setFlag(m_isEmailVerified, verified, &AuthManager::isEmailVerifiedChanged);
        setFlag(m_isAuthenticated, true, &AuthManager::isAuthenticatedChanged);
        setFlag(m_isSessionExpired, false, &AuthManager::isSessionExpiredChanged);
        if (done)
            done();
    };
    auto payload = JWTDecoder::decode(token);
    if (payload && payload->isEmailVerified())
        return finish(true, std::move(payload));
    m_keychain.loadText(kEmailVerified, this, watched([finish, payload](const std::optional<QString> &flag) {
                            finish(flag == QStringLiteral("true"), payload);
                        }));
}

void AuthManager::restoreSession(std::function<void()> done)
{
    setFlag(m_isRestoringSession, true, &AuthManager::isRestoringSessionChanged);
    const quint64 generation = ++m_generation;
    setKeyringGiveUp([this, done] {
        const APIError error = APIError::secureStorageUnavailable();
        setFlag(m_isAuthenticated, false, &AuthManager::isAuthenticatedChanged);
        setFlag(m_isRestoringSession, false, &AuthManager::isRestoringSessionChanged);
        emit secureStorageFailed(error.description());
        if (done)
            done();
    });
    m_keychain.loadText(kAccessToken, this, watched([this, generation, done](const std::optional<QString> &token) {
                            if (generation != m_generation)
                                return;
                            setCache(token);
                            if (!token) {
                                m_keyringGiveUp = {};
                                setFlag(m_isAuthenticated, false, &AuthManager::isAuthenticatedChanged);
                                setFlag(m_isRestoringSession, false, &AuthManager::isRestoringSessionChanged);
                                if (done)
                                    done();
                                return;
                            }
                            adopt(*token, generation, [this, done] {
                                m_keyringGiveUp = {};
                                setFlag(m_isOnboardingComplete, m_defaults.boolValue(kOnboardingComplete),
                                        &AuthManager::isOnboardingCompleteChanged);
                                setFlag(m_isRestoringSession, false, &AuthManager::isRestoringSessionChanged);
                                if (done)
                                    done();
                            });
                        }));
}

void AuthManager::saveAuthResponse(const AuthResponse &response, Completion done)
{
    const quint64 generation = ++m_generation;
    // Leaves nothing of a half-stored session behind.
    auto fail = [this, done] {
        for (const QString &account : {kAccessToken, kRefreshToken, kTokenExpiry, kUserData})
            m_keychain.remove(account, this);
        setCache(std::nullopt);
        const APIError error = APIError::secureStorageUnavailable();
        emit secureStorageFailed(error.description());
        if (done)
            done(error);
    };
    setKeyringGiveUp(fail);
    auto steps = std::make_shared<std::vector<Step>>();
    auto put = [this](const QString &account, const std::optional<QString> &value) {
        // A reply without the value clears the item of an earlier sign-in,
        // so no token of another session survives.
        return [this, account, value](KeychainHelper::Done next) {
            if (value)
                m_keychain.saveText(account, *value, this, watched(next));
            else
                m_keychain.remove(account, this, watched(next));
        };
    };
    steps->push_back(put(kAccessToken, response.token));
    steps->push_back(put(kRefreshToken, response.refreshToken));
    steps->push_back(put(kTokenExpiry, response.expiry));
    steps->push_back([this, bytes = json::dump(Json(response))](KeychainHelper::Done next) {
        m_keychain.save(kUserData, bytes, this, watched(next));
    });
    const QString token = response.token;
    runSteps(steps, 0, generation, [this, generation, token, done, fail](const KeychainHelper::Result &saved) {
        if (generation != m_generation)
            return;
        if (!saved) {
            m_keyringGiveUp = {};
            return fail();
        }
        setCache(token);
        adopt(token, generation, [this, done] {
            m_keyringGiveUp = {};
            if (done)
                done({});
        });
    });
}

void AuthManager::saveRefreshedTokens(const RefreshResponse &response, quint64 generation, Completion done)
{
    if (generation != m_generation) {
        // Begun before a sign-out, an expiry or another sign-in: the tokens
        // belong to a session that is gone.
        if (done)
            done(APIError::sessionExpired());
        return;
    }
    setCache(response.access);
    auto steps = std::make_shared<std::vector<Step>>();
    steps->push_back([this, value = response.access](KeychainHelper::Done next) {
        m_keychain.saveText(kAccessToken, value, this, next);
    });
    steps->push_back([this, value = response.refresh](KeychainHelper::Done next) {
        m_keychain.saveText(kRefreshToken, value, this, next);
    });
    if (response.expiry) {
        steps->push_back([this, value = *response.expiry](KeychainHelper::Done next) {
            m_keychain.saveText(kTokenExpiry, value, this, next);
        });
    }
    const QString access = response.access;
    runSteps(steps, 0, generation, [this, generation, access, done](const KeychainHelper::Result &saved) {
        if (generation != m_generation)
            return;
        APIResult<void> result;
        if (!saved) {
            result = APIError::secureStorageUnavailable();
            emit secureStorageFailed(result.error().description());
        }
        adopt(access, generation, [done, result] {
            if (done)
                done(result);
        });
    });
}

void AuthManager::markEmailVerified()
{
    setFlag(m_isEmailVerified, true, &AuthManager::isEmailVerifiedChanged);
    m_keychain.saveText(kEmailVerified, QStringLiteral("true"), this);
}

void AuthManager::markOnboardingComplete()
{
    setFlag(m_isOnboardingComplete, true, &AuthManager::isOnboardingCompleteChanged);
    m_defaults.set(kOnboardingComplete, true);
    TelemetryClient::shared().track(QStringLiteral("onboarding_complete"));
}

void AuthManager::clearOnboardingComplete()
{
    setFlag(m_isOnboardingComplete, false, &AuthManager::isOnboardingCompleteChanged);
    m_defaults.remove(kOnboardingComplete);
}

void AuthManager::clearSession(bool expired)
{
    ++m_generation;
    m_keyringGiveUp = {};
    if (expired)
        setFlag(m_isSessionExpired, true, &AuthManager::isSessionExpiredChanged);
    for (const QString &account : {kAccessToken, kRefreshToken, kTokenExpiry, kUserData, kEmailVerified})
        m_keychain.remove(account, this);
    setCache(std::nullopt);
    m_defaults.remove(kOnboardingComplete);
    m_defaults.remove(kUserEmailDomain);
    setFlag(m_isAuthenticated, false, &AuthManager::isAuthenticatedChanged);
    setFlag(m_isEmailVerified, false, &AuthManager::isEmailVerifiedChanged);
    setFlag(m_isOnboardingComplete, false, &AuthManager::isOnboardingCompleteChanged);
    if (!expired)
        setFlag(m_isSessionExpired, false, &AuthManager::isSessionExpiredChanged);
    m_userData.reset();
    emit userDataChanged();
}

void AuthManager::logout()
{
    clearSession(false);
}

void AuthManager::expireSession(const std::optional<QString> &failedRefreshToken, std::function<void()> done)
{
    const quint64 generation = m_generation;
    m_keychain.loadText(
        kRefreshToken, this, [this, generation, failedRefreshToken, done](const std::optional<QString> &stored) {
            const bool stale = failedRefreshToken && stored && *stored != *failedRefreshToken;
            if (generation == m_generation && !stale && m_isAuthenticated) {
                const qsizetype accessLength = m_cachedAccessToken ? m_cachedAccessToken->size() : 0;
                orvoDiagnosticsLog(
                    QStringLiteral("auth"),
                    QStringLiteral("session expired, clearing keychain: hadRefreshToken=%1 refreshLen=%2 "
                                   "accessLen=%3 calledWithFailedToken=%4")
                        .arg(stored ? u"true" : u"false")
                        .arg(stored ? stored->size() : 0)
                        .arg(accessLength)
                        .arg(failedRefreshToken ? u"true" : u"false"));
                clearSession(true);
            }
            if (done)
                done();
        });
}

} // namespace ph

#include "moc_AuthManager.cpp"
