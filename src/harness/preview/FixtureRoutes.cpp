/*
 * Turns a fixture route's name into the decisions about its window: the kind, size, title and
 * calendar and, for onboarding routes, the step and flags. The answers come from the text alone,
 * checked against two constant tables and some fixed prefixes and suffixes, so the functions can
 * be called in any order. kind() builds on isChatRoute() and onboardingRoute(), and windowTitle()
 * on kind() and windowSize(). An unknown name is no error: it counts as a dashboard shell.
 */
#include "harness/preview/FixtureRoutes.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace ph::harness {

namespace {

// A new chat route belongs here as well as in routeSizes(): this list decides the kind, the other
// table only the size. A route missing here would be titled "Full Shell ..." and treated as a
// dashboard.
const QStringList &chatRoutes()
{
    static const QStringList routes {
        QStringLiteral("chat"),
        QStringLiteral("chat-content"),
        QStringLiteral("chat-thinking"),
        QStringLiteral("chat-empty"),
        QStringLiteral("chat-reading"),
        QStringLiteral("chat-reading-narrow"),
        QStringLiteral("chat-streaming-fence"),
        QStringLiteral("chat-settled-fence"),
        QStringLiteral("chat-streaming-openbold"),
        QStringLiteral("chat-streaming-status"),
        QStringLiteral("orvo-detail"),
    };
    return routes;
}

// An entry also serves names that add one more word: "dashboard-wide-quiet" finds
// "dashboard-wide", 1500 by 800. A longer name that needs another size gets its own line, as
// "dashboard-wide-workmemory" does with 1400 by 1040.
const QHash<QString, QSize> &routeSizes()
{
    static const QHash<QString, QSize> sizes {
        {QStringLiteral("dashboard-compact"), {900, 620}},
        {QStringLiteral("dashboard-regular"), {1200, 760}},
        {QStringLiteral("dashboard-wide"), {1500, 800}},
        {QStringLiteral("dashboard-wide-workmemory"), {1400, 1040}},
        {QStringLiteral("contentview-restored"), {1200, 760}},
        {QStringLiteral("dashboard-meetings"), {1200, 760}},
        {QStringLiteral("dashboard-chat-recents"), {1200, 760}},
        {QStringLiteral("chat"), {900, 980}},
        {QStringLiteral("chat-content"), {900, 950}},
        {QStringLiteral("chat-thinking"), {900, 480}},
        {QStringLiteral("chat-empty"), {1200, 760}},
        {QStringLiteral("chat-reading"), {2400, 900}},
        {QStringLiteral("chat-reading-narrow"), {900, 900}},
        {QStringLiteral("chat-streaming-fence"), {900, 620}},
        {QStringLiteral("chat-settled-fence"), {900, 620}},
        {QStringLiteral("chat-streaming-openbold"), {900, 300}},
        {QStringLiteral("chat-streaming-status"), {900, 300}},
        {QStringLiteral("orvo-detail"), {900, 900}},
    };
    return sizes;
}

std::optional<onboarding::OnboardingStep> stepNamed(const QString &text)
{
    bool isNumber = false;
    const int position = text.toInt(&isNumber);
    // Whole decimal numbers only: an optional sign and digits.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    // Both tests are needed: toInt catches overflow, the pattern refuses text such as a number
    // with spaces around it, which toInt tolerates.
    if (isNumber && number.match(text).hasMatch()) {
        // Positions count from 1, the array from 0: "3" gives index 2. "0" or a number past the
        // last step gives none and is not tried as a name.
        if (position >= 1 && position <= int(onboarding::kAllSteps.size()))
            return onboarding::kAllSteps.at(size_t(position - 1));
        return std::nullopt;
    }
    for (const onboarding::OnboardingStep step : onboarding::kAllSteps) {
        if (onboarding::stepName(step).compare(text, Qt::CaseInsensitive) == 0)
            return step;
    }
    return std::nullopt;
}

} // namespace

bool FixtureRoutes::isChatRoute(const QString &route)
{
    return chatRoutes().contains(route);
}

