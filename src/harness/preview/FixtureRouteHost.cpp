#include "harness/preview/FixtureRouteHost.h"

#include "calls/BackendCallDetail.h"
#include "capture/PermissionService.h"
#include "chat/ChatHistoryStore.h"
#include "core/AuthManager.h"
#include "core/BoundedNetwork.h"
#include "dashboard/AppShell.h"
#include "dashboard/CallListModel.h"
#include "dashboard/DashboardState.h"
#include "harness/CallFixtures.h"
#include "harness/ChatFixtures.h"
#include "harness/Env.h"
#include "harness/HarnessSession.h"
#include "harness/preview/ChatRoutes.h"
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
    std::unique_ptr<QObject> router;
    std::unique_ptr<dashboard::AppShell> shell;
    std::unique_ptr<QQuickView> view;

    // The view goes before what it shows, each object before what it uses.
    void clear()
    {
        view.reset();
        shell.reset();
        router.reset();
        session.reset();
    }
};

// A route's window: its size and title, at (80, 80), not shown yet.
std::unique_ptr<QQuickView> makeView(const QString &route)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    installBoundedNetworkAccess(*view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setTitle(FixtureRoutes::windowTitle(route));
    view->resize(FixtureRoutes::windowSize(route));
    view->setPosition(80, 80);
    return view;
}

// Never destroyed: the window's objects must not outlive the application
// object into the process's exit handlers.
RouteWindow &routeWindow()
{
    static auto *window = new RouteWindow;
    return *window;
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
    window.view = makeView(route);
    window.view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(window.shell.get())}});
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/AppShellView.qml")));
    FixtureRouteHost::present(*window.view);
}

FixtureRouteHost::RoutedRootRouter &routedRootRouter()
{
    static FixtureRouteHost::RoutedRootRouter make;
    return make;
}

// "auth": the sign-in screens as a signed-out user first sees them, over a
// new harness session; signing in there keeps the harness session signed in
// for later harness launches.
void showSignIn(const QString &route)
{
    RouteWindow &window = routeWindow();
    window.clear();
    window.session.reset(makeHarnessSession(nullptr));
    window.view = makeView(route);
    window.view->setInitialProperties({{QStringLiteral("session"), QVariant::fromValue(window.session.get())}});
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/SignIn/AuthFlowCoordinator.qml")));
    FixtureRouteHost::present(*window.view);
}

// "contentview-restored": the window's routing over the harness session as
// the keyring holds it: the dashboard when it is signed in, the sign-in flow
// otherwise. The user's own sign-in is never read.
void showRoutedRoot(const QString &route)
{
    if (!routedRootRouter()) {
        qCWarning(lcRoutes, "The fixture route \"%s\" is not in this build", qPrintable(route));
        return;
    }
    prepareCalendar(route);
    RouteWindow &window = routeWindow();
    window.clear();
    window.session.reset(makeHarnessSession(nullptr));
    window.session->restoreSession();
    window.router = routedRootRouter()(*window.session);
    window.view = makeView(route);
    window.view->setInitialProperties({{QStringLiteral("router"), QVariant::fromValue(window.router.get())},
                                       {QStringLiteral("session"), QVariant::fromValue(window.session.get())}});
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/App/RoutedRoot.qml")));
    FixtureRouteHost::present(*window.view);
}

} // namespace

std::unique_ptr<QQuickView> FixtureRouteHost::makeWindow(const QString &route)
{
    return makeView(route);
}

bool FixtureRouteHost::present(QQuickView &view)
{
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            qCWarning(lcRoutes) << error.toString();
        return false;
    }
    view.show();
    view.raise();
    view.requestActivate();
    PreviewShot::scheduleIfRequested(&view);
    return true;
}

void FixtureRouteHost::setRoutedRootRouter(RoutedRootRouter make)
{
    routedRootRouter() = std::move(make);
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
    // Whatever the route: the chat history in memory only, empty, so no
    // thread of the user's shows and nothing reaches the chat folder.
    chat::ChatHistoryStore::shared().seed({});
    if (const std::optional<OnboardingRoute> onboarding = FixtureRoutes::onboardingRoute(route))
        permissionOverride() = onboarding->ungranted ? std::optional<bool>(false) : std::nullopt;

    switch (FixtureRoutes::kind(route)) {
    case RouteKind::Chat: ChatRoutes::show(route); return;
    case RouteKind::SignedOut:
        if (route == QLatin1String("auth")) {
            showSignIn(route);
            return;
        }
        if (OnboardingStepPreview::show(route) || UnreachableSurfacesBoard::show(route))
            return;
        qCWarning(lcRoutes, "The fixture route \"%s\" is not in this build", qPrintable(route));
        return;
    case RouteKind::RoutedRoot: showRoutedRoot(route); return;
    case RouteKind::DashboardShell:
        showDashboardShell(route, Env::fixtureRouteTab() ? Env::fixtureRouteTab() : Env::fixtureTab());
        return;
    }
}

} // namespace ph::harness
