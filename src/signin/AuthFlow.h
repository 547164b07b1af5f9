#pragma once

#include "core/AuthManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace ph {
class NetworkClient;
} // namespace ph

namespace ph::signin {

namespace AuthRoutes {
Q_NAMESPACE
QML_NAMED_ELEMENT(AuthRoute)
// The screens that can sit on top of the log-in screen.
enum AuthRoute { Register, ForgotPassword, ResetPassword };
Q_ENUM_NS(AuthRoute)
} // namespace AuthRoutes
using AuthRoute = AuthRoutes::AuthRoute;

struct AuthPathEntry
{
    AuthRoute route = AuthRoute::Register;
    QString token; // ResetPassword only
    bool operator==(const AuthPathEntry &) const = default;
};

// The sign-in screens' navigation: the path of screens above the log-in
// screen, the one REST client they share, and the password-reset link being
// handled.
//
// A reset link reaches the flow through the session's pending reset token:
// whenever a new, non-empty token is pending the path becomes log-in plus the
// reset screen for it (a second link replaces the first). The token stays
// pending while its reset screen is on the path, so the window keeps showing
// the flow; once the screen is done or left the flow clears it, and the same
// link is never handled twice. A flow that stands in for the window's content
// (not in the sign-in sheet) then asks for the sign-in sheet unless the reset
// signed the user in, so leaving the reset lands on the log-in screen.
class AuthFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool inSheet READ inSheet WRITE setInSheet NOTIFY inSheetChanged)
    Q_PROPERTY(int depth READ depth NOTIFY pathChanged)
    // The token of the reset screen on the path; empty when there is none.
    Q_PROPERTY(QString resetToken READ resetToken NOTIFY pathChanged)
public:
    explicit AuthFlow(QObject *parent = nullptr);
    ~AuthFlow() override;

    QObject *sessionObject() const;
    AuthManager *session() const { return m_session; }
    void setSession(QObject *session);
    bool inSheet() const { return m_inSheet; }
    void setInSheet(bool inSheet);

    const std::vector<AuthPathEntry> &path() const { return m_path; }
    int depth() const { return int(m_path.size()); }
    QString resetToken() const { return m_handledToken; }
    Q_INVOKABLE int routeAt(int index) const;
    Q_INVOKABLE QString tokenAt(int index) const;

    // The REST client of every screen of the flow, made once the session is
    // known; null before.
    const NetworkClient *client();

    // "Sign up" and "Forgot Password?".
    Q_INVOKABLE void push(ph::signin::AuthRoutes::AuthRoute route);
    // One screen back; false on the log-in screen.
    Q_INVOKABLE bool pop();
    // Back to the log-in screen (a finished or abandoned reset).
    Q_INVOKABLE void popToRoot();

signals:
    void sessionChanged();
    void inSheetChanged();
    void pathChanged();

private:
    void takePendingLink();
    void setPath(std::vector<AuthPathEntry> path);
    // The reset screen left the path: the link is handled.
    void finishLink();

    QPointer<AuthManager> m_session;
    bool m_inSheet = false;
    std::vector<AuthPathEntry> m_path;
    QString m_handledToken;
    std::unique_ptr<NetworkClient> m_client;
};

} // namespace ph::signin
