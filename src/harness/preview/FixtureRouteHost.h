#pragma once

// A fixture route's window: one real screen of the application over fixture
// data, with a harness session (never the user's), at the route's size and
// under its title; photographed when "PH_SURFACE_SHOT" asks for it.

namespace ph::harness {

class FixtureRouteHost
{
public:
    FixtureRouteHost() = delete;

    // Opens the window of the route in "PH_SURFACE_PREVIEW_FIXTURE".
    static void show();
};

} // namespace ph::harness
