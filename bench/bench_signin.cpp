// Return on the log-in screen to the dashboard's first drawn frame, in the
// real main window (offscreen) against the development backend on loopback,
// with an in-memory keychain. Each round signs out, opens the sign-in sheet,
// types the demo account's address and password, then presses Return and
// times until the frame that shows the dashboard's sidebar is drawn. A new
// session passes through the onboarding check, which the onboarding screen
// settles at once for an account whose onboarding is complete; the round does
// the same. Budget: p95 under 1 s.

#include "app/Application.h"
#include "app/RootRouter.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "shell/AppEvents.h"
#include "support/QuickItems.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

void typeInto(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    QQuickItem *entry = ph::test::findVisibleItem(field, QStringLiteral("fieldEntry"));
    entry->forceActiveFocus();
    // Whatever an earlier round left in the field goes first.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

void BM_ReturnToDashboardFrame(benchmark::State &state)
{
    using namespace ph;
    devserver::DevServer server;
    devserver::Backend backend(server);
    if (!server.listen()) {
        state.SkipWithError("the development backend could not listen");
        return;
    }
    server.route("GET", QStringLiteral("/api/onboarding/status/"),
                 devserver::Reply::json(200, R"({"status":"completed"})"));
    AppConfig::setInfoDictionary(Json {{"API_BASE_URL", server.baseUrl().toString().toStdString()},
                                       {"DEVELOPMENT_BACKEND_URL", server.baseUrl().toString().toStdString()}});
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager session(AuthManager::defaultService(), *keychain, defaults);
    app::Application application(app::Application::Options {}, &session);
    if (!application.launch() || !application.start()) {
        state.SkipWithError("the application did not start");
        return;
    }
    QQuickWindow *window = application.mainWindow();
    app::RootRouter *router = application.router();
    const auto waitUntil = [](auto condition) {
        return QTest::qWaitFor(condition, 15000);
    };
    if (!waitUntil([&] { return router->route() == app::Route::SignedOut; })) {
        state.SkipWithError("never signed out");
        return;
    }
    // The onboarding screen's part for an account whose onboarding is done.
    QObject::connect(router, &app::RootRouter::routeChanged, &session, [&] {
        if (router->route() == app::Route::Onboarding)
            session.markOnboardingComplete();
    });

    std::vector<double> milliseconds;
    for (auto _ : state) {
        session.logout();
        if (!waitUntil([&] { return router->route() == app::Route::SignedOut; })) {
            state.SkipWithError("never signed out");
            return;
        }
        shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
        QQuickItem *login = nullptr;
        if (!waitUntil([&] {
                return (login = ph::test::findVisibleItem(window->contentItem(), QStringLiteral("loginView")));
            })) {
            state.SkipWithError("no log-in screen");
            return;
        }
        // The screen puts the focus in the address field once its page has
        // come in; typing before that sent the rest of the password into the
        // address when the focus moved (and the backend answered 401).
        QQuickItem *emailEntry = ph::test::findVisibleItem(
            ph::test::findVisibleItem(login, QStringLiteral("emailField")), QStringLiteral("fieldEntry"));
        if (!emailEntry || !waitUntil([&] { return emailEntry->hasActiveFocus(); })) {
            state.SkipWithError("the log-in screen never took the focus");
            return;
        }
        QTest::qWait(50);
        const QString email = QString::fromLatin1(devserver::Backend::kDemoEmail);
        const QString password = QString::fromLatin1(devserver::Backend::kDemoPassword);
        typeInto(window, ph::test::findVisibleItem(login, QStringLiteral("emailField")), email);
        typeInto(window, ph::test::findVisibleItem(login, QStringLiteral("passwordField")), password);
        QQuickItem *passwordEntry = ph::test::findVisibleItem(
            ph::test::findVisibleItem(login, QStringLiteral("passwordField")), QStringLiteral("fieldEntry"));
        if (emailEntry->property("text").toString() != email || !passwordEntry
            || passwordEntry->property("text").toString() != password) {
            state.SkipWithError("the typed address or password did not arrive as typed");
            return;
        }

        bool drawn = false;
        bool dashboardShown = false;
        auto frames = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (dashboardShown)
                drawn = true;
        });
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(window, Qt::Key_Return);
        const bool done = waitUntil([&] {
            dashboardShown = dashboardShown
                || (router->route() == app::Route::Main
                    && ph::test::findVisibleItem(window->contentItem(), QStringLiteral("sidebar")) != nullptr);
            return drawn;
        });
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(frames);
        if (!done) {
            state.SkipWithError("the dashboard was never drawn");
            return;
        }
        state.SetIterationTime(elapsed / 1000.0);
        milliseconds.push_back(elapsed);
    }
    ph::bench::reportPercentiles(state, std::move(milliseconds), 1000);
    AppConfig::resetInfoDictionary();
}

} // namespace

BENCHMARK(BM_ReturnToDashboardFrame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
