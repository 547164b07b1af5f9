#pragma once

#include "dashboard/DashboardState.h"
#include "dashboard/DashboardTab.h"
#include "dashboard/NavigationHistory.h"
#include "shell/MonitoringHooks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ph {
class AuthManager;
}

namespace ph::dashboard {

// Values a creator may start the dashboard with (the preview harness).
struct AppShellStart
{
    std::optional<DashboardTab> initialTab;
    std::optional<qint64> initialCallId;
    std::optional<qint64> initialBriefCallId;
    std::optional<QString> initialSubPage;
    // Once the first calls page is in, select the newest call with a score
    // (else the newest call) on the calls tab.
    bool opensNewestCallInsights = false;
};

// The dashboard frame's logic: it owns the window's DashboardState and
// NavigationHistory, applies the landing tab and the optional start values,
// wires the backend for a signed-in user, and carries out what the sidebar
// and the title bar ask for. The QML frame (AppShellView) draws it.
class AppShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the root router")
    Q_PROPERTY(bool isSignedIn READ isSignedIn CONSTANT)
    Q_PROPERTY(ph::dashboard::DashboardState *dashState READ dashState CONSTANT)
    Q_PROPERTY(ph::dashboard::NavigationHistory *navHistory READ navHistory CONSTANT)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible NOTIFY sidebarVisibleChanged)
    Q_PROPERTY(QString identityName READ identityName NOTIFY identityChanged)
    Q_PROPERTY(QString identityOrg READ identityOrg NOTIFY identityChanged)
    Q_PROPERTY(QString identityInitial READ identityInitial NOTIFY identityChanged)
    // The avatar's company: empty when the initial stands in its place.
    Q_PROPERTY(QString identityDomain READ identityDomain NOTIFY identityChanged)
    Q_PROPERTY(bool needsSignInToRecord READ needsSignInToRecord NOTIFY identityChanged)
    // The signed-in session (none while signed out), for screens that build
    // their own REST client. QML sees a plain object: the session's own type
    // is not a QML type.
    Q_PROPERTY(QObject *session READ sessionObject CONSTANT)
public:
    using Start = AppShellStart;

    AppShell(bool isSignedIn, AuthManager *session, shell::MonitoringHooks hooks, Start start = {},
             QObject *parent = nullptr);
    ~AppShell() override;

    bool isSignedIn() const { return m_isSignedIn; }
    DashboardState *dashState() const { return m_dashState.get(); }
    NavigationHistory *navHistory() const { return m_navHistory.get(); }
    bool sidebarVisible() const { return m_sidebarVisible; }
    QString identityName() const;
    QString identityOrg() const;
    QString identityInitial() const;
    QString identityDomain() const;
    bool needsSignInToRecord() const;
    AuthManager *session() const;
    QObject *sessionObject() const;

    // Every time the frame comes on screen: the landing tab (once), the start
    // values, and for a signed-in user the backend wiring and the first page.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();

    // The sidebar: choose a tab (telemetry, clears call, brief and sub-pages,
    // records the place).
    Q_INVOKABLE void select(ph::dashboard::DashboardTabs::Tab tab);
    // The identity row's button: sign out, or ask for the sign-in sheet.
    Q_INVOKABLE void identityAction();
    // The title bar.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void toggleSidebar();
    // The calls screen's settings action: the recorder settings page.
    Q_INVOKABLE void openRecorderSettings();
    // A stored meeting is being opened: the calls tab, nothing selected.
    Q_INVOKABLE void openMeetings();
    // A live-coached call is being opened: the calls tab with that call.
    void openCall(qint64 callId);

    // Width of the home panel beside the Ask screen for a pane this wide.
    Q_INVOKABLE static double homePanelWidth(double paneWidth);

signals:
    void sidebarVisibleChanged();
    void identityChanged();

private:
    void bootstrapServices();
    void openNewestCallInsights();
    void openWidgetSettings();

    const bool m_isSignedIn;
    QPointer<AuthManager> m_session;
    shell::MonitoringHooks m_hooks;
    Start m_start;
    std::unique_ptr<DashboardState> m_dashState;
    std::unique_ptr<NavigationHistory> m_navHistory;
    std::unique_ptr<NetworkClient> m_client;
    QMetaObject::Connection m_pendingInsights; // waits for the first page of this showing
    bool m_sidebarVisible = true;
    bool m_hasAppliedLandingTab = false;
};

} // namespace ph::dashboard
