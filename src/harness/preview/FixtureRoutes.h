#pragma once

// The fixture routes' rules, as pure functions of the route (the value of
// "PH_SURFACE_PREVIEW_FIXTURE"): which kind of window opens, at what size,
// under which title, and what the route's suffixes ask for.

#include "onboarding/OnboardingStep.h"

#include <QSize>
#include <QString>

#include <optional>

namespace ph::harness {

enum class RouteKind {
    Chat, // the chat routes and "orvo-detail"
    SignedOut, // "auth", "surfaces" and an onboarding route naming a step
    RoutedRoot, // "contentview-restored"
    DashboardShell, // every other fixture route
};

// "onboarding-" + a step (1 to 9, or a step's case name in any case) +
// "-filled", "-ungranted", "-fired", "-ended" in any order and number.
struct OnboardingRoute
{
    std::optional<onboarding::OnboardingStep> step; // none: no step of that name
    bool filled = false;
    bool ungranted = false;
    bool fired = false;
    bool ended = false;
};

// The calendar the dashboard routes show.
enum class CalendarFixture { Events, Quiet, NotConnected, RefreshError, SourceError };

class FixtureRoutes
{
public:
    FixtureRoutes() = delete;

    static bool isChatRoute(const QString &route);
    static std::optional<OnboardingRoute> onboardingRoute(const QString &route);
    static RouteKind kind(const QString &route);
    // The window's content size in points: the route's own, else the route
    // less its last "-word", else 1200 × 760.
    static QSize windowSize(const QString &route);
    static QString windowTitle(const QString &route);
    static CalendarFixture calendar(const QString &route);
};

} // namespace ph::harness
