/*
 * Turns environment variables into the answers that the preview and probe launches act on. Each
 * read of the environment goes through value() or isPresent(), and both test developerBuild()
 * first, so one gate governs the answers built on top of them. The preview tests stack up: a known
 * board name turns the preview on, the route then counts as a fixture route, and the "live-"
 * prefix splits off the routes that take no fixture tab. The route's suffix separately picks a
 * tab, a call and a settings page, so those functions have to agree on the same suffixes.
 */
#include "harness/Env.h"

#include "core/BuildKind.h"
#include "harness/CallFixtures.h"

#include <QStringList>

namespace ph::harness {

namespace {

bool endsWithAny(const QString &route, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        if (route.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

std::optional<qint64> firstFixtureCallId()
{
    // The list may come back empty, and first() must not be called on an empty QList.
    const QList<records::CallListItem> calls = fixtureCalls(1);
    if (calls.isEmpty())
        return std::nullopt;
    return calls.first().id;
}

} // namespace

std::optional<QString> Env::value(const char *name)
{
    // A variable that is set but empty passes this test and yields an engaged optional holding
    // empty text, which is not the same as none.
    if (!developerBuild() || !qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

bool Env::isPresent(const char *name)
{
    return developerBuild() && qEnvironmentVariableIsSet(name);
}

QString Env::text(const char *name)
{
    return value(name).value_or(QString());
}

bool Env::equals(const char *name, QStringView expected)
{
    const std::optional<QString> found = value(name);
    // An absent variable matches nothing, not even an empty expected text.
    return found && *found == expected;
}

const QStringList &Env::previewNames()
{
    static const QStringList names {
        QStringLiteral("orvo"),   QStringLiteral("motion"),     QStringLiteral("dictation"),
        QStringLiteral("paperc"), QStringLiteral("grounds"),    QStringLiteral("accounts"),
        QStringLiteral("ask"),    QStringLiteral("callplayer"), QStringLiteral("charts"),
        QStringLiteral("aide"),   QStringLiteral("1"),
    };
    return names;
}

bool Env::isPreviewEnabled()
{
    const std::optional<QString> name = value("PH_SURFACE_PREVIEW");
    // The empty value is not in the list, so setting the variable to nothing leaves the preview
    // off.
    return name && previewNames().contains(*name);
}

QString Env::previewName()
{
    return isPreviewEnabled() ? text("PH_SURFACE_PREVIEW") : QString();
}

QString Env::fixtureRoute()
{
    return text("PH_SURFACE_PREVIEW_FIXTURE");
}

bool Env::isFixtureRoute()
{
    if (!isPreviewEnabled())
        return false;
    const QString route = fixtureRoute();
    // Some names match as prefixes and others whole: "dashboard-settings" passes, while "auth-x"
    // does not, and "live" fails for lack of its hyphen.
    return route.startsWith(QLatin1String("dashboard")) || route == QLatin1String("contentview-restored")
        || route == QLatin1String("auth") || route.startsWith(QLatin1String("onboarding-"))
        || route == QLatin1String("surfaces") || route.startsWith(QLatin1String("live-"))
        || route.startsWith(QLatin1String("chat")) || route == QLatin1String("orvo-detail");
}

bool Env::isLiveFixtureRoute()
{
    return isPreviewEnabled() && fixtureRoute().startsWith(QLatin1String("live-"));
}

std::optional<dashboard::DashboardTab> Env::fixtureTab()
{
    // A live route stops here, so its tab variable has no effect.
    if (!usesFixtureData())
        return std::nullopt;
    const QString tab = text("PH_SURFACE_PREVIEW_TAB");
    if (tab == QLatin1String("allcalls") || tab == QLatin1String("meetings") || tab == QLatin1String("calls"))
        return dashboard::DashboardTabs::Calls;
    if (tab == QLatin1String("knowledge"))
        return dashboard::DashboardTabs::Knowledge;
    if (tab == QLatin1String("ask") || tab == QLatin1String("chat"))
        return dashboard::DashboardTabs::Ask;
    return std::nullopt;
}

std::optional<dashboard::DashboardTab> Env::fixtureRouteTab()
{
    // The hyphen is part of each suffix: "dashboard-calls" gives Calls, but a bare "calls" gives
    // none. No suffix listed here ends with another, so the order of the tests does not affect the
    // result.
    const QString route = fixtureRoute();
    if (endsWithAny(route, {"-meetings", "-calls"}))
        return dashboard::DashboardTabs::Calls;
    if (endsWithAny(route, {"-knowledge"}))
        return dashboard::DashboardTabs::Knowledge;
    if (endsWithAny(route, {"-settings"}))
        return dashboard::DashboardTabs::Settings;
    if (endsWithAny(route, {"-chat-recents"}))
        return dashboard::DashboardTabs::Ask;
    if (endsWithAny(route, {"-insights", "-brief"}))
        return dashboard::DashboardTabs::Calls;
    // fixtureSubPage() matches these same five suffixes; a page added there alone would be named
    // without its Settings tab being chosen.
    if (endsWithAny(route, {"-integrations", "-widget", "-dictation", "-orvocapture", "-workmemory"}))
        return dashboard::DashboardTabs::Settings;
    return std::nullopt;
}

std::optional<qint64> Env::fixtureInsightsCallId()
{
    // "dashboard-insights" gets a fixture call, while "live-insights" gets none although
    // fixtureRouteTab() still answers Calls.
    if (!fixtureRoute().endsWith(QLatin1String("-insights")) || isLiveFixtureRoute())
        return std::nullopt;
    return firstFixtureCallId();
}

std::optional<qint64> Env::fixtureBriefCallId()
{
    if (!fixtureRoute().endsWith(QLatin1String("-brief")))
        return std::nullopt;
    return firstFixtureCallId();
}

std::optional<QString> Env::fixtureSubPage()
{
    const QString route = fixtureRoute();
    // Tested apart from the loop because here the page name differs from the suffix.
    if (route.endsWith(QLatin1String("-orvocapture")))
        return QStringLiteral("orvo");
    for (const char *page : {"integrations", "widget", "dictation", "workmemory"}) {
        if (route.endsWith(QLatin1Char('-') + QLatin1String(page)))
            return QString::fromLatin1(page);
    }
    return std::nullopt;
}

bool Env::isExpandedPreview()
{
    return equals("PH_SURFACE_PREVIEW_EXPANDED", u"1");
}

bool Env::isRecorderSelfTestRequested()
{
    return equals("PH_ORVO_SELFTEST", u"1");
}

bool Env::isMenuBarProbeRequested()
{
    return equals("PH_MENUBAR_PROBE", u"1");
}

const QList<const char *> &Env::harnessLaunchSwitches()
{
    // A launch with any of these runs beside any other copy.
    static const QList<const char *> names {
        "PH_ORVO_SELFTEST", "PH_ORVO_LIVESHOT",    "PH_SURFACE_PREVIEW", "PH_MENUBAR_PROBE",
        "PH_ASK_PROBE",     "PH_DIARIZE_SELFTEST", "PH_DIARIZE_COMPARE", "PH_ORVO_RESUMMARIZE",
    };
    return names;
}

bool Env::isHarnessLaunch()
{
    for (const char *name : harnessLaunchSwitches()) {
        // Presence alone counts, whatever the value: PH_ORVO_SELFTEST=0 makes this a harness
        // launch even though isRecorderSelfTestRequested() answers false.
        if (isPresent(name))
            return true;
    }
    return false;
}

} // namespace ph::harness
