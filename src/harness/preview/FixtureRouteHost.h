#pragma once

// A fixture route's window: one real screen of the application over fixture
// data, with a harness session (never the user's), at the route's size and
// under its title; photographed when "PH_SURFACE_SHOT" asks for it.

#include <QString>

#include <memory>

class QQuickView;

namespace ph::harness {

class FixtureRouteHost
{
public:
    FixtureRouteHost() = delete;

    // Opens the window of the route in "PH_SURFACE_PREVIEW_FIXTURE".
    static void show();

    // A route's window: its size and title, not shown yet.
    static std::unique_ptr<QQuickView> makeView(const QString &route);
    // Shows a route's window in front, or names its QML errors; pictured
    // when "PH_SURFACE_SHOT" asks for it.
    static void present(QQuickView *view);
};

} // namespace ph::harness
