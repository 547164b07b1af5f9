/*
 * Gives sign-in screens their shared request handling: a session and client, the loading and error
 * state, and the saving of a sign-in response. A request starts with beginRequest(), and a
 * successful sign-in ends in finishSigningIn(), which stores the response, clears loading and then
 * reports an error or calls back.
 */
#include "signin/AuthScreen.h"

#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"

namespace ph::signin {

AuthScreen::AuthScreen(QObject *parent)
    : QObject(parent)
{ }

AuthScreen::~AuthScreen() = default;

void AuthScreen::setFlow(AuthFlow *flow)
{
    if (m_flow == flow)
        return;
    m_flow = flow;
    emit flowChanged();
    // Without a session of its own the screen uses the flow's, so a new flow can change what
    // session() returns.
    emit sessionChanged();
}

QObject *AuthScreen::sessionObject() const
{
    return session();
}

void AuthScreen::setSession(QObject *session)
{
    auto *manager = qobject_cast<AuthManager *>(session);
    if (manager == m_session)
        return;
    m_session = manager;
    m_ownClient.reset();
    emit sessionChanged();
}

AuthManager *AuthScreen::session() const
{
    if (m_session)
        return m_session;
    return m_flow ? m_flow->session() : nullptr;
}

const NetworkClient *AuthScreen::client()
{
    // The flow's client serves only while both use the same session; a differing session set on
    // this screen gets its own client.
    if (m_flow && m_flow->session() == session())
        return m_flow->client();
    if (!m_ownClient && session())
        m_ownClient = std::make_unique<NetworkClient>(*session());
    return m_ownClient.get();
}

// Null means that no request may start, and loading and error are then left as they were. The
// caller does not own the client.
const NetworkClient *AuthScreen::beginRequest(bool allowed)
{
    const NetworkClient *rest = allowed ? client() : nullptr;
    if (!rest)
        return nullptr;
    setLoading(true);
    setErrorMessage({});
    return rest;
}

void AuthScreen::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
    emit canSubmitChanged();
}

void AuthScreen::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void AuthScreen::saveSession(const AuthResponse &response, std::function<void(const APIResult<void> &)> done)
{
    AuthManager *manager = session();
    if (!manager)
        return done(APIError::noTokenAvailable());
    // The save may end after the screen is gone; its result is then dropped without calling done.
    QPointer<AuthScreen> self(this);
    manager->saveAuthResponse(response, [self, done = std::move(done)](const APIResult<void> &saved) {
        if (self)
            done(saved);
    });
}

void AuthScreen::finishSigningIn(const AuthResponse &response, std::function<void()> saved)
{
    // Capturing this is enough here, since saveSession() calls back only while the screen exists.
    saveSession(response, [this, saved = std::move(saved)](const APIResult<void> &stored) {
        setLoading(false);
        if (!stored) {
            setErrorMessage(stored.error().description());
            return;
        }
        if (saved)
            saved();
    });
}

} // namespace ph::signin

#include "moc_AuthScreen.cpp"
