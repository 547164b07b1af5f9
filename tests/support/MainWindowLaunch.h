#pragma once

// The application started in-process as a user starts it, over a test's
// session: no tray icon, the main window active and the root router on
// `route`. Null when any of that did not happen.

#include "app/Application.h"
#include "app/RootRouter.h"

#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace ph::test {

inline std::unique_ptr<app::Application> launchMainWindow(AuthManager &session, app::Route route = app::Route::Main)
{
    app::Application::Options options;
    options.systemTray = false;
    auto application = std::make_unique<app::Application>(std::move(options), &session);
    if (!application->launch() || !application->start())
        return nullptr;
    QQuickWindow *window = application->mainWindow();
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window)
        || !QTest::qWaitFor([&] { return application->router()->route() == route; }, 10000))
        return nullptr;
    return application;
}

} // namespace ph::test
