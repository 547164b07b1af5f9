#pragma once

#include "app/MainAppGate.h"
#include "dashboard/AppShell.h"
#include "shell/MonitoringHooks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

#include <memory>

namespace ph {
class AuthManager;
}

namespace ph::app {

namespace Routes {
Q_NAMESPACE
QML_NAMED_ELEMENT(Route)
enum Route { Restoring, PasswordReset, SignedOut, EmailVerification, Onboarding, Main };
Q_ENUM_NS(Route)
} // namespace Routes
using Route = Routes::Route;

// The session's flags that decide the route.
struct SessionFlags
{
    bool isRestoringSession = true;
    bool hasResetToken = false;
    bool isAuthenticated = false;
    bool isEmailVerified = false;
    bool isOnboardingComplete = false;
};

// First match wins: a waiting reset link (once restored), restoring, signed
// out, e-mail not verified, onboarding not complete, else the main view.
Route routeFor(const SessionFlags &flags);

// The route's name: its screen slot in the registry ("restoring",
// "password-reset", "signed-out", "email-verification", "onboarding", "main").
QString routeKey(Route route);

// The main window's root: derives the route from the session, builds a fresh
// screen controller each time a route with one is entered (the dashboard
// shell, the main view's onboarding check), keeps the sign-in sheet and the
// session-expired alert, and stops meeting monitoring whenever the user stops
// being signed in or loses the onboarding flag.
class RootRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(ph::app::Routes::Route route READ route NOTIFY routeChanged)
    Q_PROPERTY(ph::dashboard::AppShell *shell READ shell NOTIFY routeChanged)
    Q_PROPERTY(ph::app::MainAppGate *mainGate READ mainGate NOTIFY routeChanged)
    Q_PROPERTY(bool showingAuth READ showingAuth WRITE setShowingAuth NOTIFY showingAuthChanged)
    Q_PROPERTY(QString verificationEmail READ verificationEmail NOTIFY routeChanged)
    // Counts the screens built: a new value asks the window for a new screen.
    Q_PROPERTY(int generation READ generation NOTIFY routeChanged)
    // What the window builds the route's screen from, taken once per screen:
    // "route" (its slot), "generation", and the route's controllers "shell"
    // and "gate" (see shell() and mainGate()). Changes only when a new screen
    // is due.
    Q_PROPERTY(QVariantMap screen READ screen NOTIFY screenChanged)
public:
    RootRouter(AuthManager &session, ph::shell::MonitoringHooks hooks, QObject *parent = nullptr);
    ~RootRouter() override;

    Route route() const { return m_route; }
    // The signed-out shell, or the signed-in one once the main view's check
    // let it through; none on other routes.
    dashboard::AppShell *shell() const;
    MainAppGate *mainGate() const { return m_gate.get(); }
    int generation() const { return m_generation; }
    QVariantMap screen() const;
    bool showingAuth() const { return m_showingAuth; }
    void setShowingAuth(bool showing);
    QString verificationEmail() const;

    // The verification screen's actions.
    Q_INVOKABLE void verificationBack();
    Q_INVOKABLE void verificationDone();
    // The session-expired alert was closed.
    Q_INVOKABLE void dismissSessionExpired();
    // "Reload App": the route's screen is built afresh, with new controllers,
    // and the session is restored again.
    Q_INVOKABLE void reload();
    // "Calls": the calls list of the dashboard, brought forward.
    Q_INVOKABLE void openMeetings();
    // The same with one backend call selected (a live call's summary card).
    void openCall(qint64 callId);
    // "Toggle Widget" and "Toggle Live Canvas", carried out by the live-call
    // window manager.
    Q_INVOKABLE void toggleWidget();
    Q_INVOKABLE void toggleLiveCanvas();
    // "Quit Parleyhound" from the keyboard (the tray menu's Ctrl+Q).
    Q_INVOKABLE void quit() { emit quitRequested(); }

signals:
    void quitRequested();
    void routeChanged();
    void screenChanged();
    void showingAuthChanged();

private:
    void update();
    void enter(Route route);

    QPointer<AuthManager> m_session;
    ph::shell::MonitoringHooks m_hooks;
    Route m_route = Route::Restoring;
    std::unique_ptr<dashboard::AppShell> m_signedOutShell;
    std::unique_ptr<MainAppGate> m_gate;
    int m_generation = 0;
    bool m_showingAuth = false;
    bool m_wasAuthenticated = false;
    bool m_wasOnboardingComplete = false;
};

} // namespace ph::app
