#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <functional>

namespace ph::app {

// What a parleyhound:// URL asks for.
struct AppUrlAction
{
    enum class Kind { Ignore, OpenMeetings, ResetPassword, OAuthCallback };
    Kind kind = Kind::Ignore;
    QString token; // ResetPassword only: never empty

    // "parleyhound://orvo[/...]" opens the meetings list;
    // "parleyhound://reset-password?token=T" starts a password reset with the
    // first "token" item; "parleyhound://oauth[/...]" is the redirect of an
    // OAuth page, whose code only the pending flow may use. Anything else is
    // ignored.
    static AppUrlAction fromUrl(const QUrl &url);
};

// Acts on opened URLs. A reset link while someone is signed in would sign them
// out: it waits for the user to confirm, naming the account, and any page can
// send such a link, so nothing happens without that confirmation. An OAuth
// redirect goes to the integration manager's pending-flow check (any page can
// send one too); only its scheme and host are logged.
class UrlHandler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool resetPending READ resetPending NOTIFY resetPendingChanged)
    Q_PROPERTY(QString resetAccount READ resetAccount NOTIFY resetPendingChanged)
public:
    // How the handler reaches the session.
    struct Session
    {
        std::function<bool()> isAuthenticated;
        std::function<QString()> accountName; // e-mail address or name shown in the question
        std::function<void()> logout;
        std::function<void(const QString &token)> setResetToken;
    };

    explicit UrlHandler(Session session, QObject *parent = nullptr);

    void handle(const QUrl &url);

    bool resetPending() const { return !m_pendingToken.isEmpty(); }
    QString resetAccount() const { return m_pendingAccount; }

    // Signs the account out and starts the reset of the pending link.
    Q_INVOKABLE void confirmReset();
    // Drops the pending link; the session stays as it was.
    Q_INVOKABLE void cancelReset();

signals:
    void openMeetingsRequested();
    void oauthCallbackReceived(const QUrl &url);
    void resetPendingChanged();

private:
    Session m_session;
    QString m_pendingToken;
    QString m_pendingAccount;
};

} // namespace ph::app
