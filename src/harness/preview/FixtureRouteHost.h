#pragma once

// A fixture route's window: one real screen of the application over fixture
// data, with a harness session (never the user's), at the route's size and
// under its title; photographed when "PH_SURFACE_SHOT" asks for it.

#include <functional>
#include <memory>

class QObject;
class QQuickView;
class QString;

namespace ph {
class AuthManager;
}

namespace ph::harness {

class FixtureRouteHost
{
public:
    FixtureRouteHost() = delete;

    // Opens the window of the route in "PH_SURFACE_PREVIEW_FIXTURE".
    static void show();

    // The route's empty window: its title and size, at (80, 80).
    static std::unique_ptr<QQuickView> makeWindow(const QString &route);
    // Shows a window whose content loaded, in front, and schedules its
    // picture; a content that did not load is logged and not shown.
    static bool present(QQuickView &view);

    // The routed root of "contentview-restored": the application's router
    // over a session (RoutedRoot.qml shows its screens). Set by the
    // application; without it the route is logged as missing.
    using RoutedRootRouter = std::function<std::unique_ptr<QObject>(AuthManager &session)>;
    static void setRoutedRootRouter(RoutedRootRouter make);
};

} // namespace ph::harness
