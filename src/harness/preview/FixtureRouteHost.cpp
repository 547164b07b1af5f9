#include "harness/preview/FixtureRouteHost.h"

#include "calls/BackendCallDetail.h"
#include "capture/PermissionService.h"
#include "chat/ChatHistoryStore.h"
#include "core/AuthManager.h"
#include "dashboard/AppShell.h"
#include "dashboard/CallListModel.h"
#include "dashboard/DashboardState.h"
#include "harness/CallFixtures.h"
#include "harness/ChatFixtures.h"
#include "harness/Env.h"
#include "harness/HarnessSession.h"
#include "harness/preview/FixtureRoutes.h"
#include "harness/preview/OnboardingStepPreview.h"
#include "harness/preview/PreviewShot.h"
#include "harness/preview/UnreachableSurfacesBoard.h"
#include "integrations/CalendarViewModel.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <memory>
#include <optional>

namespace ph::harness {

Q_LOGGING_CATEGORY(lcRoutes, "com.Tarnwick.Mirel.harness.FixtureRouteHost", QtInfoMsg)

namespace {

// Written only while a route is built; read by the permission service while
// the preview is on.
std::optional<bool> &permissionOverride()
{
    static std::optional<bool> value;
    return value;
}

// The window and what it shows live as long as the process.
struct RouteWindow
{
    std::unique_ptr<AuthManager> session;
    std::unique_ptr<dashboard::AppShell> shell;
    std::unique_ptr<QQuickView> view;
};

RouteWindow &routeWindow()
{
    static RouteWindow window;
    return window;
}

// The home panel's calendar: connected to Google with the fixture events,
// or as the route's suffix asks.
void prepareCalendar(const QString &route)
{
    livecoachwindows::WindowManager *manager = livecoachwindows::windowManager();
    if (!manager)
        return;
    integrations::CalendarViewModel::FixtureState state;
    state.connected = true;
    state.provider = integrations::CalendarProvider::Google;
    switch (FixtureRoutes::calendar(route)) {
    case CalendarFixture::Events: state.events = fixtureCalendarEvents(); break;
    case CalendarFixture::Quiet: break;
    case CalendarFixture::NotConnected:
        state.connected = false;
        state.provider.reset();
        break;
    case CalendarFixture::RefreshError:
        state.errorMessage = QStringLiteral("Couldn't refresh meetings. Check your connection.");
        break;
    case CalendarFixture::SourceError:
        state.sourceErrors = {QStringLiteral("Outlook Calendar: Error calling Pipedream workflow for "
                                             "outlook_calendar: 400 Client Error: Bad Request")};
        break;
    }
    manager->calendarVM().showFixture(state);
}

void showDashboardShell(const QString &route, std::optional<dashboard::DashboardTab> tab)
{
    prepareCalendar(route);
    RouteWindow &window = routeWindow();
    window.session.reset(makeHarnessSession(nullptr));
    if (Env::isLiveFixtureRoute())
        window.session->restoreSession();
    dashboard::AppShellStart start;
    start.initialTab = tab;
    start.initialCallId = Env::fixtureInsightsCallId();
    start.initialBriefCallId = Env::fixtureBriefCallId();
    start.initialSubPage = Env::fixtureSubPage();
    start.opensNewestCallInsights = Env::isLiveFixtureRoute() && route.endsWith(QLatin1String("-insights"));
    window.shell = std::make_unique<dashboard::AppShell>(false, window.session.get(), shell::MonitoringHooks {}, start);
    // The calls list takes the fixture calls, one page with no page after
    // it, and asks the backend nothing; a live route loads for real.
    if (!Env::isLiveFixtureRoute()) {
        dashboard::CallListModel *calls = window.shell->dashState()->calls();
        calls->configure(
            [](const dashboard::CallPageRequest &request, std::function<void(dashboard::CallPageResult)> done) {
                records::PaginatedCallResponse page;
                page.calls = request.page == 1 ? fixtureCalls(request.limit) : QList<records::CallListItem>();
                QTimer::singleShot(0, qApp, [done = std::move(done), page] { done(page); });
            });
        calls->load(false);
    }
    // Seeded threads live in memory only: nothing reaches the chat folder.
    if (route.endsWith(QLatin1String("-chat-recents")))
        chat::ChatHistoryStore::shared().seed(fixtureChatThreads());
    window.view = FixtureRouteHost::makeView(route);
    window.view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(window.shell.get())}});
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/AppShellView.qml")));
    FixtureRouteHost::present(window.view.get());
}

} // namespace

std::unique_ptr<QQuickView> FixtureRouteHost::makeView(const QString &route)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setTitle(FixtureRoutes::windowTitle(route));
    view->resize(FixtureRoutes::windowSize(route));
    view->setPosition(80, 80);
    return view;
}

void FixtureRouteHost::present(QQuickView *view)
{
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qCWarning(lcRoutes) << error.toString();
        return;
    }
    view->show();
    view->raise();
    view->requestActivate();
    PreviewShot::scheduleIfRequested(view);
}

void FixtureRouteHost::show()
{
    static const bool overrideInstalled = [] {
        capture::PermissionService::setPreviewOverride(
            []() -> std::optional<bool> { return Env::isPreviewEnabled() ? permissionOverride() : std::nullopt; });
        // A call's detail shows the fixture recap, and asks the backend
        // nothing, while a route that is not live is open.
        calls::BackendCallDetail::setFixtureRecap([]() -> std::optional<std::optional<records::CallSummary>> {
            if (!Env::usesFixtureData())
                return std::nullopt;
            return std::optional<std::optional<records::CallSummary>>(std::in_place, fixtureCallSummary());
        });
        return true;
    }();
    Q_UNUSED(overrideInstalled)

    const QString route = Env::fixtureRoute();
    if (const std::optional<OnboardingRoute> onboarding = FixtureRoutes::onboardingRoute(route))
        permissionOverride() = onboarding->ungranted ? std::optional<bool>(false) : std::nullopt;

    switch (FixtureRoutes::kind(route)) {
    case RouteKind::Chat:
        // The chat routes open on the shell's Ask tab.
        showDashboardShell(route, dashboard::DashboardTabs::Ask);
        return;
    case RouteKind::SignedOut:
        if (OnboardingStepPreview::show(route) || UnreachableSurfacesBoard::show(route))
            return;
        [[fallthrough]];
    case RouteKind::RoutedRoot:
        qCWarning(lcRoutes, "The fixture route \"%s\" is not in this build", qPrintable(route));
        return;
    case RouteKind::DashboardShell:
        showDashboardShell(route, Env::fixtureRouteTab() ? Env::fixtureRouteTab() : Env::fixtureTab());
        return;
    }
}

} // namespace ph::harness