// None means the route is not an onboarding route. A route with the prefix but an unknown step
// still gives a value, with an empty `step`, so callers have to check both.
std::optional<OnboardingRoute> FixtureRoutes::onboardingRoute(const QString &route)
{
    const QLatin1String prefix("onboarding-");
    if (!route.startsWith(prefix))
        return std::nullopt;
    OnboardingRoute parsed;
    QString rest = route.mid(prefix.size());
    const std::pair<QLatin1String, bool OnboardingRoute::*> suffixes[] = {
        {QLatin1String("-filled"), &OnboardingRoute::filled},
        {QLatin1String("-ungranted"), &OnboardingRoute::ungranted},
        {QLatin1String("-fired"), &OnboardingRoute::fired},
        {QLatin1String("-ended"), &OnboardingRoute::ended},
    };
    // Strips suffixes from the end until a full pass finds none, which is what allows any order.
    // "3-filled-fired" loses "-fired" in the first pass and "-filled" in the second, leaving "3".
    // A repeated suffix just sets its flag again, and the loop ends because each further pass
    // needs a shorter text.
    for (bool removed = true; removed;) {
        removed = false;
        for (const auto &[suffix, flag] : suffixes) {
            if (rest.endsWith(suffix)) {
                rest.chop(suffix.size());
                parsed.*flag = true;
                removed = true;
            }
        }
    }
    parsed.step = stepNamed(rest);
    return parsed;
}

RouteKind FixtureRoutes::kind(const QString &route)
{
    if (isChatRoute(route))
        return RouteKind::Chat;
    if (route == QLatin1String("surfaces") || route == QLatin1String("auth"))
        return RouteKind::SignedOut;
    // The step is checked too: "onboarding-3-filled" is signed out, while a route whose step is
    // unknown falls through to the dashboard shell.
    if (const std::optional<OnboardingRoute> onboarding = onboardingRoute(route); onboarding && onboarding->step)
        return RouteKind::SignedOut;
    if (route == QLatin1String("contentview-restored"))
        return RouteKind::RoutedRoot;
    return RouteKind::DashboardShell;
}

QSize FixtureRoutes::windowSize(const QString &route)
{
    if (const auto found = routeSizes().constFind(route); found != routeSizes().cend())
        return *found;
    // Just one word is dropped: "dashboard-compact-quiet" gets the 900 by 620 of
    // "dashboard-compact", but a second extra word finds no entry and gets the default.
    const qsizetype dash = route.lastIndexOf(u'-');
    if (dash >= 0) {
        if (const auto found = routeSizes().constFind(route.left(dash)); found != routeSizes().cend())
            return *found;
    }
    return {1200, 760};
}

QString FixtureRoutes::windowTitle(const QString &route)
{
    const QSize size = windowSize(route);
    const QString dimensions = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // The chat and signed-out titles carry the route, the other two the size: "Chat (chat-empty)",
    // but "Full Shell 900x620" for "dashboard-compact-quiet".
    switch (kind(route)) {
    case RouteKind::Chat: return QStringLiteral("Chat (") + route + u')';
    case RouteKind::SignedOut: return QStringLiteral("Signed-out ") + route;
    case RouteKind::RoutedRoot: return QStringLiteral("ContentView (routed) ") + dimensions;
    case RouteKind::DashboardShell: break;
    }
    return QStringLiteral("Full Shell ") + dimensions;
}

// Only the very end of the route counts, so a single calendar suffix takes effect and it has to
// come last. Without one the calendar shows events.
CalendarFixture FixtureRoutes::calendar(const QString &route)
{
    if (route.endsWith(QLatin1String("-quiet")))
        return CalendarFixture::Quiet;
    if (route.endsWith(QLatin1String("-nocal")))
        return CalendarFixture::NotConnected;
    if (route.endsWith(QLatin1String("-calerror")))
        return CalendarFixture::RefreshError;
    if (route.endsWith(QLatin1String("-calbroken")))
        return CalendarFixture::SourceError;
    return CalendarFixture::Events;
}

} // namespace ph::harness
