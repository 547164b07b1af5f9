/*
 * Keeps the path of sign-in screens and ties its reset entry to the session's pending token.
 * Changes go through setPath(), which announces real changes only. takePendingLink() opens the
 * reset screen and remembers its token in m_handledToken; pop() and popToRoot() call finishLink()
 * when that screen leaves, which forgets the token and clears it in the session.
 */
#include "signin/AuthFlow.h"

#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "shell/AppEvents.h"

#include <QLoggingCategory>

namespace ph::signin {

Q_LOGGING_CATEGORY(lcFlow, "com.Tarnwick.Mirel.signin.AuthFlow", QtInfoMsg)

AuthFlow::AuthFlow(QObject *parent)
    : QObject(parent)
{ }

AuthFlow::~AuthFlow() = default;

QObject *AuthFlow::sessionObject() const
{
    return m_session.data();
}

void AuthFlow::setSession(QObject *session)
{
    auto *manager = qobject_cast<AuthManager *>(session);
    if (manager == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = manager;
    // The client was built on the old session, so the next client() call makes one for the new
    // session.
    m_client.reset();
    if (m_session)
        connect(m_session, &AuthManager::deepLinkResetTokenChanged, this, &AuthFlow::takePendingLink);
    emit sessionChanged();
    // A link already pending when the flow is first shown is handled now.
    takePendingLink();
}

void AuthFlow::setInSheet(bool inSheet)
{
    if (m_inSheet == inSheet)
        return;
    m_inSheet = inSheet;
    emit inSheetChanged();
}

int AuthFlow::routeAt(int index) const
{
    // Out of range gives -1: at depth 1, index 0 has a route and index 1 has none.
    return index >= 0 && index < depth() ? int(m_path[size_t(index)].route) : -1;
}

QString AuthFlow::tokenAt(int index) const
{
    return index >= 0 && index < depth() ? m_path[size_t(index)].token : QString();
}

const NetworkClient *AuthFlow::client()
{
    if (!m_client && m_session)
        m_client = std::make_unique<NetworkClient>(*m_session);
    return m_client.get();
}

void AuthFlow::push(AuthRoute route)
{
    if (route == AuthRoute::ResetPassword)
        return; // only a link opens the reset screen
    std::vector<AuthPathEntry> path = m_path;
    path.push_back({route, {}});
    setPath(std::move(path));
}

bool AuthFlow::pop()
{
    if (m_path.empty())
        return false;
    // Only removing the reset entry itself ends the link. From reset, Register a pop leaves the
    // reset screen and its token in place; the next pop finishes the link.
    const bool leavesReset = m_path.back().route == AuthRoute::ResetPassword;
    std::vector<AuthPathEntry> path = m_path;
    path.pop_back();
    setPath(std::move(path));
    if (leavesReset)
        finishLink();
    return true;
}

void AuthFlow::popToRoot()
{
    const bool hadReset = !m_handledToken.isEmpty();
    setPath({});
    if (hadReset)
        finishLink();
}

void AuthFlow::takePendingLink()
{
    if (!m_session)
        return;
    const QString token = m_session->deepLinkResetToken();
    if (token.isEmpty() || token == m_handledToken)
        return;
    qCInfo(lcFlow, "A password-reset link opens the reset screen");
    // Set before the path, because resetToken is announced by the same pathChanged signal.
    m_handledToken = token;
    setPath({{AuthRoute::ResetPassword, token}});
}

void AuthFlow::setPath(std::vector<AuthPathEntry> path)
{
    if (path == m_path)
        return;
    m_path = std::move(path);
    emit pathChanged();
}

void AuthFlow::finishLink()
{
    // Emptied before the session's token is cleared: the change signal comes back to
    // takePendingLink(), which finds nothing pending and returns.
    const QString token = std::exchange(m_handledToken, QString());
    emit pathChanged();
    if (!m_session || token.isEmpty())
        return;
    if (!m_inSheet && !m_session->isAuthenticated())
        shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
    // Last: clearing the token may take this flow off the screen.
    if (m_session->deepLinkResetToken() == token)
        m_session->setDeepLinkResetToken(QString());
}

} // namespace ph::signin

#include "moc_AuthFlow.cpp"
