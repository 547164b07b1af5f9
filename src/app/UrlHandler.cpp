#include "app/UrlHandler.h"

#include <QLoggingCategory>
#include <QUrlQuery>

namespace ph::app {

Q_LOGGING_CATEGORY(lcUrlHandler, "com.Tarnwick.Mirel.app.UrlHandler", QtInfoMsg)

AppUrlAction AppUrlAction::fromUrl(const QUrl &url)
{
    if (url.scheme() != QLatin1String("parleyhound"))
        return {};
    const QString host = url.host();
    if (host == QLatin1String("orvo"))
        return {Kind::OpenMeetings, {}};
    if (host == QLatin1String("oauth"))
        return {Kind::OAuthCallback, {}};
    if (host != QLatin1String("reset-password") || !url.hasQuery())
        return {};
    const QUrlQuery query(url);
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("token"))
            return value.isEmpty() ? AppUrlAction {} : AppUrlAction {Kind::ResetPassword, value};
    }
    return {};
}

UrlHandler::UrlHandler(Session session, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
{ }

void UrlHandler::handle(const QUrl &url)
{
    const AppUrlAction action = AppUrlAction::fromUrl(url);
    switch (action.kind) {
    case AppUrlAction::Kind::Ignore: return;
    case AppUrlAction::Kind::OpenMeetings: emit openMeetingsRequested(); return;
    case AppUrlAction::Kind::OAuthCallback:
        qCInfo(lcUrlHandler, "OAuth redirect received (%s://%s)", qUtf8Printable(url.scheme()),
               qUtf8Printable(url.host()));
        emit oauthCallbackReceived(url);
        return;
    case AppUrlAction::Kind::ResetPassword:
        if (!m_session.isAuthenticated()) {
            m_session.setResetToken(action.token);
            return;
        }
        m_pendingToken = action.token;
        m_pendingAccount = m_session.accountName();
        emit resetPendingChanged();
        return;
    }
}

void UrlHandler::confirmReset()
{
    if (m_pendingToken.isEmpty())
        return;
    const QString token = std::exchange(m_pendingToken, {});
    m_pendingAccount.clear();
    if (m_session.isAuthenticated())
        m_session.logout();
    m_session.setResetToken(token);
    emit resetPendingChanged();
}

void UrlHandler::cancelReset()
{
    if (m_pendingToken.isEmpty())
        return;
    m_pendingToken.clear();
    m_pendingAccount.clear();
    emit resetPendingChanged();
}

} // namespace ph::app

#include "moc_UrlHandler.cpp"
