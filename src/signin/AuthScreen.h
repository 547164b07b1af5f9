#pragma once

#include "core/APIError.h"
#include "signin/AuthFlow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ph {
class NetworkClient;
struct AuthResponse;
} // namespace ph

namespace ph::signin {

// What every sign-in screen shares: the session and REST client it works with
// (its flow's, or its own when it stands alone), the running flag and the
// failure line. A screen's action sets the flag, clears its failure texts,
// sends one request and clears the flag once the request, and the storing of
// any session it returned, has ended.
class AuthScreen : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ph::signin::AuthFlow *flow READ flow WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The failure line; empty when there is none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
public:
    explicit AuthScreen(QObject *parent = nullptr);
    ~AuthScreen() override;

    AuthFlow *flow() const { return m_flow; }
    void setFlow(AuthFlow *flow);
    QObject *sessionObject() const;
    void setSession(QObject *session);
    AuthManager *session() const;

    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }

signals:
    void flowChanged();
    void sessionChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    // The screen's canSubmit may have changed (its fields or its running flag).
    void canSubmitChanged();

protected:
    // The flow's client, or one of the screen's own; null without a session.
    const NetworkClient *client();
    // Starts the screen's action when `allowed`: sets the running flag,
    // clears the failure line and gives the client to send with; null (and
    // nothing changed) when not allowed or without a session.
    const NetworkClient *beginRequest(bool allowed);
    void setLoading(bool loading);
    void setErrorMessage(const QString &message);
    // Stores a sign-in reply in the session. A keyring that refuses the
    // tokens leaves the user signed out and fails with its sentence.
    void saveSession(const AuthResponse &response, std::function<void(const APIResult<void> &)> done);
    // Ends a request whose reply signs the user in: stores it, shows the
    // keyring's refusal on the screen, clears the running flag, and on
    // success runs `saved`.
    void finishSigningIn(const AuthResponse &response, std::function<void()> saved = {});

    // Sets a field of the form; on a change emits the screen's `changed`
    // signal and canSubmitChanged.
    template<typename Screen> void setFormField(QString &field, const QString &value, void (Screen::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(static_cast<Screen *>(this)->*changed)();
        emit canSubmitChanged();
    }

private:
    QPointer<AuthFlow> m_flow;
    QPointer<AuthManager> m_session;
    std::unique_ptr<NetworkClient> m_ownClient;
    bool m_isLoading = false;
    QString m_errorMessage;
};

} // namespace ph::signin
